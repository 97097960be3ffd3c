#include "visual/ogreimplementation/OgreSkyRendering.h"

#include "sky/TextureGenerator.h"

#include <OgreException.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreHighLevelGpuProgram.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreLight.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreMath.h>
#include <OgrePass.h>
#include <OgrePixelFormat.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace velk::visual::ogreimplementation::SkyRendering {

const char* const FastSkyDome = "Velk/FastSkyDome";
const char* const SuperFastSkyDome = "Velk/SuperFastSkyDome";
const char* const GeneratedSkyBox = "SkyBox/Generated";
const char* const SpaceSkyBox = "Examples/SpaceSkyBox";

namespace {

using sky::TextureGenerator::BGRA;
using sky::TextureGenerator::RGBA;

// Texel sizes of the three encodings the generators write.
constexpr std::size_t ByteTexel = 4;
constexpr std::size_t HalfTexel = 8;
constexpr std::size_t FloatTexel = 16;

// The sky-light gradient and the ozone profile are 1D strips of 8-bit texels, blue first in memory
// (A8R8G8B8 on a little-endian machine), whatever the texture was created with.
constexpr unsigned SkylightTexels = 16;
constexpr unsigned SecondaryLightTexels = 64;
constexpr Ogre::PixelFormat StripFormat = Ogre::PF_A8R8G8B8;

// The optical-depth table spans altitudes 0 … 64 km.
constexpr float SkyLookupMaximumAltitude = 64.0f;

// Distance (m) in front of the camera of the carrier lights "Light1" … "Light4", one step apart,
// so that the distance sort puts them in this order for everything near the camera.
constexpr float CarrierLightSpacing = 10000.0f;

// The live dome and the switched-off dome.
constexpr float DomeCurvature = 0.001f;
constexpr float DomeTiling = 10.0f;
constexpr float DomeDistance = 40000.0f;
constexpr float OffDomeCurvature = 10.0f;
constexpr float OffDomeTiling = 8.0f;
constexpr float OffDomeDistance = 4000.0f;
constexpr int DomeSegments = 16;
constexpr int KeepAllSegments = -1;
constexpr float SkyBoxDistance = 5000.0f;
// The plane that closes the dome below the camera: its depth under the camera, and its scale (OGRE
// makes a sky plane 100 × scale wide): four times as wide as it is deep.
constexpr float GroundPlaneDepth = 10000.0f;
constexpr float GroundPlaneScale = 4.0f * GroundPlaneDepth / 100.0f;

// The definitions every recompiled sky program is built with.
const char* const SkyProgramDefines = "OGRE,USE_AERIAL_PERSPECTIVE";
const char* const SkyProgramEntryPoint = "PS_Main";

bool MaterialExists(const Ogre::String& name) {
    return static_cast<bool>(Ogre::MaterialManager::getSingleton().getByName(name));
}

// Gives a 1D texture the width and pixel format that its generator writes. Only the storage is
// remade: a reload through the resource's loader would tell the views that their textures were
// lost and so make them refill everything.
void Reshape1D(const Ogre::TexturePtr& texture, unsigned width, Ogre::PixelFormat format) {
    if (texture->getWidth() == width && texture->getFormat() == format)
        return;
    texture->freeInternalResources();
    texture->setWidth(width);
    texture->setHeight(1);
    texture->setFormat(format);
    texture->createInternalResources();
}

// Copies a box of texels from `source` into the texture. Texel (x, y) of the box is read at
// ((y − box.top) × sourceRowTexels + x − box.left) texels into source. Only the box is locked, with
// discard, so that the rest of the texture keeps its contents; rows are written at the lock's own
// row pitch. A texture whose texels have another size than the generator's is left alone.
void Upload(const Ogre::TexturePtr& texture, const Ogre::Box& box, const std::uint8_t* source,
            std::size_t sourceRowTexels, std::size_t bytesPerTexel) {
    const Ogre::HardwarePixelBufferSharedPtr& buffer = texture->getBuffer();
    if (!buffer || Ogre::PixelUtil::getNumElemBytes(texture->getFormat()) != bytesPerTexel)
        return;
    const Ogre::PixelBox& pixels = buffer->lock(box, Ogre::HardwareBuffer::HBL_DISCARD);
    std::uint8_t* target = pixels.getTopLeftFrontPixelPtr();
    const std::size_t rowBytes = box.getWidth() * bytesPerTexel;
    for (std::uint32_t row = 0; row < box.getHeight(); ++row)
        std::memcpy(target + row * pixels.rowPitch * bytesPerTexel, source + row * sourceRowTexels * bytesPerTexel,
                    rowBytes);
    buffer->unlock();
}

// The per-channel share part / (part + other), as M / (R + M) for Mie and R / (R + M) for Rayleigh
// scattering; 0 for a channel that does not scatter at all.
Ogre::Vector3 Share(const sky::float4& part, const sky::float4& other) {
    const auto share = [](float a, float b) { return a + b > 0.0f ? a / (a + b) : 0.0f; };
    return {share(part.x, other.x), share(part.y, other.y), share(part.z, other.z)};
}

Ogre::ColourValue Colour(const Ogre::Vector3& v) { return Ogre::ColourValue(v.x, v.y, v.z, 1.0f); }
Ogre::ColourValue Colour(const sky::float4& v, float scale = 1.0f) {
    return Ogre::ColourValue(v.x * scale, v.y * scale, v.z * scale, 1.0f);
}

// The carrier "Light1" … "Light4" of a scene, made as the view makes them in the main scene when a
// scene lacks it (the skybox scene starts with "Light0" alone, yet its dome and clouds read the
// same carriers).
Ogre::Light* CarrierLight(Ogre::SceneManager* sceneManager, int index) {
    const Ogre::String name = "Light" + std::to_string(index);
    if (sceneManager->hasLight(name))
        return sceneManager->getLight(name);
    if (index == 0)
        return nullptr;
    Ogre::Light* light = sceneManager->createLight(name);
    light->setType(Ogre::Light::LT_SPOTLIGHT);
    return light;
}

// A light takes its place and direction from its scene node; a light without one gets a child of
// the root node.
Ogre::SceneNode* NodeOf(Ogre::SceneManager* sceneManager, Ogre::Light* light) {
    Ogre::SceneNode* node = light->getParentSceneNode();
    if (!node) {
        node = sceneManager->getRootSceneNode()->createChildSceneNode();
        node->attachObject(light);
    }
    return node;
}

void Place(Ogre::SceneManager* sceneManager, Ogre::Light* light, const Ogre::Vector3& position) {
    Ogre::SceneNode* node = NodeOf(sceneManager, light);
    node->_setDerivedPosition(position);
    node->_update(false, false);
}

// The light learns of its node's new transform when the node is next updated; that happens at
// once here, so that whoever reads the light before the next frame (the lens flare) sees it.
void Aim(Ogre::SceneManager* sceneManager, Ogre::Light* light, const Ogre::Vector3& direction) {
    if (direction.isZeroLength())
        return;
    Ogre::SceneNode* node = NodeOf(sceneManager, light);
    node->setDirection(direction, Ogre::Node::TS_WORLD);
    node->_update(false, false);
}

// Switches the scene's dome off with the given material.
void SwitchDomeOff(Ogre::SceneManager* sceneManager, const Ogre::String& material) {
    sceneManager->setSkyDome(false, material, OffDomeCurvature, OffDomeTiling, OffDomeDistance, true,
                             Ogre::Quaternion::IDENTITY, DomeSegments, DomeSegments);
}

// A path's last part and the folder before it; either separator counts.
Ogre::String FileNamePart(const Ogre::String& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == Ogre::String::npos ? path : path.substr(slash + 1);
}
Ogre::String FolderPart(const Ogre::String& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == Ogre::String::npos ? Ogre::String(".") : path.substr(0, slash);
}

// OGRE finds a resource file through the index it made of each location when the location was
// added; a face file written since (a new stash name, an HDR stash) is unknown to it. The folder of
// the faces is indexed anew then: the location that is that folder, or else the folder as a new
// location of the group.
void IndexFaceFiles(const Ogre::String& folder, const std::vector<Ogre::String>& names) {
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    if (std::all_of(names.begin(), names.end(),
                    [&](const Ogre::String& name) { return groups.resourceExists(Ogre::RGN_DEFAULT, name); }))
        return;
    Ogre::String location = folder;
    std::error_code error;
    for (const Ogre::ResourceGroupManager::ResourceLocation& known : groups.getResourceLocationList(Ogre::RGN_DEFAULT))
        if (std::filesystem::equivalent(known.archive->getName(), folder, error)) {
            location = known.archive->getName();
            break;
        }
    if (groups.resourceLocationExists(location, Ogre::RGN_DEFAULT))
        groups.removeResourceLocation(location, Ogre::RGN_DEFAULT);
    groups.addResourceLocation(location, "FileSystem", Ogre::RGN_DEFAULT);
}

} // namespace

