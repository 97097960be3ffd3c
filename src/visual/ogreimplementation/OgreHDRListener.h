#pragma once

#include <OgreCompositorInstance.h>
#include <OgreVector.h>

#include <array>

namespace velk::visual::ogreimplementation {

// Feeds the "HDR" compositor: the 15 bloom taps of its two blur passes (700 vertical, 701
// horizontal; tap 0 the centre, taps 1–7 one way, 8–14 the other, in texels of "rt_bloom0") and
// the exposure of its passes 88, 600, 800 and 994. The weights follow a normal distribution of
// deviation 3 texels, the side taps raised by a quarter so that the bloom spreads a little wider
// than a plain Gaussian.
class OgreHDRListener : public Ogre::CompositorInstance::Listener {
public:
    static constexpr int TapCount = 15;

    OgreHDRListener() = default;
    // Leaves the instance it was attached to.
    ~OgreHDRListener() override;
    OgreHDRListener(const OgreHDRListener&) = delete;
    OgreHDRListener& operator=(const OgreHDRListener&) = delete;

    // Listens to the instance until destroyed; the instance must outlive the listener.
    void Attach(Ogre::CompositorInstance* instance);

    void notifyMaterialSetup(Ogre::uint32 passId, Ogre::MaterialPtr& material) override;
    void notifyMaterialRender(Ogre::uint32 passId, Ogre::MaterialPtr& material) override;

    // Reads the width of "rt_bloom0" from the instance's technique and lays out taps and weights.
    void InitBloomTaps(Ogre::CompositorInstance* instance);
    void SetViewportSize(int width, int height) {
        m_ViewportWidth = width;
        m_ViewportHeight = height;
    }
    void SetExposure(float exposure) { m_Exposure = exposure; }
    // The weight of the next frame in the running mean the view shows: 1 shows the frame alone
    // (the default), 1 / k makes it the k-th frame of the mean, 0 keeps the mean as it is.
    void SetAccumulationWeight(float weight) { m_AccumulationWeight = weight; }
    float GetAccumulationWeight() const { return m_AccumulationWeight; }

    int GetViewportWidth() const { return m_ViewportWidth; }
    int GetViewportHeight() const { return m_ViewportHeight; }
    int GetBloomTexelSize() const { return m_BloomTexelSize; }
    float GetExposure() const { return m_Exposure; }
    const std::array<Ogre::Vector4, TapCount>& GetSampleWeights() const { return m_SampleWeights; }
    const std::array<Ogre::Vector4, TapCount>& GetHorizontalOffsets() const { return m_HorizontalOffsets; }
    const std::array<Ogre::Vector4, TapCount>& GetVerticalOffsets() const { return m_VerticalOffsets; }

private:
    Ogre::CompositorInstance* m_Instance = nullptr;
    float m_AccumulationWeight = 1.0f;
    int m_ViewportWidth = 0;
    int m_ViewportHeight = 0;
    int m_BloomTexelSize = 0;
    std::array<Ogre::Vector4, TapCount> m_SampleWeights{};
    std::array<Ogre::Vector4, TapCount> m_HorizontalOffsets{};
    std::array<Ogre::Vector4, TapCount> m_VerticalOffsets{};
    // Until the first sky update or screenshot hands over the shader options' sunlight multiplier,
    // the picture is shown as rendered.
    float m_Exposure = 1.0f;
};

} // namespace velk::visual::ogreimplementation
