#pragma once

#include <OgreLog.h>
#include <OgrePixelFormat.h>
#include <OgreTexture.h>

namespace velk::visual::ogreimplementation {

// The view's design quotes OGRE enumeration values by number, as OGRE 1.4 numbered them. OGRE 1.12
// renumbered several enumerations (PF_A4L4 is gone, so every pixel format from 4 on moved; the
// texture usage flags moved to other bits), so every quoted number is turned into the enumerator
// of the same meaning here, by name, and nowhere else.

// OGRE 1.4 pixel format numbers. A number without a 1.12 counterpart gives PF_UNKNOWN.
Ogre::PixelFormat PixelFormatFromOgre14(int value);

// OGRE 1.4 texture usage: a hardware-buffer usage (1 static, 2 dynamic, 4 write-only, 8
// discardable, combined) plus 0x100 automatic mipmaps and 0x200 render target.
int TextureUsageFromOgre14(int value);

// OGRE 1.4 log detail: 1 low, 2 normal, 3 everything.
Ogre::LoggingLevel LoggingLevelFromOgre14(int value);

} // namespace velk::visual::ogreimplementation