void FillSkylight(const Ogre::TexturePtr& texture, sky::SkyInterface* sky, float exposure, float desaturation,
                  int smoothingPasses, float altitude, sky::float4& average) {
    if (!texture || !sky)
        return;
    Reshape1D(texture, SkylightTexels, StripFormat);
    std::vector<std::uint8_t> texels(SkylightTexels * ByteTexel);
    if (!sky::TextureGenerator::Make1DSkyImage(sky, SkylightTexels, texels.data(), average, exposure, desaturation,
                                               smoothingPasses, BGRA, false, altitude))
        return;
    Upload(texture, Ogre::Box(0, 0, SkylightTexels, 1), texels.data(), SkylightTexels, ByteTexel);
}

void FillSecondaryLight(const Ogre::TexturePtr& texture, sky::SkyInterface* sky) {
    if (!texture || !sky)
        return;
    Reshape1D(texture, SecondaryLightTexels, StripFormat);
    std::vector<std::uint8_t> texels(SecondaryLightTexels * ByteTexel);
    if (!sky::TextureGenerator::Make1DOzoneImage(sky, SecondaryLightTexels, texels.data(), BGRA, false))
        return;
    Upload(texture, Ogre::Box(0, 0, SecondaryLightTexels, 1), texels.data(), SecondaryLightTexels, ByteTexel);
}

