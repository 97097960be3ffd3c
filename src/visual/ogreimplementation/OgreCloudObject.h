#pragma once

#include <array>
#include <functional>
#include <string>

#include "clouds/CloudGeometryHelper.h"
#include "visual/ogreimplementation/OgreCloudInterface.h"

#include <OgreManualObject.h>
#include <OgreTexture.h>

#include <utility>
#include <vector>

namespace Ogre {
class Material;
class TextureUnitState;
} // namespace Ogre

namespace velk::visual::ogreimplementation {

// The renderer of one cloud: a manual object that owns the cloud's GPU textures, its materials
// and programs, and its geometry (slice shells, one ray-traced shell, or realtime slices).
//
// Three techniques: slices (concentric shells around the object's node, each showing where it
// crosses the cloud volume), raytrace (one shell at the maximum distance whose fragments march
// through the volume) and realtime (view-dependent slices around the camera, rebuilt every frame,
// blending two cloud states while a third is built over the frames of one animation step).
//
// Names: every object takes a process-wide suffix of underscores one longer than the previous
// object's, so that its materials, textures and programs never collide with another cloud's.
//
// Cloud volume texel (16-bit A4R4G4B4, as OGRE stores it little-endian):
//
//   bit  15..12   11..8    7..4        3..0
//        ambient  density  secondary   direct
//        (alpha)  (red)    (green)     (blue)
class OgreCloudObject : public Ogre::ManualObject, public OgreCloudInterface {
public:
    static const char* const Noise3DTextureName;   // "clouds_3d_noise_texture"
    static const char* const Noise2DTextureName;   // "clouds_2d_noise_texture"
    static const char* const BlueNoiseTextureName; // "clouds_blue_noise_texture"
    static constexpr unsigned BlueNoiseSize = 64;
    static constexpr unsigned MaxLayers = 250;
    static constexpr unsigned MaxRaytraceSteps = 127;
    static constexpr unsigned LightResponseTexels = 64;
    static constexpr unsigned char RenderQueueGroup = 95;
    // The shells: elevation bands and azimuth steps (the last azimuth repeats the first).
    static constexpr unsigned ShellBands = 32;
    static constexpr unsigned ShellAzimuthSteps = 65;

    explicit OgreCloudObject(const Ogre::String& name);
    ~OgreCloudObject() override;
    OgreCloudObject(const OgreCloudObject&) = delete;
    OgreCloudObject& operator=(const OgreCloudObject&) = delete;

    void InvalidateTextures() override;
    void InvalidateGeometry() override;
    void MakeTextures(clouds::CloudInterface* cloud, graph::standardnodes::ShowProgressInterface* progress,
                      graph::meta::Node* view) override;
    void BuildGeometry(const math::Vector3& camera, clouds::CloudInterface* cloud, bool raytrace, bool realtime,
                       bool animated, unsigned layers, float maxDistance) override;
    void UpdateForView(const math::Vector3& camera, const math::Quaternion& orientation, clouds::CloudInterface* cloud,
                       sky::SkyInterface* sky, float sunlightMultiplier, float verticalFoV,
                       float horizontalFoV) override;
    void AdvanceTime(clouds::CloudInterface* cloud, sky::SkyInterface* sky, float stepHours, bool force) override;
    math::Vector3 GetPosition() const override { return m_Drift; }
    bool Get2DNoise() const override { return m_Noise2D; }
    void Set2DNoise(bool noise2D) override;
    void SetWind(const math::Vector3& wind) override { m_Wind = wind; }
    float GetStateBlend() const override { return m_Blend; }
    void UpdateLightResponse(clouds::CloudInterface* cloud) override;
    void SetJitterOffset(float offset) override;
    std::string GetFailure() const override;
    // Off, every pixel samples the middle of its slab or step: the pictures without jitter, which
    // the benchmarks hold the jittered ones against. Takes effect when the materials are next made.
    void SetJitter(bool jitter) { m_Jitter = jitter; }

