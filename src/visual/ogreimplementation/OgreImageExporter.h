#pragma once

#include "base/Result.h"

#include <OgrePixelFormat.h>
#include <OgreTexture.h>

#include <functional>
#include <memory>
#include <string>

namespace velk::visual::ogreimplementation {

class OgreViewNode;

// The images that leave a view: screenshots, the sky gradient and the six faces of a cube map of
// sky and clouds, for export and for the stash the cube-map sky shows (among them the cloudless
// sky of real-time cube-map mode). The view node owns it and forwards its image output to it.
//
// A screenshot and each cube face are the mean of the view's ExportSamples frames, the clouds'
// per-pixel jitter (the depth sampled in a slab, the start of a march) moved between them, averaged
// in linear float before the 8-bit rounding: the grain of one frame averages out. One sample draws
// the single frame as the view does.
//
// Each output says whether every file was written; a failure names the first file that was not
// and why. A cube render cancelled through the progress reporter is a cancelled Result
// (Result::Cancelled) and leaves the faces written before.
class OgreImageExporter {
public:
    explicit OgreImageExporter(OgreViewNode& view);
    ~OgreImageExporter();
    OgreImageExporter(const OgreImageExporter&) = delete;
    OgreImageExporter& operator=(const OgreImageExporter&) = delete;

    // The current view drawn once more into an image file: 8-bit RGB, or float RGB for an HDR file.
    base::Result Screenshot(const std::string& path, bool hdrFile);
    // The sky gradient, rows elevations (zenith first) × columns azimuths. HDR files hold the linear
    // sky colour × sunlight multiplier × HDR divisor; 8-bit files show the sky as the view does.
    base::Result SaveSkyTexture(const std::string& path, unsigned rows, unsigned columns, unsigned bits);
    // The six faces of a cube map of sky and clouds, named after path (path_bottom.ext …).
    base::Result SaveCloudTexture(const std::string& path, bool includeSkyColour, bool hdr, float exposure,
                                  bool includeSun);
    // The cloudless sky of real-time cube-map mode into the "empty_sky_" stash, then the stash
    // shown as sky box. A render that fails is noted in the engine's log; the sky box keeps the
    // images it had.
    void MakeCubeMapBlueSky();
    // A cube render with every temporary setting of the view put back afterwards: the faces go to
    // path's base name, or with stash set to the stash the sky box shows. A size of 0 is
    // SkyTextureSize.
    base::Result GenerateSkyTexture(bool includeSkyColour, bool includeClouds, bool hdr, float exposure,
                                    bool includeSun, std::string path, unsigned size, bool stash);
    base::Result CreateSkyCube(std::string path, bool hdr, bool includeSun, unsigned size, bool stash);
    // Set while a cube render runs: no hook it triggers starts another one.
    bool IsRenderingCube() const { return m_RenderingCube; }

private:
    // The debug lines stay out of the cube faces.
    void ShowDebugLines(bool visible);
    // Draws `samples` frames into `texture` (draw(k) renders frame k; a failure, such as a
    // cancelled render, ends the run and is the result), the clouds' jitter moved for each, and
    // writes their mean to `file` in `fileFormat`. The jitter goes back to 0, where the view keeps it.
    base::Result WriteMeanOfFrames(const Ogre::TexturePtr& texture, unsigned samples,
                                   const std::function<base::Result(unsigned)>& draw, const std::string& file,
                                   Ogre::PixelFormat fileFormat);

    OgreViewNode& m_View;
    bool m_RenderingCube = false;
    // The cube render in progress is the cloudless sky of real-time cube-map mode.
    bool m_RenderingBlueSky = false;
    // The cube render in progress draws the sky colour: its faces are opaque. Without it the faces
    // start transparent, and their alpha is the cover of what is drawn over them (the clouds).
    bool m_CubeSkyColour = true;
    // Removes the cube render texture with the view that made it: its frame buffer belongs to this
    // view's rendering context.
    std::shared_ptr<void> m_CubeTextureRemover;
};

} // namespace velk::visual::ogreimplementation