void FillSkyLookup(const Ogre::TexturePtr& texture, sky::SkyInterface* sky) {
    if (!texture || !sky)
        return;
    const unsigned columns = texture->getWidth(), rows = texture->getHeight();
    std::vector<std::uint8_t> texels(std::size_t(rows) * columns * FloatTexel);
    if (!sky::TextureGenerator::Make2DSkyLookupTexture(sky, int(rows), int(columns), texels.data(), RGBA, true, true,
                                                       SkyLookupMaximumAltitude, false))
        return;
    Upload(texture, Ogre::Box(0, 0, columns, rows), texels.data(), columns, FloatTexel);
}

void FillFastSky(const Ogre::TexturePtr& texture, sky::SkyInterface* sky, float exposure, float altitude,
                 bool doubleSteps, float startDistance) {
    if (!texture || !sky)
        return;
    const unsigned columns = texture->getWidth(), rows = texture->getHeight();
    std::vector<std::uint8_t> texels(std::size_t(rows) * columns * HalfTexel);
    const int steps = sky->GetSteps();
    if (doubleSteps)
        sky->SetSteps(steps * 2);
    sky::TextureGenerator::Make2DFastSky(sky, int(rows), int(columns), texels.data(), RGBA, exposure, altitude, 0, 0,
                                         true, int(HalfTexel), startDistance);
    if (doubleSteps)
        sky->SetSteps(steps);
    Upload(texture, Ogre::Box(0, 0, columns, rows), texels.data(), columns, HalfTexel);
}

void FillGroundLight(const Ogre::TexturePtr& texture, sky::SkyInterface* sky, float exposure, float altitude) {
    if (!texture || !sky)
        return;
    const unsigned texels = texture->getWidth();
    std::vector<std::uint8_t> scratch(std::size_t(texels) * HalfTexel);
    sky::TextureGenerator::Make1DGroundLight(sky, int(texels), scratch.data(), RGBA, exposure, altitude, true);
    Upload(texture, Ogre::Box(0, 0, texels, 1), scratch.data(), texels, HalfTexel);
}