    // What the object holds, for the view's display and for tests.
    const Ogre::String& GetSliceMaterialName() const { return m_SliceMaterialName; }
    const Ogre::String& GetRaytraceMaterialName() const { return m_RaytraceMaterialName; }
    const Ogre::String& GetRealtimeMaterialName() const { return m_RealtimeMaterialName; }
    // The material the sections draw with for the current technique.
    const Ogre::String& GetCurrentMaterialName() const;
    const Ogre::String& GetVolumeTextureName() const { return m_VolumeTextureName; }
    // State texture 0, 1 or 2: the volume texture name, + "2", + "3".
    Ogre::String GetStateTextureName(unsigned index) const;
    const Ogre::String& GetRaytraceTextureName() const { return m_RaytraceTextureName; }
    const Ogre::String& GetLightResponseTextureName() const { return m_LightResponseTextureName; }
    const Ogre::TexturePtr& GetStateTexture(unsigned index) const { return m_StateTextures[index]; }
    const Ogre::TexturePtr& GetRaytraceTexture() const { return m_RaytraceTexture; }
    const Ogre::TexturePtr& GetLightResponseTexture() const { return m_LightResponseTexture; }
    unsigned GetStateIndex() const { return m_StateIndex; }
    unsigned GetLayerCount() const { return m_Layers; }
    float GetMaxDistance() const { return m_MaxDistance; }
    bool IsRaytrace() const { return m_Raytrace; }
    bool IsRealtime() const { return m_Realtime; }
    bool IsAnimated() const { return m_Animated; }
    bool IsGeometryInvalid() const { return m_GeometryInvalid; }
    // The cloud box as last computed (metres) and the raytrace volume: from the raytrace origin
    // (the minimum corner lowered to or below the ground) up to the maximum corner, RaytraceDepth
    // texels deep. Every volume texture has one layer of clear air more below and above its cells.
    const math::Vector3& GetBoxMinimum() const { return m_BoxMinimum; }
    const math::Vector3& GetBoxMaximum() const { return m_BoxMaximum; }
    const math::Vector3& GetRaytraceOrigin() const { return m_RaytraceOrigin; }
    unsigned GetRaytraceDepth() const { return m_RaytraceDepth; }
    float GetLightResponseRatio() const { return m_LightResponseRatio; }
    // The entry points the cloned programs declare (GLSL starts at main; kept as declared).
    const Ogre::String& GetFragmentEntryPoint() const { return m_FragmentEntryPoint; }
    const Ogre::String& GetVertexEntryPoint() const { return m_VertexEntryPoint; }
    const clouds::CloudGeometryHelper& GetGeometryHelper() const { return m_GeometryHelper; }

private:
    enum class StepResult { Idle, Busy, Done };

    void ComputeCloudBox(clouds::CloudInterface* cloud);
    void MakeNoiseTextures();
    Ogre::TexturePtr CreateVolumeTexture(const Ogre::String& name, unsigned width, unsigned length,
                                         unsigned depth) const;
    void BindVolume(Ogre::TextureUnitState* unit, const Ogre::String& textureName) const;
    void BindLightResponse(Ogre::TextureUnitState* unit) const;
    void BindBlueNoise(Ogre::TextureUnitState* unit) const;
    void BuildShells(clouds::CloudInterface* cloud);
    // For each slice shell, outermost first, the elevation bands [first, end) that can show the
    // cloud: those whose heights meet the cloud layer (widened by the noise's reach and by one band
    // each way, so that a centre one frame old still covers it). The ray-traced shell keeps all.
    std::vector<std::pair<unsigned, unsigned>> ShellBandRanges(const clouds::CloudInterface* cloud) const;
    // Height (metres) of the shells' centre: the node's, or the origin before it has one.
    float ShellCentreHeight() const;
    void RemoveMaterials();
    void CreateMaterials();
    void SetRealtimeStateUnits(bool animated);
    void SetSectionParameters(const math::Vector3& camera, clouds::CloudInterface* cloud, sky::SkyInterface* sky,
                              float sunlightMultiplier);
    void UpdateRealtimeGeometry(const math::Vector3& camera, const math::Quaternion& orientation,
                                clouds::CloudInterface* cloud, sky::SkyInterface* sky, float sunlightMultiplier,
                                float verticalFoV, float horizontalFoV);
    // Fills state texture `index` whole from the cloud as it is now.
    void FillStateTexture(clouds::CloudInterface* cloud, unsigned index);
    unsigned StateTexelCount() const;
    void FillStateTexels(clouds::CloudInterface* cloud, unsigned first, unsigned count);
    // Uploads texels first … first + count − 1 of the CPU buffer into state texture `index`.
    void UploadStateTexels(unsigned index, unsigned first, unsigned count);
    StepResult IncrementalStep(clouds::CloudInterface* cloud, float v);
    void RelightForHour(clouds::CloudInterface* cloud, sky::SkyInterface* sky, float hour);

