#include "visual/ogreimplementation/OgreCloudObject.h"

#include "base/ExceptionReason.h"
#include "clouds/CloudInterface.h"
#include "clouds/TextureGenerator.h"
#include "math/Angles.h"
#include "math/BlueNoise.h"
#include "sky/SkyInterface.h"
#include "visual/ogreimplementation/OgreEnumerationValues.h"

#include <OgreHardwarePixelBuffer.h>
#include <OgreHighLevelGpuProgram.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <sstream>

namespace velk::visual::ogreimplementation {

const char* const OgreCloudObject::Noise3DTextureName = "clouds_3d_noise_texture";
const char* const OgreCloudObject::Noise2DTextureName = "clouds_2d_noise_texture";
const char* const OgreCloudObject::BlueNoiseTextureName = "clouds_blue_noise_texture";

Ogre::String PreprocessorDefinesFromCompileArguments(const Ogre::String& arguments) {
    std::istringstream words(arguments);
    Ogre::String defines;
    for (Ogre::String word; words >> word;) {
        if (word.rfind("-D", 0) != 0 || word.size() == 2)
            continue;
        if (!defines.empty())
            defines += ",";
        defines += word.substr(2);
    }
    return defines;
}

namespace {

using math::Pi;
using math::Vector3;
namespace TextureGenerator = clouds::TextureGenerator;

const char* const Group = "General";

// Process-wide suffixes: one more "_" for every object (and every program made), so that no two
// clouds, and no two generations of a cloud's programs, share a name.
std::string s_ObjectSuffix;
std::string s_VolumeTextureSuffix;
std::string s_RaytraceProgramSuffix;
std::string s_SliceProgramSuffix;
std::string s_RealtimeVertexProgramSuffix;
std::string s_RealtimeFragmentProgramSuffix;

// Formats and usages as OGRE 1.4 numbered them.
constexpr int VolumeFormat = 8; // 16-bit A4R4G4B4
// The 3D noise was designed as 16-bit A1R5G5B5; its 5-bit directions move the cloud's edges in
// visible steps (the filtering is not the cause: a float texture of the same texels draws the
// same picture), so it keeps 8 bits a direction.
constexpr int Noise3DFormat = 12;      // 32-bit A8R8G8B8
constexpr int Noise2DFormat = 12;      // 32-bit A8R8G8B8
constexpr int LightResponseFormat = 1; // 8-bit luminance
constexpr int DynamicWriteOnly = 6;
constexpr int StaticWriteOnlyAutoMipmap = 261;

// Placeholder size of the realtime section: per slice 24 rings of up to 148 vertices.
constexpr unsigned RealtimeVerticesPerSlice = 3552;

void SetVolumeTexelLayout() { TextureGenerator::SetBits(0x0F00, 0x000F, 0x00F0, 0xF000, 2); }

Ogre::Vector4 ToOgre(const sky::float4& v) { return {v.x, v.y, v.z, v.w}; }

void RemoveTexture(const Ogre::String& name) {
    auto& textures = Ogre::TextureManager::getSingleton();
    if (textures.resourceExists(name, Group))
        textures.remove(name, Group);
}

void RemoveMaterial(const Ogre::String& name) {
    auto& materials = Ogre::MaterialManager::getSingleton();
    if (materials.resourceExists(name, Group))
        materials.remove(name, Group);
}

// Pass 0 of the material's first technique, with at least `units` texture units.
Ogre::Pass* FirstPass(const Ogre::MaterialPtr& material, unsigned short units) {
    if (!material || material->getNumTechniques() == 0 || material->getTechnique(0)->getNumPasses() == 0)
        return nullptr;
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    while (pass->getNumTextureUnitStates() < units)
        pass->createTextureUnitState();
    return pass;
}

Ogre::Pass* FirstPassOf(const Ogre::String& materialName) {
    return FirstPass(Ogre::MaterialManager::getSingleton().getByName(materialName, Group), 4);
}

// Locks the whole texture and lets `fill` write its texels as 16-bit A4R4G4B4 in the generator's
// order (x fastest, then y, then z). A box of another texel format is converted; a box that is not
// contiguous is left unfilled.
template <class Fill> void FillVolumeTexture(const Ogre::TexturePtr& texture, Fill fill) {
    const Ogre::HardwarePixelBufferSharedPtr& buffer = texture->getBuffer();
    const Ogre::PixelBox& box =
        buffer->lock(Ogre::Box(0, 0, 0, texture->getWidth(), texture->getHeight(), texture->getDepth()),
                     Ogre::HardwareBuffer::HBL_DISCARD);
    try {
        if (box.isConsecutive()) {
            if (box.format == Ogre::PF_A4R4G4B4) {
                fill(box.getTopLeftFrontPixelPtr());
            } else {
                std::vector<unsigned char> texels(box.getWidth() * box.getHeight() * box.getDepth() * 2);
                fill(texels.data());
                Ogre::PixelUtil::bulkPixelConversion(
                    Ogre::PixelBox(box.getWidth(), box.getHeight(), box.getDepth(), Ogre::PF_A4R4G4B4, texels.data()),
                    box);
            }
        }
    } catch (...) {
        buffer->unlock();
        throw;
    }
    buffer->unlock();
}

struct ProgramRecipe {
    const char* prefix;  // the name is prefix + suffix
    std::string* suffix; // process-wide, one "_" longer after each program
    Ogre::GpuProgramType type;
    const char* base; // the program whose default parameters are taken over
    const char* source;
    const char* designedEntry;
};

// A fresh GLSL program from the base program's source with this cloud's definitions, taking over
// the base's default parameters (by name: the definitions may change the uniforms' layout). Empty
// when the base program does not exist.
Ogre::String MakeProgram(const ProgramRecipe& recipe, const Ogre::String& compileArguments, Ogre::String& entryPoint) {
    auto& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
    Ogre::HighLevelGpuProgramPtr base = programs.getByName(recipe.base, Group);
    if (!base)
        return {};
    const Ogre::String name = recipe.prefix + *recipe.suffix;
    if (programs.resourceExists(name, Group))
        programs.remove(name, Group);
    *recipe.suffix += "_";

    Ogre::HighLevelGpuProgramPtr program = programs.createProgram(name, Group, "glsl", recipe.type);
    // The declared entry point, unless the base declares its own (GLSL itself starts at main).
    entryPoint = recipe.designedEntry;
    const Ogre::String baseEntry = base->getParameter("entry_point");
    if (!baseEntry.empty())
        entryPoint = baseEntry;
    program->setSourceFile(recipe.source);
    program->setParameter("preprocessor_defines", PreprocessorDefinesFromCompileArguments(compileArguments));
    program->load();
    if (!program->hasCompileError())
        program->getDefaultParameters()->copyMatchingNamedConstantsFrom(*base->getDefaultParameters());
    return name;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

OgreCloudObject::OgreCloudObject(const Ogre::String& name) : Ogre::ManualObject(name) {
    s_ObjectSuffix += "_";
    s_VolumeTextureSuffix += "_";
    m_SliceMaterialName = "slice_clouds" + s_ObjectSuffix;
    m_RaytraceMaterialName = "raytrace_material" + s_ObjectSuffix;
    m_RealtimeMaterialName = "realtime_clouds" + s_ObjectSuffix;
    m_VolumeTextureName = "volumetric_texture" + s_VolumeTextureSuffix;
    m_RaytraceTextureName = "raytrace_" + m_VolumeTextureName;
    m_LightResponseTextureName = "anisotropic_light_1d_texture" + s_ObjectSuffix;
    setRenderQueueGroup(RenderQueueGroup);
    setQueryFlags(0);

    MakeNoiseTextures();
    for (unsigned index = 0; index < 3; ++index)
        m_StateTextures[index] = CreateVolumeTexture(GetStateTextureName(index), 32, 32, 16);
    m_RaytraceTexture = CreateVolumeTexture(m_RaytraceTextureName, 32, 32, 16);
}

OgreCloudObject::~OgreCloudObject() {
    // The engine may be gone before the view lets go of its clouds.
    if (!Ogre::TextureManager::getSingletonPtr() || !Ogre::MaterialManager::getSingletonPtr())
        return;
    clear();
    RemoveMaterials();
    for (unsigned index = 0; index < 3; ++index)
        RemoveTexture(GetStateTextureName(index));
    RemoveTexture(m_RaytraceTextureName);
    RemoveTexture(m_LightResponseTextureName);
}

Ogre::String OgreCloudObject::GetStateTextureName(unsigned index) const {
    return index == 0 ? m_VolumeTextureName : m_VolumeTextureName + std::to_string(index + 1);
}

const Ogre::String& OgreCloudObject::GetCurrentMaterialName() const {
    if (m_Realtime)
        return m_RealtimeMaterialName;
    return m_Raytrace ? m_RaytraceMaterialName : m_SliceMaterialName;
}

// Both noise textures hold random directions (red, green, blue = x, y, z) and tile; every object
// makes them anew under the same names.
void OgreCloudObject::MakeNoiseTextures() {
    auto& textures = Ogre::TextureManager::getSingleton();

    RemoveTexture(Noise3DTextureName);
    Ogre::TexturePtr noise3D =
        textures.createManual(Noise3DTextureName, Group, Ogre::TEX_TYPE_3D, 64, 64, 64, 0,
                              PixelFormatFromOgre14(Noise3DFormat), TextureUsageFromOgre14(StaticWriteOnlyAutoMipmap));
    std::vector<unsigned char> texels(64 * 64 * 64 * 4);
    TextureGenerator::SetBits(0xFF0000, 0xFF00, 0xFF, 0xFF000000, 4);
    TextureGenerator::Make3DNoiseTexture(texels.data(), 64, 6);
    noise3D->getBuffer()->blitFromMemory(Ogre::PixelBox(64, 64, 64, Ogre::PF_A8R8G8B8, texels.data()));

    RemoveTexture(Noise2DTextureName);
    Ogre::TexturePtr noise2D =
        textures.createManual(Noise2DTextureName, Group, Ogre::TEX_TYPE_2D, 1024, 1024, Ogre::MIP_UNLIMITED,
                              PixelFormatFromOgre14(Noise2DFormat), TextureUsageFromOgre14(StaticWriteOnlyAutoMipmap));
    texels.assign(1024 * 1024 * 4, 0);
    TextureGenerator::Make2DNoiseTexture(texels.data(), 1024, 32, 8);
    noise2D->getBuffer()->blitFromMemory(Ogre::PixelBox(1024, 1024, 1, Ogre::PF_A8R8G8B8, texels.data()));

    // The per-pixel jitter: blue-noise thresholds, 8 bits (the shaders read them by texel).
    RemoveTexture(BlueNoiseTextureName);
    static const std::vector<float> thresholds = math::MakeBlueNoise(BlueNoiseSize);
    std::vector<unsigned char> levels(thresholds.size());
    std::transform(thresholds.begin(), thresholds.end(), levels.begin(),
                   [](float t) { return static_cast<unsigned char>(t * 256.0f); });
    Ogre::TexturePtr blueNoise = textures.createManual(BlueNoiseTextureName, Group, Ogre::TEX_TYPE_2D, BlueNoiseSize,
                                                       BlueNoiseSize, 0, Ogre::PF_L8, Ogre::TU_STATIC_WRITE_ONLY);
    blueNoise->getBuffer()->blitFromMemory(Ogre::PixelBox(BlueNoiseSize, BlueNoiseSize, 1, Ogre::PF_L8, levels.data()));
}

// Unit 4 of every cloud material: the jitter map, read texel by texel, tiled over the screen.
void OgreCloudObject::BindBlueNoise(Ogre::TextureUnitState* unit) const {
    unit->setTextureName(BlueNoiseTextureName, Ogre::TEX_TYPE_2D);
    unit->setTextureFiltering(Ogre::TFO_NONE);
    unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_WRAP);
}

Ogre::TexturePtr OgreCloudObject::CreateVolumeTexture(const Ogre::String& name, unsigned width, unsigned length,
                                                      unsigned depth) const {
    RemoveTexture(name);
    return Ogre::TextureManager::getSingleton().createManual(name, Group, Ogre::TEX_TYPE_3D, width, length, depth, 0,
                                                             PixelFormatFromOgre14(VolumeFormat),
                                                             TextureUsageFromOgre14(DynamicWriteOnly));
}

// A cloud volume on a texture unit: trilinear; across the ground it wraps for a tiling cloud and
// is clamped otherwise, and it is always clamped across the layer.
void OgreCloudObject::BindVolume(Ogre::TextureUnitState* unit, const Ogre::String& textureName) const {
    unit->setTextureName(textureName, Ogre::TEX_TYPE_3D);
    unit->setTextureFiltering(Ogre::TFO_TRILINEAR);
    const auto across = m_Wrap ? Ogre::TextureUnitState::TAM_WRAP : Ogre::TextureUnitState::TAM_CLAMP;
    unit->setTextureAddressingMode(across, across, Ogre::TextureUnitState::TAM_CLAMP);
}

// ---------------------------------------------------------------------------------------------
// Invalidation and the cloud box

void OgreCloudObject::InvalidateTextures() {
    m_StateTextureFilled = false;
    m_StateTexturesCreated = false;
    m_RaytraceTextureFilled = false;
}

void OgreCloudObject::InvalidateGeometry() { m_GeometryInvalid = true; }

// The raytrace volume reaches from the ground (or below it) to the cloud top: its bottom goes down
// by the layer's height, then by twice that, and so on, doubling the texel depth each time, so that
// the texels keep the layer's resolution in whole powers of two.
void OgreCloudObject::ComputeCloudBox(clouds::CloudInterface* cloud) {
    cloud->GetExtents(m_BoxMinimum, m_BoxMaximum);
    cloud->GetGrid(m_GridWidth, m_GridLength, m_GridHeight);
    m_RaytraceOrigin = m_BoxMinimum;
    m_RaytraceDepth = m_GridHeight;
    if (m_BoxMaximum.z - m_BoxMinimum.z > 0.0f) {
        float a = m_BoxMinimum.z;
        float b = m_BoxMaximum.z - m_BoxMinimum.z;
        while (a > 0.0f) {
            m_RaytraceDepth *= 2;
            a -= b;
            b *= 2.0f;
        }
        m_RaytraceOrigin.z = a;
    }
}

// ---------------------------------------------------------------------------------------------
// Volume textures

void OgreCloudObject::MakeTextures(clouds::CloudInterface* cloud, graph::standardnodes::ShowProgressInterface* progress,
                                   graph::meta::Node* view) {
    Attempt(TexturesPart, "its textures", [&] {
        ComputeCloudBox(cloud);
        SetVolumeTexelLayout();
        m_Wrap = cloud->DoesWrap();
        const unsigned w = m_GridWidth, l = m_GridLength, h = m_GridHeight + 2;

        if (!m_Raytrace) {
            for (unsigned index = 0; index < 3; ++index) {
                Ogre::TexturePtr& texture = m_StateTextures[index];
                if (texture && (texture->getWidth() != w || texture->getHeight() != l || texture->getDepth() != h)) {
                    RemoveTexture(texture->getName());
                    texture.reset();
                    // A texture made anew has no content yet.
                    if (index == 0)
                        m_StateTextureFilled = false;
                    else
                        m_StateTexturesCreated = false;
                }
            }
            if (!m_StateTextureFilled || !m_StateTexturesCreated) {
                if (!m_StateTextures[0])
                    m_StateTextures[0] = CreateVolumeTexture(GetStateTextureName(0), w, l, h);
                Vector3 minimum = m_BoxMinimum, maximum = m_BoxMaximum;
                TextureGenerator::WidenByOneLayer(minimum, maximum, m_GridHeight);
                FillVolumeTexture(m_StateTextures[0], [&](unsigned char* texels) {
                    TextureGenerator::Make3DCloudTexture(cloud, w, l, h, minimum, maximum, texels, progress, view,
                                                         false);
                });
                m_StateTextureFilled = true;
                InvalidateGeometry();
                if (Ogre::Pass* pass = FirstPassOf(m_SliceMaterialName))
                    BindVolume(pass->getTextureUnitState(0), m_VolumeTextureName);
                for (unsigned index = 1; index < 3; ++index)
                    if (!m_StateTextures[index])
                        m_StateTextures[index] = CreateVolumeTexture(GetStateTextureName(index), w, l, h);
                m_StateTexturesCreated = true;
            }
        } else if (!m_RaytraceTextureFilled) {
            if (m_RaytraceTexture) {
                RemoveTexture(m_RaytraceTextureName);
                m_RaytraceTexture.reset();
                m_RaytraceTextureName += "_";
            }
            m_RaytraceTexture = CreateVolumeTexture(m_RaytraceTextureName, w, l, m_RaytraceDepth + 2);
            Vector3 minimum = m_RaytraceOrigin, maximum = m_BoxMaximum;
            TextureGenerator::WidenByOneLayer(minimum, maximum, m_RaytraceDepth);
            FillVolumeTexture(m_RaytraceTexture, [&](unsigned char* texels) {
                TextureGenerator::Make3DCloudTexture(cloud, w, l, m_RaytraceDepth + 2, minimum, maximum, texels,
                                                     progress, view, false);
            });
            if (Ogre::Pass* pass = FirstPassOf(m_RaytraceMaterialName))
                BindVolume(pass->getTextureUnitState(0), m_RaytraceTextureName);
            m_RaytraceTextureFilled = true;
            InvalidateGeometry();
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Light response

// 64 texels of luminance over the angle to the sun (texel 0 facing away from it, texel 63 towards
// it): a forward-scattering peak exp(-12 (1 - u)) on a floor `base`, capped at 1. The floor is the
// isotropic part of the response, so light response × texel / base gives the plain response away
// from the sun and up to (light response + anisotropic light) towards it.
void OgreCloudObject::UpdateLightResponse(clouds::CloudInterface* cloud) {
    if (m_LightResponseTexture) {
        RemoveTexture(m_LightResponseTextureName);
        m_LightResponseTexture.reset();
        m_LightResponseTextureName += "_";
    }
    RemoveTexture(m_LightResponseTextureName);
    m_LightResponseTexture = Ogre::TextureManager::getSingleton().createManual(
        m_LightResponseTextureName, Group, Ogre::TEX_TYPE_1D, LightResponseTexels, 1, 0,
        PixelFormatFromOgre14(LightResponseFormat), TextureUsageFromOgre14(DynamicWriteOnly));

    const float response = cloud->GetLightResponse();
    const float anisotropic = cloud->GetAnisotropicLight();
    const float k = response + anisotropic > 0.0f ? anisotropic / (response + anisotropic) : 0.0f;
    const float base = std::max(1.0f - k, 0.1f);
    unsigned char texels[LightResponseTexels];
    for (unsigned i = 0; i < LightResponseTexels; ++i) {
        const float v = std::exp(-12.0f * float(i + 1) / float(LightResponseTexels)) + base;
        texels[LightResponseTexels - 1 - i] = static_cast<unsigned char>(std::min(255.0f, std::floor(v * 255.0f)));
    }
    m_LightResponseTexture->getBuffer()->blitFromMemory(Ogre::PixelBox(LightResponseTexels, 1, 1, Ogre::PF_L8, texels));
    m_LightResponseRatio = response / base;

    // Materials made earlier still hold the texture this one replaces.
    for (const Ogre::String* material : {&m_SliceMaterialName, &m_RaytraceMaterialName, &m_RealtimeMaterialName})
        if (Ogre::Pass* pass = FirstPassOf(*material))
            BindLightResponse(pass->getTextureUnitState(3));
}

// Only once it exists: naming a texture that does not exist makes OGRE look for an image file.
void OgreCloudObject::BindLightResponse(Ogre::TextureUnitState* unit) const {
    if (m_LightResponseTexture)
        unit->setTextureName(m_LightResponseTextureName, Ogre::TEX_TYPE_1D);
}

// ---------------------------------------------------------------------------------------------
// Geometry

void OgreCloudObject::BuildGeometry(const math::Vector3&, clouds::CloudInterface* cloud, bool raytrace, bool realtime,
                                    bool animated, unsigned layers, float maxDistance) {
    Attempt(GeometryPart, "its geometry", [&] {
        layers = std::min(layers, MaxLayers);
        if (layers != m_Layers || maxDistance != m_MaxDistance || realtime != m_Realtime || animated != m_Animated) {
            m_Layers = layers;
            m_MaxDistance = maxDistance;
            m_Realtime = realtime;
            m_Animated = animated;
            InvalidateGeometry();
        }
        m_Raytrace = raytrace;
        if (m_Realtime) {
            // Built per frame; no slices until the first frame sets them up.
            m_GeometryHelper.Initialize(0, m_MaxDistance);
            return;
        }
        BuildShells(cloud);
    });
}

namespace {

float ShellRadius(unsigned d, unsigned n, float maxDistance, bool raytrace) {
    const float a0 = std::pow(float(d - 1) / float(n), 2.0f);
    const float a1 = std::pow(float(d) / float(n), 2.0f);
    return (a0 + a1) / 2.0f * maxDistance * (raytrace ? 2.0f : 1.0f);
}

float BandElevation(unsigned band) { return -Pi / 2.0f + Pi * float(band) / float(OgreCloudObject::ShellBands); }

} // namespace

float OgreCloudObject::ShellCentreHeight() const {
    const Ogre::SceneNode* node = getParentSceneNode();
    return node ? node->_getDerivedPosition().z : 0.0f;
}

std::vector<std::pair<unsigned, unsigned>> OgreCloudObject::ShellBandRanges(const clouds::CloudInterface* cloud) const {
    const unsigned n = m_Raytrace ? 1 : m_Layers;
    std::vector<std::pair<unsigned, unsigned>> ranges(n, {0u, ShellBands});
    if (m_Raytrace || !cloud)
        return ranges;
    math::Vector3 minimum, maximum;
    cloud->GetExtents(minimum, maximum);
    const float reach = std::abs(cloud->GetFractalScale());
    const float bottom = minimum.z - reach - ShellCentreHeight();
    const float top = maximum.z + reach - ShellCentreHeight();
    for (unsigned d = n; d >= 1; --d) {
        const float radius = ShellRadius(d, n, m_MaxDistance, false);
        unsigned first = ShellBands, end = 0;
        for (unsigned band = 0; band < ShellBands; ++band) {
            // Heights grow with the elevation: the band spans r·sin e0 … r·sin e1.
            if (radius * std::sin(BandElevation(band + 1)) >= bottom && radius * std::sin(BandElevation(band)) <= top) {
                first = std::min(first, band);
                end = band + 1;
            }
        }
        ranges[n - d] =
            first < end ? std::pair{first > 0 ? first - 1 : 0u, std::min(end + 1, ShellBands)} : std::pair{0u, 0u};
    }
    return ranges;
}

// Concentric spherical shells around the object's node, outermost first. Shell radii grow with
// the square of their number, so the shells lie denser near the viewer; each carries its optical
// thickness (cloud optical density × the radial extent it stands for) and that extent in metres as
// a 2D texture coordinate.
// A slice shell keeps only the elevation bands that can meet the cloud layer (ShellBandRanges):
// the software rasteriser then blends a band of the screen per shell, not the whole window.
//
// One shell, up to 32 elevation bands from the nadir to the zenith as one strip; each band runs 65
// azimuth steps (the last closes the ring), two vertices per step:
//
//     e1 ── 1 ── 3 ── 5 ···
//           │ ╲  │ ╲  │
//     e0 ── 0 ── 2 ── 4 ···      band b+1 starts where band b ended (degenerate joins)
void OgreCloudObject::BuildShells(clouds::CloudInterface* cloud) {
    clear();
    const unsigned n = m_Raytrace ? 1 : m_Layers;
    const float density = cloud ? cloud->GetOpticalDensity() : 0.0f;
    const Ogre::MaterialPtr placeholder = Ogre::MaterialManager::getSingleton().getDefaultMaterial(false);
    m_ShellBands = ShellBandRanges(cloud);
    for (unsigned d = n; d >= 1; --d) {
        const float a0 = std::pow(float(d - 1) / float(n), 2.0f);
        const float a1 = std::pow(float(d) / float(n), 2.0f);
        const float radius = ShellRadius(d, n, m_MaxDistance, m_Raytrace);
        const float thickness = (a1 - a0) * m_MaxDistance;
        const float opticalThickness = density * thickness;
        const auto [firstBand, endBand] = m_ShellBands[n - d];
        if (firstBand >= endBand)
            continue;
        begin(placeholder, Ogre::RenderOperation::OT_TRIANGLE_STRIP);
        for (unsigned band = firstBand; band < endBand; ++band) {
            const float e0 = BandElevation(band);
            const float e1 = BandElevation(band + 1);
            for (unsigned k = 0; k < ShellAzimuthSteps; ++k) {
                const float g = 2.0f * Pi * float(k) / float(ShellAzimuthSteps - 1);
                for (const float e : {e0, e1}) {
                    position(-std::sin(g) * std::cos(e) * radius, std::cos(g) * std::cos(e) * radius,
                             std::sin(e) * radius);
                    textureCoord(opticalThickness, thickness);
                }
            }
        }
        end();
    }
}

void OgreCloudObject::Set2DNoise(bool noise2D) {
    m_Noise2D = noise2D;
    m_GeometryHelper.Initialize(0, m_MaxDistance);
    InvalidateGeometry();
}

// ---------------------------------------------------------------------------------------------
// Materials and programs

void OgreCloudObject::RemoveMaterials() {
    RemoveMaterial(m_RaytraceMaterialName);
    RemoveMaterial(m_SliceMaterialName);
    RemoveMaterial(m_RealtimeMaterialName);
}

void OgreCloudObject::CreateMaterials() {
    auto& materials = Ogre::MaterialManager::getSingleton();
    const Ogre::String common = Ogre::String("-DOGRE -DUSE_AERIAL_PERSPECTIVE") + (m_Jitter ? "" : " -DNO_JITTER");
    const Ogre::String slices = " -DCLOUD_SLICES=" + std::to_string(m_Layers);

    if (Ogre::MaterialPtr base = materials.getByName("raytrace_clouds", Group)) {
        Ogre::Pass* pass = FirstPass(base->clone(m_RaytraceMaterialName), 5);
        if (!pass)
            return;
        BindVolume(pass->getTextureUnitState(0), m_RaytraceTextureName);
        pass->getTextureUnitState(1)->setTextureName(Noise3DTextureName, Ogre::TEX_TYPE_3D);
        BindLightResponse(pass->getTextureUnitState(3));
        BindBlueNoise(pass->getTextureUnitState(4));
        const Ogre::String steps = " -DCLOUD_SLICES=" + std::to_string(std::min(m_Layers, MaxRaytraceSteps));
        const Ogre::String name = MakeProgram({"raytraceCloudFP_", &s_RaytraceProgramSuffix, Ogre::GPT_FRAGMENT_PROGRAM,
                                               "raytraceCloudFP", "raytrace_clouds.fx", "PS_Main"},
                                              common + steps, m_FragmentEntryPoint);
        if (!name.empty())
            pass->setFragmentProgram(name);
    }

    if (Ogre::MaterialPtr base = materials.getByName("slice_clouds", Group)) {
        Ogre::Pass* pass = FirstPass(base->clone(m_SliceMaterialName), 5);
        if (!pass)
            return;
        pass->setFragmentProgram("");
        BindVolume(pass->getTextureUnitState(0), m_VolumeTextureName);
        pass->getTextureUnitState(1)->setTextureName(Noise3DTextureName, Ogre::TEX_TYPE_3D);
        BindLightResponse(pass->getTextureUnitState(3));
        BindBlueNoise(pass->getTextureUnitState(4));
        const Ogre::String name = MakeProgram({"sliceCloudFP_", &s_SliceProgramSuffix, Ogre::GPT_FRAGMENT_PROGRAM,
                                               "sliceCloudFP", "slice_clouds.fx", "PS_Main"},
                                              common + slices, m_FragmentEntryPoint);
        if (!name.empty())
            pass->setFragmentProgram(name);
    }

    if (Ogre::MaterialPtr base = materials.getByName("realtime_clouds", Group)) {
        Ogre::Pass* pass = FirstPass(base->clone(m_RealtimeMaterialName), 5);
        if (!pass)
            return;
        pass->setFragmentProgram("");
        BindVolume(pass->getTextureUnitState(0), m_VolumeTextureName);
        BindVolume(pass->getTextureUnitState(2), m_VolumeTextureName);
        BindLightResponse(pass->getTextureUnitState(3));
        BindBlueNoise(pass->getTextureUnitState(4));
        if (m_Noise2D)
            pass->getTextureUnitState(1)->setTextureName(Noise2DTextureName, Ogre::TEX_TYPE_2D);
        else
            pass->getTextureUnitState(1)->setTextureName(Noise3DTextureName, Ogre::TEX_TYPE_3D);
        const Ogre::String arguments = common + slices + (m_Noise2D ? " -DNOISE_2D" : "");
        const Ogre::String vertex =
            MakeProgram({"realtimeCloudVP_", &s_RealtimeVertexProgramSuffix, Ogre::GPT_VERTEX_PROGRAM,
                         "realtimeCloudVP", "realtime_clouds.fx", "VS_Main"},
                        arguments, m_VertexEntryPoint);
        if (!vertex.empty())
            pass->setVertexProgram(vertex);
        const Ogre::String fragment =
            MakeProgram({"realtimeCloudFP_", &s_RealtimeFragmentProgramSuffix, Ogre::GPT_FRAGMENT_PROGRAM,
                         "realtimeCloudFP", "realtime_clouds.fx", "PS_Main"},
                        arguments, m_FragmentEntryPoint);
        if (!fragment.empty())
            pass->setFragmentProgram(fragment);
        SetRealtimeStateUnits(m_Animated);
    }
}

// The realtime material blends two cloud states: unit 0 shows state k, unit 2 state k + 1. Without
// animation both show the one volume texture.
void OgreCloudObject::SetRealtimeStateUnits(bool animated) {
    Ogre::Pass* pass = FirstPassOf(m_RealtimeMaterialName);
    if (!pass)
        return;
    if (!animated) {
        BindVolume(pass->getTextureUnitState(0), m_VolumeTextureName);
        BindVolume(pass->getTextureUnitState(2), m_VolumeTextureName);
        return;
    }
    const std::vector<Ogre::String> frames = {GetStateTextureName(0), GetStateTextureName(1), GetStateTextureName(2)};
    for (const auto& [unitIndex, frame] : {std::pair{0u, m_StateIndex}, {2u, (m_StateIndex + 1) % 3}}) {
        Ogre::TextureUnitState* unit = pass->getTextureUnitState(static_cast<unsigned short>(unitIndex));
        unit->setAnimatedTextureName(frames);
        unit->setCurrentFrame(frame);
        unit->setTextureFiltering(Ogre::TFO_TRILINEAR);
    }
}

// ---------------------------------------------------------------------------------------------
// Per frame

void OgreCloudObject::UpdateForView(const math::Vector3& camera, const math::Quaternion& orientation,
                                    clouds::CloudInterface* cloud, sky::SkyInterface* sky, float sunlightMultiplier,
                                    float verticalFoV, float horizontalFoV) {
    if (m_GeometryInvalid) {
        RemoveMaterials();
        BuildGeometry(camera, cloud, m_Raytrace, m_Realtime, m_Animated, m_Layers, m_MaxDistance);
        CreateMaterials();
        m_GeometryInvalid = false;
    } else if (!m_Realtime && !m_Raytrace && ShellBandRanges(cloud) != m_ShellBands) {
        // The shells' centre has risen or sunk past a band: the slices keep up with the layer.
        BuildShells(cloud);
    }
    if (!m_Realtime) {
        const sky::float4 toSun = sky->GetDirectionToSun();
        cloud->SetLightDirection(Vector3(toSun.x, toSun.y, toSun.z));
    }
    // The realtime section is made before the parameters are set, so that a section made afresh
    // this frame draws with them too.
    if (m_Realtime)
        UpdateRealtimeGeometry(camera, orientation, cloud, sky, sunlightMultiplier, verticalFoV, horizontalFoV);
    SetSectionParameters(camera, cloud, sky, sunlightMultiplier);
}

// Custom parameters of every section (four floats each):
//   0  the volume's origin less the drift      (km; realtime: m), and the volume texture's layers
//   1  1 / the volume's size                   (per km; realtime: sunlight at the cloud's mid-height)
//   2  noise                                   (1000 / repeat length, fractal scale km, alpha sharpness;
//                                               realtime: fractal scale / size, 1 / repeat length)
//   3  (light response, anisotropic light, light-response ratio, secondary response) × 0.05
//   4  raytrace: (optical density per km, layer count, height of the box minimum above the origin
//      in km); realtime: the volume's size (m)
//   5  (blend, 1 − blend, jitter offset)
//   6  ambient colour: the sky seen straight up from the camera, lit, times the ambient light
void OgreCloudObject::SetSectionParameters(const math::Vector3& camera, clouds::CloudInterface* cloud,
                                           sky::SkyInterface* sky, float sunlightMultiplier) {
    const Vector3 origin = m_Raytrace && !m_Realtime ? m_RaytraceOrigin : m_BoxMinimum;
    const Vector3 size = m_BoxMaximum - origin;
    const auto inverse = [](float v) { return v != 0.0f ? 1.0f / v : 0.0f; };
    sky::float4 ambient = sky->GetColourFromBlack(sky::float4(0.0f, 0.0f, 1.0f, 0.0f), camera.z * 0.001f);
    ambient *= sunlightMultiplier * cloud->GetAmbientLight();
    const float noiseScale = cloud->GetNoiseScale();
    const float fractalScale = cloud->GetFractalScale();
    const Ogre::Vector4 light = Ogre::Vector4(cloud->GetLightResponse(), cloud->GetAnisotropicLight(),
                                              m_LightResponseRatio, cloud->GetSecondaryResponse()) *
                                0.05f;
    const Ogre::Vector4 blend(m_Blend, 1.0f - m_Blend, m_JitterOffset, 0.0f);
    const Ogre::Vector4 ambientColour(ambient.x, ambient.y, ambient.z, 0.0f);

    Ogre::Vector4 parameters[5];
    const Vector3 shifted = origin - m_Drift;
    const float textureLayers = float((m_Raytrace && !m_Realtime ? m_RaytraceDepth : m_GridHeight) + 2);
    if (m_Realtime) {
        parameters[0] = Ogre::Vector4(shifted.x, shifted.y, shifted.z, textureLayers);
        parameters[4] = Ogre::Vector4(size.x, size.y, size.z, 0.0f);
        parameters[1] = ToOgre(sky->GetLocalRadiance((m_BoxMinimum.z + m_BoxMaximum.z) * 0.0005f));
        parameters[2] = Ogre::Vector4(fractalScale * inverse(size.x), fractalScale * inverse(size.y),
                                      fractalScale * inverse(size.z), inverse(noiseScale));
    } else {
        parameters[0] = Ogre::Vector4(shifted.x * 0.001f, shifted.y * 0.001f, shifted.z * 0.001f, textureLayers);
        parameters[1] =
            Ogre::Vector4(inverse(size.x) * 1000.0f, inverse(size.y) * 1000.0f, inverse(size.z) * 1000.0f, 0.0f);
        parameters[2] =
            Ogre::Vector4(1000.0f * inverse(noiseScale), fractalScale * 0.001f, cloud->GetAlphaSharpness(), 0.0f);
        parameters[4] = Ogre::Vector4(cloud->GetOpticalDensity() * 1000.0f, float(m_Layers),
                                      (m_BoxMinimum.z - origin.z) * 0.001f, 0.0f);
    }
    parameters[3] = light;

    const Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(GetCurrentMaterialName(), Group);
    for (Ogre::ManualObject::ManualObjectSection* section : getSections()) {
        // By pointer: a material removed and made again under the same name is a new material.
        if (material)
            section->setMaterial(material);
        for (size_t parameter = 0; parameter < 4; ++parameter)
            section->setCustomParameter(parameter, parameters[parameter]);
        if (m_Raytrace || m_Realtime)
            section->setCustomParameter(4, parameters[4]);
        section->setCustomParameter(5, blend);
        section->setCustomParameter(6, ambientColour);
    }
}

void OgreCloudObject::SetJitterOffset(float offset) {
    m_JitterOffset = offset;
    for (Ogre::ManualObject::ManualObjectSection* section : getSections())
        section->setCustomParameter(5, Ogre::Vector4(m_Blend, 1.0f - m_Blend, m_JitterOffset, 0.0f));
}

// The realtime slices: shells around the camera cut to the cloud layer and the view, one
// triangle strip per ring pair, all strips of all slices (far to near) chained into one strip by
// degenerate joins. Vertex: position (m, with the earth's curvature); the air's colour loss and
// in-scattered light between the camera and the vertex's ring; the cloud volume coordinate; the
// slice's optical thickness, fade and slab thickness; with 2D noise, the noise coordinate.
void OgreCloudObject::UpdateRealtimeGeometry(const math::Vector3& camera, const math::Quaternion& orientation,
                                             clouds::CloudInterface* cloud, sky::SkyInterface* sky,
                                             float sunlightMultiplier, float verticalFoV, float horizontalFoV) {
    if (m_Layers == 0) {
        if (!getSections().empty())
            clear();
        return;
    }
    if (m_GeometryHelper.GetSliceCount() == 0) {
        m_GeometryHelper.Initialize(m_Layers, m_MaxDistance);
        clear();
        setDynamic(true);
        estimateVertexCount(m_Layers * RealtimeVerticesPerSlice);
        begin(m_RealtimeMaterialName, Ogre::RenderOperation::OT_TRIANGLE_STRIP, Group);
        for (unsigned vertex = 0; vertex < m_Layers * RealtimeVerticesPerSlice; ++vertex) {
            position(0.0f, 0.0f, 0.0f);
            textureCoord(0.0f, 0.0f, 0.0f);
            textureCoord(0.0f, 0.0f, 0.0f);
            textureCoord(0.0f, 0.0f, 0.0f);
            textureCoord(0.0f, 0.0f, 0.0f);
            if (m_Noise2D)
                textureCoord(0.0f, 0.0f);
        }
        end();
    }
    if (getSections().empty())
        return;

    const Vector3 forward = orientation * Vector3(0.0f, 0.0f, -1.0f);
    const Vector3 up = orientation * Vector3(0.0f, 1.0f, 0.0f);
    // The earth radius for which the cloud base sinks below the horizon at the maximum distance;
    // a cloud at or below the ground takes the planet's own.
    const float base = m_BoxMinimum.z;
    const float earthRadius =
        base > 0.0f ? (m_MaxDistance * m_MaxDistance - base * base) / (2.0f * base) : sky->GetPlanetRadius() * 1000.0f;
    m_GeometryHelper.SetEffectiveEarthRadius(earthRadius);
    m_GeometryHelper.SetCurvedEarth(true);
    m_GeometryHelper.Update(camera, m_Drift, forward, up);
    float minElevation = 0.0f, maxElevation = 0.0f, minAzimuth = 0.0f, maxAzimuth = 0.0f;
    m_GeometryHelper.GetFrustumLimits(std::tan(horizontalFoV / 2.0f), std::tan(verticalFoV / 2.0f), minElevation,
                                      maxElevation, minAzimuth, maxAzimuth);
    m_GeometryHelper.Update2DNoiseCoords();
    m_GeometryHelper.Make3DGeometry(cloud);

    const Vector3 volumeOrigin = m_BoxMinimum - m_Drift;
    const Vector3 size = m_BoxMaximum - m_BoxMinimum;
    const auto inverse = [](float v) { return v != 0.0f ? 1.0f / v : 0.0f; };
    const Vector3 inverseSize(inverse(size.x), inverse(size.y), inverse(size.z));
    const float density = cloud->GetOpticalDensity();
    const sky::float4 eye(0.0f, 0.0f, camera.z * 0.001f, 0.0f);
    const std::vector<clouds::CloudGeometryHelper::Vertex>& vertices = m_GeometryHelper.GetVertices();

    beginUpdate(0);
    bool first = true;
    const clouds::CloudGeometryHelper::Vertex* previous = nullptr;
    const auto emit = [&](const clouds::CloudGeometryHelper::Vertex& v, const sky::float4& loss,
                          const sky::float4& inscatter, const clouds::CloudGeometryHelper::RealtimeSlice& slice) {
        position(v.x, v.y, v.z);
        textureCoord(loss.x, loss.y, loss.z);
        textureCoord(inscatter.x, inscatter.y, inscatter.z);
        // The cloud is sampled where the vertex would be without the drop: the drop only shows
        // the layer where a curved earth puts it.
        textureCoord((v.x2 - volumeOrigin.x) * inverseSize.x, (v.y2 - volumeOrigin.y) * inverseSize.y,
                     (v.flatZ - volumeOrigin.z) * inverseSize.z);
        textureCoord(density * slice.fadeStep, slice.fade, slice.step);
        if (m_Noise2D)
            textureCoord(v.u, v.v);
    };
    for (const clouds::CloudGeometryHelper::RealtimeSlice* slice : m_GeometryHelper.GetSlices()) {
        const float distanceKm = slice->distance * 0.001f;
        // Neighbouring strips share a ring: the upper ring's air is the next strip's lower ring's.
        float lastElevation = std::numeric_limits<float>::quiet_NaN();
        sky::float4 ends[2][2]; // [lower, upper][loss, inscatter]
        for (const clouds::CloudGeometryHelper::QuadStrip* strip : slice->quadStrips) {
            if (strip->indices.empty())
                continue;
            if (strip->elevation == lastElevation) {
                ends[0][0] = ends[1][0];
                ends[0][1] = ends[1][1];
            } else {
                ends[0][0] = sky->GetIsotropicColourLossFactor(eye, strip->elevation, distanceKm);
                ends[0][1] = sky->GetIsotropicInscatterFactor(eye, strip->elevation, distanceKm, true);
                ends[0][1] *= sunlightMultiplier;
            }
            ends[1][0] = sky->GetIsotropicColourLossFactor(eye, strip->elevation2, distanceKm);
            ends[1][1] = sky->GetIsotropicInscatterFactor(eye, strip->elevation2, distanceKm, true);
            ends[1][1] *= sunlightMultiplier;
            lastElevation = strip->elevation2;

            for (size_t k = 0; k < strip->indices.size(); ++k) {
                const clouds::CloudGeometryHelper::Vertex& v = vertices[strip->indices[k]];
                const int end = static_cast<int>(k % 2);
                if (k == 0 && !first) {
                    // Degenerate join: repeat the last vertex of the chain and the first of this strip.
                    emit(*previous, ends[0][0], ends[0][1], *slice);
                    emit(v, ends[end][0], ends[end][1], *slice);
                }
                emit(v, ends[end][0], ends[end][1], *slice);
                previous = &v;
                first = false;
            }
        }
    }
    end();
}

// ---------------------------------------------------------------------------------------------
// Animation

void OgreCloudObject::FillStateTexture(clouds::CloudInterface* cloud, unsigned index) {
    const unsigned total = StateTexelCount();
    SetVolumeTexelLayout();
    FillStateTexels(cloud, 0, total);
    UploadStateTexels(index, 0, total);
}

unsigned OgreCloudObject::StateTexelCount() const { return m_GridWidth * m_GridLength * (m_GridHeight + 2); }

// Texels first … first + count − 1 of a state texture into the CPU buffer: the cloud as it is now,
// with its layer of clear air below and above.
void OgreCloudObject::FillStateTexels(clouds::CloudInterface* cloud, unsigned first, unsigned count) {
    Vector3 minimum = m_BoxMinimum, maximum = m_BoxMaximum;
    TextureGenerator::WidenByOneLayer(minimum, maximum, m_GridHeight);
    TextureGenerator::PartialCloudTextureFill(cloud, m_GridWidth, m_GridLength, m_GridHeight + 2, minimum, maximum,
                                              first, count, m_Buffer.data());
}

// Uploads the whole z-layers that texels first … first + count − 1 touch.
void OgreCloudObject::UploadStateTexels(unsigned index, unsigned first, unsigned count) {
    const Ogre::TexturePtr& texture = m_StateTextures[index];
    const unsigned layer = m_GridWidth * m_GridLength;
    if (!texture || count == 0 || layer == 0)
        return;
    const unsigned front = first / layer;
    const unsigned back = std::min((first + count - 1) / layer + 1, m_GridHeight + 2);
    const Ogre::Box box(0, 0, front, m_GridWidth, m_GridLength, back);
    const Ogre::HardwarePixelBufferSharedPtr& buffer = texture->getBuffer();
    const Ogre::PixelBox& locked = buffer->lock(box, Ogre::HardwareBuffer::HBL_DISCARD);
    Ogre::PixelUtil::bulkPixelConversion(Ogre::PixelBox(box, Ogre::PF_A4R4G4B4, m_Buffer.data()), locked);
    buffer->unlock();
}

// One frame's share of building the state after next, v being the fraction of the step elapsed:
// the first quarter runs the automaton, the second relights, the second half uploads.
OgreCloudObject::StepResult OgreCloudObject::IncrementalStep(clouds::CloudInterface* cloud, float v) {
    if (v <= 0.0f)
        return StepResult::Idle;
    if (cloud->MarchPartial(4.0f * v))
        return StepResult::Busy;
    if (cloud->ReLightPartial(4.0f * (v - 0.25f))) {
        m_FillCount = 0;
        return StepResult::Busy;
    }
    const unsigned total = StateTexelCount();
    if (m_FillCount >= total)
        return StepResult::Done;
    const float target = float(total) * 2.0f * (v - 0.5f);
    const float wanted = std::clamp(target - float(m_FillCount), 0.0f, float(total - m_FillCount));
    const unsigned amount = static_cast<unsigned>(wanted);
    if (amount > 0) {
        SetVolumeTexelLayout();
        FillStateTexels(cloud, m_FillCount, amount);
        UploadStateTexels((m_StateIndex + 2) % 3, m_FillCount, amount);
        m_FillCount += amount;
    }
    return StepResult::Busy;
}

void OgreCloudObject::RelightForHour(clouds::CloudInterface* cloud, sky::SkyInterface* sky, float hour) {
    sky->SetHourOfTheDay(hour);
    const sky::float4 toSun = sky->GetDirectionToSun();
    cloud->ReLight(Vector3(toSun.x, toSun.y, toSun.z));
}

void OgreCloudObject::AdvanceTime(clouds::CloudInterface* cloud, sky::SkyInterface* sky, float stepHours, bool force) {
    Attempt(AnimationPart, "its animation", [&] {
        float hour = sky->GetHourOfTheDay();
        if (m_PreviousHour >= 0.0f)
            m_Drift += m_Wind * ((hour - m_PreviousHour) * 3600.0f);
        m_PreviousHour = hour;

        ComputeCloudBox(cloud);
        const unsigned w = m_GridWidth, l = m_GridLength, h = m_GridHeight + 2;
        const Ogre::TexturePtr& current = m_StateTextures[0];
        bool fullRestart = false;
        if (force || !current || current->getWidth() != w || current->getHeight() != l || current->getDepth() != h) {
            MakeTextures(cloud, nullptr, nullptr);
            UpdateLightResponse(cloud);
            fullRestart = true;
        }
        if (m_Buffer.size() != std::size_t{w} * l * h * 4) {
            m_Buffer.assign(std::size_t{w} * l * h * 4, 0);
            m_FillCount = 0;
        }
        // Without a step there is nothing to blend towards.
        if (!(stepHours > 0.0f))
            return;

        m_Blend = (hour - m_StateStartHour) / stepHours;
        if (m_Blend < 0.0f) {
            m_StateStartHour -= 24.0f;
            m_Blend = (hour - m_StateStartHour) / stepHours;
        }
        if (!(m_Blend > 1.0f || fullRestart)) {
            IncrementalStep(cloud, m_Blend);
            return;
        }

        // The clock passed midnight: both times go back a day, the sky's clock with them, so that
        // the next frame compares like with like.
        const float skyHour = sky->GetHourOfTheDay();
        while (hour > 24.0f) {
            hour -= 24.0f;
            m_StateStartHour -= 24.0f;
        }
        m_Blend = (hour - m_StateStartHour) / stepHours;
        // One step ends: the state under construction is finished. More than one step at once
        // (a jump in time) starts afresh.
        unsigned advances = 0;
        while (m_Blend > 1.0f) {
            m_StateStartHour += stepHours;
            m_Blend = (hour - m_StateStartHour) / stepHours;
            ++advances;
        }
        if (advances > 1)
            fullRestart = true;

        if (fullRestart) {
            SetRealtimeStateUnits(true);
            RelightForHour(cloud, sky, m_StateStartHour);
            FillStateTexture(cloud, (m_StateIndex + 1) % 3);
            sky->SetHourOfTheDay(m_StateStartHour + stepHours);
            cloud->DoActionMarchOneStep();
            RelightForHour(cloud, sky, m_StateStartHour + stepHours);
            FillStateTexture(cloud, (m_StateIndex + 2) % 3);
        } else {
            while (IncrementalStep(cloud, 1.0f) != StepResult::Done) {
            }
        }
        m_StateIndex = (m_StateIndex + 1) % 3;
        m_FillCount = 0;
        // The automaton runs towards the state after next, lit by that time's sun.
        sky->SetHourOfTheDay(m_StateStartHour + 2.0f * stepHours);
        const sky::float4 toSun = sky->GetDirectionToSun();
        cloud->SetLightDirection(Vector3(toSun.x, toSun.y, toSun.z));
        cloud->SetRecalculate(true);
        sky->SetHourOfTheDay(hour);
        if (hour != skyHour)
            m_PreviousHour = hour;
        SetRealtimeStateUnits(true);
    });
}

// What could not be made stays as far as it got (the textures as they were, the geometry and the
// animation as far as they went); the next rebuild or frame tries again.
void OgreCloudObject::Attempt(Part part, const char* what, const std::function<void()>& work) {
    try {
        work();
        m_Failures[part].clear();
    } catch (...) {
        const std::string reason = std::string(what) + ": " + base::CurrentExceptionReason();
        if (m_Failures[part] == reason)
            return; // said once, not at every frame
        m_Failures[part] = reason;
        const std::string message = "The cloud " + getName() + " could not make " + reason;
        if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
            log->logError(message);
        std::cerr << message << std::endl;
    }
}

std::string OgreCloudObject::GetFailure() const {
    for (const std::string& failure : m_Failures)
        if (!failure.empty())
            return failure;
    return {};
}

} // namespace velk::visual::ogreimplementation
