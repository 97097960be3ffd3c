// High dynamic range display of a window view: the "HDR" compositor on the window's viewport with
// its listener (bloom taps, exposure), added once however often HDR is applied, drawing a
// tone-mapped sky without engine errors, before and after the window is resized.
#include "../base/TemporaryDirectory.h"
#include "ViewFixtures.h"

#include "base/SmartPtr.h"
#include "clouds/CellularCloudNode.h"
#include "graph/camera/Camera.h"
#include "sky/SkyNode.h"
#include "visual/ogreimplementation/OgreHDRListener.h"
#include "visual/ogreimplementation/OgreView.h"
#include "visual/ogreimplementation/OgreViewNode.h"
#include "visual/ogreimplementation/OgreViewNodeTestAccess.h"
#include "visual/representation/ShaderOptions.h"

#include <OgreCompositionTechnique.h>
#include <OgreCompositor.h>
#include <OgreCompositorChain.h>
#include <OgreCompositorInstance.h>
#include <OgreCompositorManager.h>
#include <OgreGpuProgram.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRenderWindow.h>
#include <OgreTechnique.h>
#include <OgreViewport.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

namespace velk::visual::test {
namespace {

using base::SmartPtr;
using ogreimplementation::OgreHDRListener;
using View = ogreimplementation::OgreViewNode;
using Access = ogreimplementation::OgreViewNodeTestAccess;

class OgreHDR : public FreshDirectoryTest {};

struct Scene : WindowScene {
    Ogre::Viewport* Viewport() const { return Window()->getViewport(0); }
    // A few frames, each drawn: the sky settles, then the last one shows the current settings.
    Picture Draw(int frames = 4) const {
        for (int frame = 0; frame < frames; ++frame) {
            view->Redraw();
            view->TimeStep(FrameSeconds);
        }
        return ReadWindow(Window());
    }
    int HDRInstances() const {
        int count = 0;
        for (Ogre::CompositorInstance* instance :
             Ogre::CompositorManager::getSingleton().getCompositorChain(Viewport())->getCompositorInstances())
            count += instance->getCompositor()->getName() == "HDR" ? 1 : 0;
        return count;
    }
};

double MeanBrightness(const Picture& picture) {
    double sum = 0.0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            sum += picture.At(x, y)[0] + picture.At(x, y)[1] + picture.At(x, y)[2];
    return sum / (3.0 * picture.width * picture.height);
}

// Pixels whose three channels are all at least 250: the flat white of a clipped sky.
int WhitePixels(const Picture& picture) {
    int white = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* pixel = picture.At(x, y);
            white += pixel[0] >= 250 && pixel[1] >= 250 && pixel[2] >= 250 ? 1 : 0;
        }
    return white;
}

// g(x) = exp(-x² / 18) / (3 √(2π)): the normal distribution of deviation 3 texels.
double Gauss(int x) { return std::exp(-x * x / 18.0) / (3.0 * std::sqrt(2.0 * std::numbers::pi)); }

TEST_F(OgreHDR, TheBloomTapsSpreadByTexelsOfTheBloomTargetWithTheDesignedWeights) {
    Scene scene;
    ASSERT_TRUE(scene.view->HasView());
    const OgreHDRListener* listener = Access::HDRListener(*scene.view);
    ASSERT_NE(listener, nullptr);
    Ogre::CompositorInstance* instance = Access::HDRCompositor(*scene.view);
    ASSERT_NE(instance, nullptr);
    const int width = static_cast<int>(instance->getTechnique()->getTextureDefinition("rt_bloom0")->width);
    ASSERT_GT(width, 0);
    EXPECT_EQ(listener->GetBloomTexelSize(), width);
    const float texel = 1.0f / static_cast<float>(width);

    struct Tap {
        int index;
        double weight;
        int step; // texels, signed
    };
    const Tap taps[] = {{0, Gauss(0), 0},         {1, 1.25 * Gauss(1), 1},  {3, 1.25 * Gauss(3), 3},
                        {7, 1.25 * Gauss(7), 7},  {8, 1.25 * Gauss(1), -1}, {10, 1.25 * Gauss(3), -3},
                        {14, 1.25 * Gauss(7), -7}};
    for (const Tap& tap : taps) {
        SCOPED_TRACE("tap " + std::to_string(tap.index));
        const Ogre::Vector4& weight = listener->GetSampleWeights()[tap.index];
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(weight[channel], tap.weight, 1e-6);
        EXPECT_EQ(weight.w, 1.0f);
        const Ogre::Vector4& horizontal = listener->GetHorizontalOffsets()[tap.index];
        const Ogre::Vector4& vertical = listener->GetVerticalOffsets()[tap.index];
        EXPECT_FLOAT_EQ(horizontal.x, static_cast<float>(tap.step) * texel);
        EXPECT_EQ(horizontal.y, 0.0f);
        EXPECT_EQ(vertical.x, 0.0f);
        EXPECT_FLOAT_EQ(vertical.y, static_cast<float>(tap.step) * texel);
    }
    EXPECT_EQ(listener->GetSampleWeights()[1], listener->GetSampleWeights()[8]);
}

// The hook runs at the start, on every setter and twice for each stored view read: the compositor
// and the listener come once; the setting only enables or disables the compositor.
TEST_F(OgreHDR, ApplyingHDRAgainAddsNoSecondCompositorOrListenerAndFollowsTheSetting) {
    Scene scene;
    ASSERT_TRUE(scene.view->HasView());
    const OgreHDRListener* listener = Access::HDRListener(*scene.view);
    ASSERT_NE(listener, nullptr);
    ASSERT_EQ(scene.HDRInstances(), 1);
    EXPECT_TRUE(Access::HDRCompositor(*scene.view)->getEnabled());

    scene.view->ChangedHDR();
    scene.view->ChangedHDR();
    EXPECT_EQ(scene.HDRInstances(), 1);
    EXPECT_EQ(Access::HDRListener(*scene.view), listener);
    EXPECT_EQ(listener->GetViewportWidth(), scene.Viewport()->getActualWidth());
    EXPECT_EQ(listener->GetViewportHeight(), scene.Viewport()->getActualHeight());

    scene.view->SetHDR(false);
    EXPECT_FALSE(Access::HDRCompositor(*scene.view)->getEnabled());
    scene.view->SetHDR(true);
    EXPECT_TRUE(Access::HDRCompositor(*scene.view)->getEnabled());
    EXPECT_EQ(scene.HDRInstances(), 1);
    EXPECT_EQ(Access::HDRListener(*scene.view), listener);

    SmartPtr<View> unstarted(new View);
    unstarted->ChangedHDR();
    EXPECT_EQ(Access::HDRListener(*unstarted), nullptr) << "no window, no compositor";
}

// The sky update hands the shader options' sunlight multiplier to the listener, and the tone map
// shows it: more exposure, a brighter picture. At the default exposure the bright horizon that a
// plain view clips to a flat white band keeps its colour.
TEST_F(OgreHDR, TheSkyIsToneMappedByTheSunlightMultiplierWithoutEngineErrors) {
    Scene scene;
    ASSERT_TRUE(scene.view->HasView());
    LogErrors log;
    for (const char* name : {"Velk/HDR/Downsample", "Velk/HDR/BrightPass", "Velk/HDR/BloomBlurVertical",
                             "Velk/HDR/BloomBlurHorizontal", "Velk/HDR/ToneMap"})
        EXPECT_EQ(MaterialProblems(name), "") << name;

    const float multiplier = scene.options->GetSunlightMultiplier();
    const Picture toneMapped = scene.Draw();
    EXPECT_FLOAT_EQ(Access::HDRListener(*scene.view)->GetExposure(), multiplier);
    EXPECT_GT(toneMapped.Brightest(0, 0, TestWidth, TestHeight / 2), 100) << "the sky is drawn";

    scene.options->SetSunlightMultiplier(2.0f * multiplier);
    const Picture brighter = scene.Draw();
    EXPECT_FLOAT_EQ(Access::HDRListener(*scene.view)->GetExposure(), 2.0f * multiplier);
    EXPECT_GT(MeanBrightness(brighter), MeanBrightness(toneMapped) + 10.0);

    scene.options->SetSunlightMultiplier(multiplier);
    scene.view->SetHDR(false);
    const Picture plain = scene.Draw();
    EXPECT_LT(WhitePixels(toneMapped), TestWidth * TestHeight / 100);
    EXPECT_GT(WhitePixels(plain), TestWidth * TestHeight / 20) << "the plain view clips the horizon";
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
}

// A resized window: the compositor's scene target follows the window, the listener learns the new
// size, and the picture is still the tone-mapped sky.
TEST_F(OgreHDR, AResizedWindowKeepsTheCompositorWorking) {
    Scene scene;
    ASSERT_TRUE(scene.view->HasView());
    LogErrors log;
    const double before = MeanBrightness(scene.Draw());
    const int width = TestWidth + 80;
    const int height = TestHeight + 40;
    scene.view->Resize(width, height);
    const Picture resized = scene.Draw();
    EXPECT_EQ(Access::HDRListener(*scene.view)->GetViewportWidth(), width);
    EXPECT_EQ(Access::HDRListener(*scene.view)->GetViewportHeight(), height);
    EXPECT_EQ(resized.width, width);
    EXPECT_EQ(resized.height, height);
    EXPECT_TRUE(Access::HDRCompositor(*scene.view)->getEnabled());
    EXPECT_EQ(scene.HDRInstances(), 1);
    EXPECT_NEAR(MeanBrightness(resized), before, 0.25 * before) << "the same sky, tone-mapped alike";
    EXPECT_GT(resized.Brightest(0, 0, width, height / 2), 100);
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
}

} // namespace
} // namespace velk::visual::test
