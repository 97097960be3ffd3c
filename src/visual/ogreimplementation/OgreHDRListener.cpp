#include "visual/ogreimplementation/OgreHDRListener.h"

#include <OgreCompositionTechnique.h>
#include <OgreGpuProgramParams.h>
#include <OgreMaterial.h>
#include <OgreMath.h>
#include <OgrePass.h>
#include <OgreTechnique.h>

namespace velk::visual::ogreimplementation {

namespace {

constexpr Ogre::uint32 VerticalBlurPass = 700;
constexpr Ogre::uint32 HorizontalBlurPass = 701;
constexpr Ogre::uint32 AccumulationPass = 850;
constexpr Ogre::uint32 ExposurePasses[] = {88, 600, 800, 994};
constexpr int SideTaps = 7;
constexpr float BloomDeviation = 3.0f; // texels
constexpr float SideTapBoost = 1.25f;

void SetTaps(Ogre::Pass* pass, const std::array<Ogre::Vector4, OgreHDRListener::TapCount>& offsets,
             const std::array<Ogre::Vector4, OgreHDRListener::TapCount>& weights) {
    if (!pass || !pass->hasFragmentProgram())
        return;
    const Ogre::GpuProgramParametersSharedPtr params = pass->getFragmentProgramParameters();
    params->setNamedConstant("sampleOffsets", offsets[0].ptr(), OgreHDRListener::TapCount, 4);
    params->setNamedConstant("sampleWeights", weights[0].ptr(), OgreHDRListener::TapCount, 4);
}

} // namespace

OgreHDRListener::~OgreHDRListener() {
    if (m_Instance)
        m_Instance->removeListener(this);
}

void OgreHDRListener::Attach(Ogre::CompositorInstance* instance) {
    if (m_Instance)
        m_Instance->removeListener(this);
    m_Instance = instance;
    if (m_Instance)
        m_Instance->addListener(this);
}

void OgreHDRListener::InitBloomTaps(Ogre::CompositorInstance* instance) {
    const Ogre::CompositionTechnique::TextureDefinition* bloom =
        instance ? instance->getTechnique()->getTextureDefinition("rt_bloom0") : nullptr;
    // A bloom target sized relative to the window has no width of its own; without one the taps
    // stay at the centre rather than spreading by an infinite step.
    m_BloomTexelSize = bloom ? static_cast<int>(bloom->width) : 0;
    const float texel = m_BloomTexelSize > 0 ? 1.0f / static_cast<float>(m_BloomTexelSize) : 0.0f;

    const float centre = Ogre::Math::gaussianDistribution(0.0f, 0.0f, BloomDeviation);
    m_SampleWeights[0] = Ogre::Vector4(centre, centre, centre, 1.0f);
    m_HorizontalOffsets[0] = Ogre::Vector4::ZERO;
    m_VerticalOffsets[0] = Ogre::Vector4::ZERO;
    for (int i = 1; i <= SideTaps; ++i) {
        const float weight =
            SideTapBoost * Ogre::Math::gaussianDistribution(static_cast<float>(i), 0.0f, BloomDeviation);
        const float step = static_cast<float>(i) * texel;
        m_SampleWeights[i] = m_SampleWeights[SideTaps + i] = Ogre::Vector4(weight, weight, weight, 1.0f);
        m_HorizontalOffsets[i] = Ogre::Vector4(step, 0.0f, 0.0f, 0.0f);
        m_HorizontalOffsets[SideTaps + i] = Ogre::Vector4(-step, 0.0f, 0.0f, 0.0f);
        m_VerticalOffsets[i] = Ogre::Vector4(0.0f, step, 0.0f, 0.0f);
        m_VerticalOffsets[SideTaps + i] = Ogre::Vector4(0.0f, -step, 0.0f, 0.0f);
    }
}

// Each render-quad pass of an instance gets a material of its own, set up once: the taps go in then.
void OgreHDRListener::notifyMaterialSetup(Ogre::uint32 passId, Ogre::MaterialPtr& material) {
    if (passId != VerticalBlurPass && passId != HorizontalBlurPass)
        return;
    material->load();
    if (passId == VerticalBlurPass)
        SetTaps(material->getTechnique(0)->getPass(0), m_VerticalOffsets, m_SampleWeights);
    else if (Ogre::Technique* technique = material->getBestTechnique())
        SetTaps(technique->getPass(0), m_HorizontalOffsets, m_SampleWeights);
}

// The exposure can change between frames, so it is handed over before each render. A pass whose
// program has no use for it (the compiler drops unread uniforms) is left alone.
void OgreHDRListener::notifyMaterialRender(Ogre::uint32 passId, Ogre::MaterialPtr& material) {
    bool exposurePass = false;
    for (Ogre::uint32 id : ExposurePasses)
        exposurePass = exposurePass || id == passId;
    if (!exposurePass && passId != AccumulationPass)
        return;
    material->load();
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    if (!pass || !pass->hasFragmentProgram())
        return;
    const Ogre::GpuProgramParametersSharedPtr params = pass->getFragmentProgramParameters();
    const char* name = exposurePass ? "exposure" : "weight";
    if (params->_findNamedConstantDefinition(name))
        params->setNamedConstant(name, exposurePass ? m_Exposure : m_AccumulationWeight);
}

} // namespace velk::visual::ogreimplementation