// Both refreshes walk a texel position through the texture: a call below the end fills from there
// and advances, a call at the end only goes back to the start. The generators address the whole
// texture, so they write into a scratch image as large as the part up to the refreshed texels,
// and only those texels are uploaded.
void RefreshSuperFastSky(const Ogre::TexturePtr& texture, sky::SkyInterface* sky, float exposure, float altitude,
                         unsigned& position) {
    if (!texture || !sky)
        return;
    const unsigned texels = texture->getWidth();
    if (position >= texels) {
        position = 0;
        return;
    }
    const unsigned count = texels - position;
    std::vector<std::uint8_t> scratch(std::size_t(texels) * HalfTexel);
    sky::TextureGenerator::Make1DSuperFastSky(sky, int(texels), scratch.data(), RGBA, exposure,
                                              std::max(0.0f, altitude), int(position), int(count), true, int(HalfTexel),
                                              0.0f);
    Upload(texture, Ogre::Box(position, 0, position + count, 1), scratch.data() + position * HalfTexel, count,
           HalfTexel);
    position += count;
}

void RefreshFastSkyRow(const Ogre::TexturePtr& texture, sky::SkyInterface* sky, float exposure, float altitude,
                       unsigned& position) {
    if (!texture || !sky)
        return;
    const unsigned columns = texture->getWidth(), rows = texture->getHeight();
    if (position >= columns * rows) {
        position = 0;
        return;
    }
    // One row per call; a position inside a row fills to that row's end.
    const unsigned row = position / columns, column = position % columns, count = columns - column;
    std::vector<std::uint8_t> scratch((std::size_t(position) + count) * HalfTexel);
    sky::TextureGenerator::Make2DFastSky(sky, int(rows), int(columns), scratch.data(), RGBA, exposure,
                                         std::max(0.0f, altitude), int(position), int(count), true, int(HalfTexel),
                                         0.0f);
    Upload(texture, Ogre::Box(column, row, columns, row + 1), scratch.data() + std::size_t(position) * HalfTexel, count,
           HalfTexel);
    position += count;
}

void SetShaderCarriers(Ogre::SceneManager* sceneManager, sky::SkyInterface* sky, const Ogre::Vector3& cameraPosition,
                       const Ogre::Vector3& cameraDirection, const sky::float4& averageSkyColour,
                       float sunlightMultiplier) {
    if (!sceneManager || !sky)
        return;
    const sky::float4 mie = sky->GetMieCoefficients();
    const sky::float4 rayleigh = sky->GetRayleighCoefficients();
    const Ogre::Vector3 mieShare = Share(mie, rayleigh);
    const Ogre::Vector3 rayleighShare = Share(rayleigh, mie);
    const Ogre::Vector3 extinction(rayleigh.x + mie.x, rayleigh.y + mie.y, rayleigh.z + mie.z); // per km
    const float eccentricity = sky->GetMieEccentricity();

    // Fog: per metre extinction as the colour, the Mie share as density, start and end. The
    // fixed-function fog stays off; only the shaders read these.
    sceneManager->setFog(Ogre::FOG_NONE, Colour(extinction * 0.001f), mieShare.x, mieShare.y, mieShare.z);

    // The sunlight's direction of travel, from the sun towards the ground.
    const sky::float4 toSun = sky->GetDirectionToSun();
    const Ogre::Vector3 sunlight(-toSun.x, -toSun.y, -toSun.z);

    std::array<Ogre::Light*, 5> lights{};
    for (int index = 0; index < 5; ++index)
        lights[index] = CarrierLight(sceneManager, index);

    if (Ogre::Light* sun = lights[0]) {
        Place(sceneManager, sun, cameraPosition - sunlight);
        Aim(sceneManager, sun, sunlight);
    }
    for (int index = 1; index < 5; ++index) {
        Ogre::Light* light = lights[index];
        Place(sceneManager, light, cameraPosition + cameraDirection * (CarrierLightSpacing * float(index)));
        // OGRE gives a spotlight only to objects inside its cone; a cone open all round makes the
        // carriers reach every object, wherever it lies from the camera.
        if (light->getType() == Ogre::Light::LT_SPOTLIGHT)
            light->setSpotlightOuterAngle(Ogre::Radian(Ogre::Math::TWO_PI));
    }
    lights[1]->setDiffuseColour(Colour(mieShare));
    lights[1]->setSpecularColour(Colour(rayleighShare));
    Aim(sceneManager, lights[1], extinction);
    lights[1]->setPowerScale(eccentricity);

    lights[2]->setDiffuseColour(Colour(mieShare));
    lights[2]->setSpecularColour(Colour(rayleighShare));
    lights[2]->setPowerScale(eccentricity);

    lights[3]->setDiffuseColour(Colour(averageSkyColour));
    lights[3]->setSpecularColour(Colour(sky->GetOzone()));
    lights[3]->setPowerScale(eccentricity);

    lights[4]->setDiffuseColour(Colour(sky->GetLocalRadiance(cameraPosition.z / 1000.0f), sunlightMultiplier));
    lights[4]->setSpecularColour(Colour(sky->GetSunRadiance(), sunlightMultiplier));

    // OGRE sorts the lights of each object by this distance. It measures the distance anew for
    // every object it draws; the 10 km steps between the carriers keep the order there.
    for (int index = 0; index < 5; ++index)
        if (lights[index])
            lights[index]->tempSquareDist = Ogre::Real(index);
}

