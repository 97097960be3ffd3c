#pragma once

#include "sky/SkyInterface.h"
#include "sky/float4.h"
#include "visual/representation/CubeFaces.h"

#include <OgreTexture.h>
#include <OgreVector.h>

namespace Ogre {
class SceneManager;
}

// The parts of sky rendering that need no view node: filling the shared sky textures from the
// sky model, handing the sky's parameters to every shader through the scene manager's fog and
// light settings, and switching the sky domes and the generated sky box. Every function does
// nothing for a null sky, texture or scene manager.
namespace velk::visual::ogreimplementation::SkyRendering {

// The sky domes and sky box the view switches between.
extern const char* const FastSkyDome;      // "Velk/FastSkyDome"
extern const char* const SuperFastSkyDome; // "Velk/SuperFastSkyDome"
extern const char* const GeneratedSkyBox;  // "SkyBox/Generated"
extern const char* const SpaceSkyBox;      // "Examples/SpaceSkyBox"

// "skylight": 16 texels A8R8G8B8 of the sky's elevation gradient; average receives the
// cos-weighted mean sky colour (the view's average sky colour). altitude in km.
void FillSkylight(const Ogre::TexturePtr& texture, sky::SkyInterface* sky, float exposure, float desaturation,
                  int smoothingPasses, float altitude, sky::float4& average);
// "secondary_light": 64 texels A8R8G8B8 of the ozone profile.
void FillSecondaryLight(const Ogre::TexturePtr& texture, sky::SkyInterface* sky);
// "skylookup": 128 × 128 float RGBA optical-depth table.
void FillSkyLookup(const Ogre::TexturePtr& texture, sky::SkyInterface* sky);
// "fastSkyTexture", whole: 128 × 128 half RGBA in-scatter from startDistance (km) on, with the
// sky's Steps doubled for the fill when doubleSteps (restored afterwards).
void FillFastSky(const Ogre::TexturePtr& texture, sky::SkyInterface* sky, float exposure, float altitude,
                 bool doubleSteps, float startDistance);
// "groundLight": 128 half RGBA texels of the ground's light by elevation (zero while the ground is
// off), as the domes add it to the sky.
void FillGroundLight(const Ogre::TexturePtr& texture, sky::SkyInterface* sky, float exposure, float altitude);
// Partial refreshes that spread a fill over frames; the altitude is taken as at least 0, the start
// distance as 0, and only the texels refreshed are locked. position is the caller's refresh position:
// "superFastSkyTexture" fills up to 64 texels from position and advances it, and a position that
// has reached 64 goes back to 0 without a fill (so a full refresh takes two calls); "fastSkyTexture"
// fills one row of 128 texels per call and wraps after 16384.
void RefreshSuperFastSky(const Ogre::TexturePtr& texture, sky::SkyInterface* sky, float exposure, float altitude,
                         unsigned& position);
void RefreshFastSkyRow(const Ogre::TexturePtr& texture, sky::SkyInterface* sky, float exposure, float altitude,
                       unsigned& position);

// The shader carriers: fog colour and range, and "Light0" … "Light4" of the scene manager (which
// must exist), with the lights' sort distances forced to 0 … 4. A missing "Light0" is skipped; a
// missing "Light1" … "Light4" (the skybox scene starts with "Light0" alone) is made as the view
// makes them, a spotlight, so that the dome and the clouds of a cube-map render read the same sky.
// Each carrier spotlight's cone is opened all round: OGRE hands a spotlight only to the objects
// inside its cone, and the carriers must reach every object. A light takes its place and direction
// from its scene node (one is made for a light without one); directions come out unit length, so
// "Light1" carries the direction of R + M.
void SetShaderCarriers(Ogre::SceneManager* sceneManager, sky::SkyInterface* sky, const Ogre::Vector3& cameraPosition,
                       const Ogre::Vector3& cameraDirection, const sky::float4& averageSkyColour,
                       float sunlightMultiplier);

// Replaces pass 0's fragment program of the material by a fresh compile of the same source named
// with one more "_", in the same language, with the preprocessor definitions OGRE and
// USE_AERIAL_PERSPECTIVE and the old program's default parameters; the old program is removed.
// A missing material or program, or a new program that does not compile, leaves it unchanged.
void RecompileFragmentProgram(const Ogre::String& materialName);

// The live dome: switches "SkyBox/Generated" and the other dome off and the chosen dome on
// (curvature 0.001, tiling 10, distance 40000, drawn first, 90° about x, 16 × 16 segments).
// OGRE's dome has no bottom: with ground, a sky plane of the dome's material below the camera
// closes it, so that every direction shows the sky (the ground) below the horizon.
void ShowDome(Ogre::SceneManager* sceneManager, bool superFast, bool ground);
// The plane below the dome on (with the material of the chosen dome) or off.
void ShowGroundPlane(Ogre::SceneManager* sceneManager, bool superFast, bool ground);
// Both domes off (curvature 10, tiling 8, distance 4000, identity, 16 × 16 segments), and the
// plane below them.
void HideDomes(Ogre::SceneManager* sceneManager);
// A sky box of the material at distance 5000, drawn first, identity orientation; or off.
void ShowSkyBox(Ogre::SceneManager* sceneManager, const Ogre::String& material);
void HideSkyBox(Ogre::SceneManager* sceneManager, const Ogre::String& material);

// The six cube faces in the order used everywhere, and the file of one face:
// stashPath + face + (".hdr" with hdr, else ".tga"). stashPath is a path under the data directory.
using representation::CubeFaceNames;
Ogre::String CubeFaceFile(const Ogre::String& stashPath, int face, bool hdr);
// Assigns the six face files (by their file names) as the cube map of "SkyBox/Generated" and reads
// them anew. OGRE finds them by name in the resource group "General": their folder (the data
// directory's textures folder) is indexed there anew when OGRE does not know the files yet. While
// any of the six files is missing, and on errors, the sky box keeps its previous faces.
void RestoreStashedSkyCube(const Ogre::String& stashPath, bool hdr);

} // namespace velk::visual::ogreimplementation::SkyRendering