    // Names.
    Ogre::String m_SliceMaterialName;
    Ogre::String m_RaytraceMaterialName;
    Ogre::String m_RealtimeMaterialName;
    Ogre::String m_VolumeTextureName;
    Ogre::String m_RaytraceTextureName;
    Ogre::String m_LightResponseTextureName;
    Ogre::String m_FragmentEntryPoint = "PS_Main";
    Ogre::String m_VertexEntryPoint = "VS_Main";

    // Textures.
    Ogre::TexturePtr m_StateTextures[3];
    Ogre::TexturePtr m_RaytraceTexture;
    Ogre::TexturePtr m_LightResponseTexture;
    unsigned m_StateIndex = 0;

    // Technique and shells.
    bool m_Raytrace = false;
    bool m_Realtime = false;
    bool m_Animated = false;
    unsigned m_Layers = 15;
    float m_MaxDistance = 40000.0f;
    std::vector<std::pair<unsigned, unsigned>> m_ShellBands; // as built

    bool m_Noise2D = false;
    // Whether the cloud tiles across the ground (the volume textures then wrap there).
    bool m_Wrap = true;

    // Animation.
    math::Vector3 m_Wind{30.0f, 10.0f, 0.0f};
    math::Vector3 m_Drift{0.0f, 0.0f, 0.0f};
    float m_PreviousHour = -1.0f;
    float m_StateStartHour = 0.0f;
    float m_Blend = 0.0f;
    float m_LightResponseRatio = 0.0f;
    float m_JitterOffset = 0.0f;
    bool m_Jitter = true;
    // Why each part could not be made the last time it was made (empty: it was): a failure is
    // written to OGRE's log and standard error, and shown by the view until the part is made.
    enum Part { TexturesPart, GeometryPart, AnimationPart, PartCount };
    std::array<std::string, PartCount> m_Failures;
    // Runs the work of one part: success clears its failure, an exception records it.
    void Attempt(Part part, const char* what, const std::function<void()>& work);

    // Cloud box (metres) and the grid it was computed with.
    math::Vector3 m_BoxMinimum{0.0f, 0.0f, 0.0f};
    math::Vector3 m_BoxMaximum{0.0f, 0.0f, 0.0f};
    math::Vector3 m_RaytraceOrigin{0.0f, 0.0f, 0.0f};
    unsigned m_GridWidth = 0;
    unsigned m_GridLength = 0;
    unsigned m_GridHeight = 0;
    unsigned m_RaytraceDepth = 0;

    bool m_StateTextureFilled = false;
    bool m_StateTexturesCreated = false;
    bool m_RaytraceTextureFilled = false;
    bool m_GeometryInvalid = true;

    // The cloud state under construction: w × l × h texels of 16 bits, filled over the frames of
    // one animation step (the allocation keeps 4 bytes per texel).
    std::vector<unsigned char> m_Buffer;
    unsigned m_FillCount = 0;

    clouds::CloudGeometryHelper m_GeometryHelper;
};

// Compile arguments of the form "-DNAME -DNAME=VALUE" as a GLSL program's preprocessor_defines
// ("NAME,NAME=VALUE"); other words are dropped.
Ogre::String PreprocessorDefinesFromCompileArguments(const Ogre::String& arguments);

} // namespace velk::visual::ogreimplementation
