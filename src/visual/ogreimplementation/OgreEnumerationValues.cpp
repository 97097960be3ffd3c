/*
 * Translates numbers in OGRE 1.4's numbering into the enumerators OGRE now uses, one function per
 * enumeration. Each is a pure lookup with no shared state, and a number it does not know falls to
 * a neutral result: PF_UNKNOWN, no usage bits, or the lowest or highest log level.
 */
#include "visual/ogreimplementation/OgreEnumerationValues.h"

#include <array>
#include <utility>

namespace velk::visual::ogreimplementation {

Ogre::PixelFormat PixelFormatFromOgre14(int value) {
    using namespace Ogre;
    // The pairs skip 4, so a 1.4 value of 4, or any number above 37, ends at the PF_UNKNOWN
    // fall-through below.
    static constexpr std::array<std::pair<int, PixelFormat>, 37> Formats = {{
        {0, PF_UNKNOWN},      {1, PF_L8},           {2, PF_L16},           {3, PF_A8},           {5, PF_BYTE_LA},
        {6, PF_R5G6B5},       {7, PF_B5G6R5},       {8, PF_A4R4G4B4},      {9, PF_A1R5G5B5},     {10, PF_R8G8B8},
        {11, PF_B8G8R8},      {12, PF_A8R8G8B8},    {13, PF_A8B8G8R8},     {14, PF_B8G8R8A8},    {15, PF_A2R10G10B10},
        {16, PF_A2B10G10R10}, {17, PF_DXT1},        {18, PF_DXT2},         {19, PF_DXT3},        {20, PF_DXT4},
        {21, PF_DXT5},        {22, PF_FLOAT16_RGB}, {23, PF_FLOAT16_RGBA}, {24, PF_FLOAT32_RGB}, {25, PF_FLOAT32_RGBA},
        {26, PF_X8R8G8B8},    {27, PF_X8B8G8R8},    {28, PF_R8G8B8A8},     {29, PF_DEPTH},       {30, PF_SHORT_RGBA},
        {31, PF_R3G3B2},      {32, PF_FLOAT16_R},   {33, PF_FLOAT32_R},    {34, PF_SHORT_GR},    {35, PF_FLOAT16_GR},
        {36, PF_FLOAT32_GR},  {37, PF_SHORT_RGB},
    }};
    for (const auto& [number, format] : Formats)
        if (number == value)
            return format;
    return PF_UNKNOWN;
}

int TextureUsageFromOgre14(int value) {
    constexpr int Static = 1, Dynamic = 2, WriteOnly = 4, AutoMipmap = 0x100, RenderTarget = 0x200;
    int usage = 0;
    // Dynamic is checked before static, so 3 (both) counts as dynamic, and 8 (discardable) is not
    // carried over. For 0x206, dynamic and write-only give TU_DYNAMIC_WRITE_ONLY, and the render
    // target bit is then ORed in.
    if (value & Dynamic)
        usage = (value & WriteOnly) ? Ogre::TU_DYNAMIC_WRITE_ONLY : Ogre::TU_DYNAMIC;
    else if (value & Static)
        usage = (value & WriteOnly) ? Ogre::TU_STATIC_WRITE_ONLY : Ogre::TU_STATIC;
    else if (value & WriteOnly)
        usage = Ogre::TU_WRITE_ONLY;
    if (value & AutoMipmap)
        usage |= Ogre::TU_AUTOMIPMAP;
    if (value & RenderTarget)
        usage |= Ogre::TU_RENDERTARGET;
    return usage;
}

Ogre::LoggingLevel LoggingLevelFromOgre14(int value) {
    // Zero and negative values count as low; every value above 2 counts as everything.
    if (value <= 1)
        return Ogre::LL_LOW;
    return value == 2 ? Ogre::LL_NORMAL : Ogre::LL_BOREME;
}

} // namespace velk::visual::ogreimplementation
