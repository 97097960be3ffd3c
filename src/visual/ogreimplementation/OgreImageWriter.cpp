#include "visual/ogreimplementation/OgreImageWriter.h"

#include <OgreHardwarePixelBuffer.h>
#include <OgreImage.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace velk::visual::ogreimplementation {

std::string FileNameExtension(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot);
}

namespace {

std::string LowerExtension(const std::string& fileName) {
    std::string extension = FileNameExtension(fileName);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// The converted pixels, flipped for TGA, saved; the memory is the caller's.
void Save(std::vector<Ogre::uchar>& memory, unsigned width, unsigned height, Ogre::PixelFormat format,
          const std::string& fileName) {
    Ogre::Image image;
    image.loadDynamicImage(memory.data(), width, height, 1, format, false);
    if (LowerExtension(fileName) == ".tga")
        image.flipAroundX();
    image.save(fileName);
}

} // namespace

Ogre::PixelFormat ImageFileFormat(const std::string& fileName, Ogre::PixelFormat requested) {
    const std::string extension = LowerExtension(fileName);
    if (extension == ".hdr" || extension == ".exr")
        return Ogre::PF_FLOAT32_RGB;
    return Ogre::PixelUtil::hasAlpha(requested) ? Ogre::PF_R8G8B8A8 : Ogre::PF_R8G8B8;
}

void WriteTextureToFile(const Ogre::TexturePtr& texture, const std::string& fileName, Ogre::PixelFormat format) {
    const Ogre::HardwarePixelBufferSharedPtr buffer = texture->getBuffer(0, 0);
    const unsigned width = static_cast<unsigned>(buffer->getWidth());
    const unsigned height = static_cast<unsigned>(buffer->getHeight());
    const Ogre::PixelFormat fileFormat = ImageFileFormat(fileName, format);
    std::vector<Ogre::uchar> memory(Ogre::PixelUtil::getMemorySize(width, height, 1, fileFormat));
    const Ogre::PixelBox box(width, height, 1, fileFormat, memory.data());
    buffer->blitToMemory(box);
    Save(memory, width, height, fileFormat, fileName);
}

void WritePixelsToFile(const Ogre::PixelBox& pixels, const std::string& fileName, Ogre::PixelFormat format) {
    const unsigned width = static_cast<unsigned>(pixels.getWidth());
    const unsigned height = static_cast<unsigned>(pixels.getHeight());
    const Ogre::PixelFormat fileFormat = ImageFileFormat(fileName, format);
    std::vector<Ogre::uchar> memory(Ogre::PixelUtil::getMemorySize(width, height, 1, fileFormat));
    const Ogre::PixelBox box(width, height, 1, fileFormat, memory.data());
    Ogre::PixelUtil::bulkPixelConversion(pixels, box);
    Save(memory, width, height, fileFormat, fileName);
}

} // namespace velk::visual::ogreimplementation