void RecompileFragmentProgram(const Ogre::String& materialName) {
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(materialName);
    if (!material || material->getNumTechniques() == 0)
        return;
    Ogre::Technique* technique = material->getTechnique(0);
    if (technique->getNumPasses() == 0)
        return;
    Ogre::Pass* pass = technique->getPass(0);
    if (!pass->hasFragmentProgram())
        return;
    const Ogre::GpuProgramPtr old = pass->getFragmentProgram();
    auto& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
    const Ogre::String name = old->getName() + "_";
    if (programs.resourceExists(name))
        return;

    // A program that cannot be made (a language without a compiler here, a source that does not
    // compile) leaves the old one in place rather than a dome drawn without one.
    Ogre::HighLevelGpuProgramPtr program;
    try {
        program = programs.createProgram(name, Ogre::RGN_DEFAULT, old->getLanguage(), Ogre::GPT_FRAGMENT_PROGRAM);
        program->setSourceFile(old->getSourceFile());
        program->setParameter("preprocessor_defines", SkyProgramDefines);
        // Languages with a named entry point start at PS_Main; GLSL always starts at main.
        for (const Ogre::ParameterDef& parameter : program->getParameters())
            if (parameter.name == "entry_point")
                program->setParameter("entry_point", SkyProgramEntryPoint);
        program->load();
    } catch (const Ogre::Exception& error) {
        Ogre::LogManager::getSingleton().logWarning("Sky program " + name + " not made: " + error.getDescription());
    }
    if (!program || program->hasCompileError() || !program->isSupported()) {
        if (program)
            programs.remove(program);
        return;
    }
    program->getDefaultParameters()->copyMatchingNamedConstantsFrom(*old->getDefaultParameters());
    pass->setFragmentProgram(name);
    old->getCreator()->remove(old);
}

void ShowGroundPlane(Ogre::SceneManager* sceneManager, bool superFast, bool ground) {
    if (!sceneManager)
        return;
    const Ogre::String chosen = superFast ? SuperFastSkyDome : FastSkyDome;
    // normal · p + d = 0: facing up, GroundPlaneDepth under the camera.
    Ogre::Plane below;
    below.normal = Ogre::Vector3::UNIT_Z;
    below.d = GroundPlaneDepth;
    if (ground && MaterialExists(chosen))
        // It covers the dome's open bottom (the directions within 45° of straight down) and more.
        sceneManager->setSkyPlane(true, below, chosen, GroundPlaneScale, 1, true);
    else if (sceneManager->isSkyPlaneEnabled())
        sceneManager->setSkyPlane(false, below, chosen);
}

