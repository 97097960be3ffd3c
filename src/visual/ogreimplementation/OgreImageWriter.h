#pragma once

#include "base/Result.h"

#include <OgrePixelFormat.h>
#include <OgreTexture.h>

#include <string>

namespace velk::visual::ogreimplementation {

// Image files go through OGRE's FreeImage codec, which picks the file type by the extension and
// writes correct files only from 8-bit pixels (jpg, tga, png) and from 32-bit float RGB (hdr, exr).
// The writers turn the requested format into one the codec handles for that extension: float RGB
// for ".hdr" and ".exr" (so a 16-bit float request is met with 32-bit floats), 8-bit RGB or RGBA
// for any other, keeping the request's alpha. TGA files are written top-down, as readers expect.
Ogre::PixelFormat ImageFileFormat(const std::string& fileName, Ogre::PixelFormat requested);

// Face 0, mipmap 0 of the texture (a render texture too) into the file. A failure names the file
// and says why it was not written (the system's reason, or the engine's).
base::Result WriteTextureToFile(const Ogre::TexturePtr& texture, const std::string& fileName, Ogre::PixelFormat format);

// Pixels in memory (rows from the top) into the file; a failure as above.
base::Result WritePixelsToFile(const Ogre::PixelBox& pixels, const std::string& fileName, Ogre::PixelFormat format);

} // namespace velk::visual::ogreimplementation
