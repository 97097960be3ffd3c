// The OGRE 1.4 numbers quoted by the view's design, turned into OGRE 1.12 enumerators by meaning.
#include "visual/ogreimplementation/OgreEnumerationValues.h"

#include <gtest/gtest.h>

namespace velk::visual::test {
namespace {

using namespace ogreimplementation;

TEST(OgreEnumerationValues, PixelFormatsKeepTheirMeaningAcrossTheRenumbering) {
    // Each pair holds an OGRE 1.4 pixel-format number and the OGRE 1.12 enumerator of the same
    // meaning; numbers without a counterpart, here 4 and 99, must come out as PF_UNKNOWN.
    const std::pair<int, Ogre::PixelFormat> cases[] = {
        {1, Ogre::PF_L8},        {8, Ogre::PF_A4R4G4B4},      {9, Ogre::PF_A1R5G5B5},
        {12, Ogre::PF_A8R8G8B8}, {23, Ogre::PF_FLOAT16_RGBA}, {25, Ogre::PF_FLOAT32_RGBA},
        {28, Ogre::PF_R8G8B8A8}, {4, Ogre::PF_UNKNOWN},       {99, Ogre::PF_UNKNOWN},
    };
    // Streaming the number names the failing case in the message.
    for (const auto& [number, format] : cases)
        EXPECT_EQ(PixelFormatFromOgre14(number), format) << number;
}

TEST(OgreEnumerationValues, TextureUsagesKeepTheirMeaningAcrossTheRenumbering) {
    EXPECT_EQ(TextureUsageFromOgre14(6), int(Ogre::TU_DYNAMIC_WRITE_ONLY));
    // 261 is 256 + 5: a combined value comes out as the combination of the translated flags.
    EXPECT_EQ(TextureUsageFromOgre14(261), int(Ogre::TU_AUTOMIPMAP | Ogre::TU_STATIC_WRITE_ONLY));
    EXPECT_EQ(TextureUsageFromOgre14(1), int(Ogre::TU_STATIC));
    // 2 | 0x200 is 514, again two flags at once.
    EXPECT_EQ(TextureUsageFromOgre14(2 | 0x200), int(Ogre::TU_DYNAMIC | Ogre::TU_RENDERTARGET));
    EXPECT_EQ(LoggingLevelFromOgre14(3), Ogre::LL_BOREME);
}

} // namespace
} // namespace velk::visual::test
