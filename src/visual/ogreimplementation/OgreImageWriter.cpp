#include "visual/ogreimplementation/OgreImageWriter.h"
#include "base/TextFunctions.h"

#include "base/Files.h"

#include <OgreDataStream.h>
#include <OgreException.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreImage.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace velk::visual::ogreimplementation {

namespace {

// The converted pixels, encoded and written; the memory is the caller's. OGRE's
// codec can write the file itself but does not tell when that fails: the image is encoded in memory
// and written here, where every failure is seen, whole or not at all.
base::Result Save(std::vector<Ogre::uchar>& memory, unsigned width, unsigned height, Ogre::PixelFormat format,
                  const std::string& fileName) {
    const std::string extension = base::LowerCaseExtension(fileName);
    if (extension.empty())
        return base::Result::Failure(fileName, "the file name has no image type");
    std::string encoded;
    try {
        Ogre::Image image;
        image.loadDynamicImage(memory.data(), width, height, 1, format, false);
        const bool tga = extension == ".tga";
        if (tga)
            image.flipAroundX();
        encoded = image.encode(extension.substr(1))->getAsString();
        // The codec stores a TGA's rows from the bottom and says so in the header; flipped above,
        // they run from the top, and the header's origin bit (descriptor byte 17, bit 5) says that
        // instead. Readers that ignore the bit (ImageMagick 6) and readers that honour it (stb,
        // FreeImage, engines) then all see the picture upright.
        constexpr std::size_t DescriptorByte = 17;
        constexpr char TopLeftOrigin = 0x20;
        if (tga && encoded.size() > DescriptorByte)
            encoded[DescriptorByte] = static_cast<char>(encoded[DescriptorByte] | TopLeftOrigin);
    } catch (const Ogre::Exception& error) {
        return base::Result::Failure(fileName, error.getDescription());
    }
    return base::WriteBytesAtomically(fileName, encoded);
}

} // namespace

Ogre::PixelFormat ImageFileFormat(const std::string& fileName, Ogre::PixelFormat requested) {
    const std::string extension = base::LowerCaseExtension(fileName);
    if (extension == ".hdr" || extension == ".exr")
        return Ogre::PF_FLOAT32_RGB;
    return Ogre::PixelUtil::hasAlpha(requested) ? Ogre::PF_R8G8B8A8 : Ogre::PF_R8G8B8;
}

base::Result WriteTextureToFile(const Ogre::TexturePtr& texture, const std::string& fileName,
                                Ogre::PixelFormat format) {
    const Ogre::HardwarePixelBufferSharedPtr buffer = texture->getBuffer(0, 0);
    const unsigned width = static_cast<unsigned>(buffer->getWidth());
    const unsigned height = static_cast<unsigned>(buffer->getHeight());
    const Ogre::PixelFormat fileFormat = ImageFileFormat(fileName, format);
    std::vector<Ogre::uchar> memory(Ogre::PixelUtil::getMemorySize(width, height, 1, fileFormat));
    const Ogre::PixelBox box(width, height, 1, fileFormat, memory.data());
    try {
        buffer->blitToMemory(box);
    } catch (const Ogre::Exception& error) {
        return base::Result::Failure(fileName, error.getDescription());
    }
    return Save(memory, width, height, fileFormat, fileName);
}

base::Result WritePixelsToFile(const Ogre::PixelBox& pixels, const std::string& fileName, Ogre::PixelFormat format) {
    const unsigned width = static_cast<unsigned>(pixels.getWidth());
    const unsigned height = static_cast<unsigned>(pixels.getHeight());
    const Ogre::PixelFormat fileFormat = ImageFileFormat(fileName, format);
    std::vector<Ogre::uchar> memory(Ogre::PixelUtil::getMemorySize(width, height, 1, fileFormat));
    const Ogre::PixelBox box(width, height, 1, fileFormat, memory.data());
    try {
        Ogre::PixelUtil::bulkPixelConversion(pixels, box);
    } catch (const Ogre::Exception& error) {
        return base::Result::Failure(fileName, error.getDescription());
    }
    return Save(memory, width, height, fileFormat, fileName);
}

} // namespace velk::visual::ogreimplementation
