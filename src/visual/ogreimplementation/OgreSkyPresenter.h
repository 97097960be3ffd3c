#pragma once

#include <optional>

#include "sky/float4.h"
#include "visual/ogreimplementation/RedrawCheck.h"

namespace Ogre {
class HighLevelGpuProgramManager;
}
namespace velk::sky {
class SkyInterface;
}

namespace velk::visual::ogreimplementation {

class OgreViewNode;

// How a view shows its sky: the sky set-up (live dome or the generated sky box), the per-frame sky
// update (lighting textures, shader carriers, flare colour), the lookup and fast sky textures, the
// stashed cube map the sky box shows, and the shader set-up. The view node owns it and forwards
// its sky hooks and the sky's tracker callbacks to it.
class OgreSkyPresenter {
public:
    explicit OgreSkyPresenter(OgreViewNode& view);
    OgreSkyPresenter(const OgreSkyPresenter&) = delete;
    OgreSkyPresenter& operator=(const OgreSkyPresenter&) = delete;

    // Takes the engine's GPU programs into the shader set-up (when the view starts).
    void Start();
    // The sky of a new sky node or a new view: dome or sky box as the render option says, and the
    // lookup texture.
    void InitSky();
    // The sky update of every frame (the tracker's pass over the sky node); sky is the view's sky.
    void Update(sky::SkyInterface* sky);
    // The live sky's dome, 1D or 2D as SuperFastSkyDome says, in both scene managers; nothing in
    // cube-map mode.
    void ShowLiveDome();
    void CreateSkyLookup();
    void RemakeFastSky();
    // Shows the stashed cube map ("stash_" or, in real-time cube-map mode, "empty_sky_") as the
    // generated sky box.
    void RestoreStashedSkyCube();
    // Sets every GLSL program up for the view's shading and selects the "Default" scheme.
    void InitShaders();
    // Whether the sky or its lighting changed since the last sky update. False without a sky or
    // shader options.
    bool CheckForRedraw() const;
    // Whether the sky's atmospheric checksum changed since the frame or the fast sky last saw it;
    // remembers the new one.
    bool TakeAtmosphereChange(const sky::SkyInterface& sky);

private:
    OgreViewNode& m_View;
    Ogre::HighLevelGpuProgramManager* m_GpuProgramManager = nullptr;
    // Lighting checksum, sky time (s) and sunlight multiplier at the last sky update.
    SkyRedrawState m_StoredSky;
    // The sky's atmospheric checksum as the last frame saw it.
    unsigned m_SkyChecksum = 0;
    // What the ground texture was last filled for; it is filled again when any of it changes.
    struct GroundLightKey {
        unsigned checksum = 0;
        float skyTimeSeconds = 0.0f;
        float exposure = 0.0f;
        float altitude = 0.0f;
        bool operator==(const GroundLightKey&) const = default;
    };
    std::optional<GroundLightKey> m_GroundLightFilled;
    void FillGroundLight(sky::SkyInterface& sky, float exposure, float altitude);
    // Cosine-weighted mean sky colour, written by the sky-light fill, read by the shader carriers.
    sky::float4 m_AverageSkyColour{0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace velk::visual::ogreimplementation