void ShowDome(Ogre::SceneManager* sceneManager, bool superFast, bool ground) {
    if (!sceneManager)
        return;
    HideSkyBox(sceneManager, GeneratedSkyBox);
    const Ogre::String chosen = superFast ? SuperFastSkyDome : FastSkyDome;
    SwitchDomeOff(sceneManager, superFast ? FastSkyDome : SuperFastSkyDome);
    if (!MaterialExists(chosen))
        return;
    // The dome's up axis is its y; turned 90° about x it points along the world's +z.
    sceneManager->setSkyDome(true, chosen, DomeCurvature, DomeTiling, DomeDistance, true,
                             Ogre::Quaternion(Ogre::Radian(Ogre::Math::HALF_PI), Ogre::Vector3::UNIT_X), DomeSegments,
                             DomeSegments, KeepAllSegments);
    ShowGroundPlane(sceneManager, superFast, ground);
}

void HideDomes(Ogre::SceneManager* sceneManager) {
    if (!sceneManager)
        return;
    SwitchDomeOff(sceneManager, FastSkyDome);
    SwitchDomeOff(sceneManager, SuperFastSkyDome);
    ShowGroundPlane(sceneManager, false, false);
}

void ShowSkyBox(Ogre::SceneManager* sceneManager, const Ogre::String& material) {
    if (!sceneManager || !MaterialExists(material))
        return;
    sceneManager->setSkyBox(true, material, SkyBoxDistance, true, Ogre::Quaternion::IDENTITY);
}

void HideSkyBox(Ogre::SceneManager* sceneManager, const Ogre::String& material) {
    if (!sceneManager)
        return;
    sceneManager->setSkyBox(false, material, SkyBoxDistance, true, Ogre::Quaternion::IDENTITY);
}

Ogre::String CubeFaceFile(const Ogre::String& stashPath, int face, bool hdr) {
    return stashPath + CubeFaceNames[face] + (hdr ? ".hdr" : ".tga");
}

// OGRE 1.12 keeps a cube map of six images as one texture (named after the six names), loaded
// from the six face files of the resource group. The faces written last are therefore picked up
// by naming the six files on the sky box's texture unit and reloading that texture from them; as
// long as one of the files is missing the sky box keeps the faces it has.
void RestoreStashedSkyCube(const Ogre::String& stashPath, bool hdr) {
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(GeneratedSkyBox);
    if (!material || material->getNumTechniques() == 0 || material->getTechnique(0)->getNumPasses() == 0)
        return;
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    if (pass->getNumTextureUnitStates() == 0)
        return;

    // The cube texture's layers are +X, -X, +Y, -Y, +Z, -Z; the sky box's program samples the
    // world direction (x, y, z) at (x, z, y): east, west, up, down, north, south.
    constexpr int CubeTextureFaces[6] = {3, 2, 1, 0, 4, 5}; // right, left, top, bottom, front, back
    std::vector<Ogre::String> names;
    for (int face : CubeTextureFaces) {
        const Ogre::String file = CubeFaceFile(stashPath, face, hdr);
        if (!std::ifstream(file, std::ios::binary).is_open())
            return;
        names.push_back(FileNamePart(file));
    }
    try {
        IndexFaceFiles(FolderPart(stashPath), names);
        Ogre::TextureUnitState* unit = pass->getTextureUnitState(0);
        unit->setLayerArrayNames(Ogre::TEX_TYPE_CUBE_MAP, names);
        // The same six names give the same texture, which still holds the faces read last time.
        if (const Ogre::TexturePtr& cube = unit->_getTexturePtr(); cube && cube->isLoaded())
            cube->reload();
    } catch (const Ogre::Exception& error) {
        // A face that does not load leaves the sky box as OGRE leaves it; the next stash retries.
        Ogre::LogManager::getSingleton().logWarning("Stashed sky cube not restored: " + error.getDescription());
    }
}

} // namespace velk::visual::ogreimplementation::SkyRendering
