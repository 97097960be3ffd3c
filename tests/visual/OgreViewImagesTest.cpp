// The images that leave the view: cube-map faces (names, order, size, format, joined edges, the
// sun's face the brightest, progress and cancel, every temporary setting put back), the stash and
// the cloudless sky of real-time cube-map mode, the sky gradient and screenshots. Every file is
// read back by ImageMagick; HDR values by OGRE's own codec.
#include "../base/TemporaryDirectory.h"
#include "ViewFixtures.h"

#include "base/SmartPtr.h"
#include "clouds/CellularCloudNode.h"
#include "graph/camera/Camera.h"
#include "graph/standardnodes/ShowProgressInterface.h"
#include "sky/SkyNode.h"
#include "sky/TextureGenerator.h"
#include "visual/ogreimplementation/OgreHDRListener.h"
#include "visual/ogreimplementation/OgreLensFlare.h"
#include "visual/ogreimplementation/OgreSkyRendering.h"
#include "visual/ogreimplementation/OgreView.h"
#include "visual/ogreimplementation/OgreViewNode.h"
#include "visual/ogreimplementation/OgreViewNodeTestAccess.h"
#include "visual/representation/ShaderOptions.h"

#include <OgreBillboardSet.h>
#include <OgreDataStream.h>
#include <OgreImage.h>
#include <OgreLight.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace velk::visual::test {
namespace {

using base::SmartPtr;
using View = ogreimplementation::OgreViewNode;
using Access = ogreimplementation::OgreViewNodeTestAccess;
namespace fs = std::filesystem;

constexpr int FaceSize = 64;
constexpr const char* FaceNames[6] = {"bottom", "top", "left", "right", "front", "back"};

std::string Run(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t count = 0;
        while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, count);
        pclose(pipe);
    }
    return output;
}

// "WIDTH HEIGHT FORMAT CHANNELS" as ImageMagick reads the file.
std::string Identify(const fs::path& file) {
    std::string line = Run("identify -format '%w %h %m %[channels]' '" + file.string() + "' 2>&1");
    while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    return line;
}

// RGB bytes, rows from the top, as ImageMagick reads the file.
std::vector<std::uint8_t> ReadRGB(const fs::path& file) {
    const std::string bytes = Run("convert '" + file.string() + "' -depth 8 rgb:- 2>/dev/null");
    return {bytes.begin(), bytes.end()};
}

// The RGB floats of an HDR file, rows from the top, read by OGRE's codec.
std::vector<float> ReadHDR(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    const std::string data = content.str();
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(const_cast<char*>(data.data()), data.size(), false, true));
    Ogre::Image image;
    image.load(stream, "hdr");
    std::vector<float> values;
    for (std::uint32_t y = 0; y < image.getHeight(); ++y)
        for (std::uint32_t x = 0; x < image.getWidth(); ++x) {
            const Ogre::ColourValue c = image.getColourAt(x, y, 0);
            values.insert(values.end(), {c.r, c.g, c.b});
        }
    return values;
}

// The largest component of an HDR file.
float LargestValue(const fs::path& file) {
    const std::vector<float> values = ReadHDR(file);
    return values.empty() ? 0.0f : *std::max_element(values.begin(), values.end());
}

// A written image, or the failure's message.
::testing::AssertionResult Written(const base::Result& result) {
    if (result)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << result.Message();
}

// Records the progress calls; cancels once the progress has reached cancelAt.
class ProgressRecorder : public graph::standardnodes::ShowProgressInterface {
public:
    void StartProgress(graph::meta::Node*, const char* text) override { calls.push_back(std::string("start ") + text); }
    void SetProgress(graph::meta::Node*, float fraction) override {
        fractions.push_back(fraction);
        onProgress(fraction);
    }
    void EndProgress(graph::meta::Node*) override { calls.emplace_back("end"); }
    bool IsCancelled(graph::meta::Node*) override { return !fractions.empty() && fractions.back() >= cancelAt - 1e-4f; }

    std::vector<std::string> calls;
    std::vector<float> fractions;
    float cancelAt = 2.0f;
    std::function<void(float)> onProgress = [](float) {};
};

clouds::CellularCloudNode* SmallCloud() {
    auto* cloud = new clouds::CellularCloudNode;
    cloud->SetGridWidth(32);
    cloud->SetGridLength(32);
    cloud->SetGridHeight(8);
    return cloud;
}

// A small window view with a sky, shader options, a small cloud and a camera, a few frames drawn,
// the cube faces 64 pixels wide; the working directory is a fresh one.
class OgreViewImages : public ::testing::Test {
protected:
    OgreViewImages() : view(new View(0, 0, 160, 120, 0, 0)) {
        fs::current_path(directory.Path());
        view->AddChild(options.get());
        view->AddChild(sky.get());
        view->AddChild(cloud.get());
        view->AddChild(camera.get());
        view->SetSkyTextureSize(FaceSize);
        view->SetResourceInterface(&progress);
        for (int step = 0; step < 3; ++step) {
            if (view->Getclouds_need_regen())
                view->RegenerateClouds();
            view->TimeStep(1.0f / 30);
        }
    }
    ~OgreViewImages() override { view->SetResourceInterface(nullptr); }

    fs::path Face(const std::string& base, int face, const std::string& extension) const {
        return directory.Path() / (base + "_" + FaceNames[face] + extension);
    }

    base::tests::WorkingDirectoryRestorer restorer;
    base::tests::TemporaryDirectory directory;
    ProgressRecorder progress;
    SmartPtr<View> view;
    SmartPtr<representation::ShaderOptions> options{new representation::ShaderOptions};
    SmartPtr<sky::SkyNode> sky{new sky::SkyNode};
    SmartPtr<clouds::CellularCloudNode> cloud{SmallCloud()};
    SmartPtr<graph::camera::Camera> camera{new graph::camera::Camera};
};

struct ExportCase {
    const char* path;
    bool hdr;
    const char* base;
    const char* extension;
    const char* identified; // format and channels
};

TEST_F(OgreViewImages, CubeExportWritesTheSixFacesInOrderWithTheDesignedNamesSizeAndFormat) {
    const ExportCase cases[] = {
        {"cube", false, "cube", ".tga", "TGA srgba"},
        {"cloudcube.tga", false, "cloudcube", ".tga", "TGA srgba"},
        {"cloudcube.png", false, "cloudcube", ".png", "PNG srgb"},
        {"sky.jpg", true, "sky", ".hdr", "HDR rgb"},
    };
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.path);
        progress = ProgressRecorder();
        // Each face is on disk when its second step is reported, and the next one is not yet.
        std::vector<std::string> order;
        progress.onProgress = [&](float fraction) {
            const int step = static_cast<int>(std::lround(fraction * 12));
            if (step % 2 != 0)
                return;
            const int face = step / 2 - 1;
            order.push_back(std::to_string(fs::exists(Face(c.base, face, c.extension))) +
                            std::to_string(face < 5 && fs::exists(Face(c.base, face + 1, c.extension))));
        };
        EXPECT_TRUE(Written(view->SaveCloudTexture(c.path, true, c.hdr, 1.0f, false)));
        for (int face = 0; face < 6; ++face)
            EXPECT_EQ(Identify(Face(c.base, face, c.extension)), "64 64 " + std::string(c.identified))
                << FaceNames[face];
        EXPECT_EQ(order, std::vector<std::string>(6, "10"));
        ASSERT_EQ(progress.fractions.size(), 12u);
        for (int step = 0; step < 12; ++step)
            EXPECT_FLOAT_EQ(progress.fractions[step], (step + 1) / 12.0f);
        EXPECT_EQ(progress.calls, (std::vector<std::string>{"start Rendering Cubemap", "end"}));
    }
    progress = ProgressRecorder();
    EXPECT_TRUE(Written(view->SaveCloudTexture("sun", true, true, 1.0f, true)));
    float largest = 0.0f;
    for (int face = 0; face < 6; ++face)
        largest = std::max(largest, LargestValue(Face("sun", face, ".hdr")));
    EXPECT_GT(largest, 1.0f) << "the sun is brighter than white";
}

TEST_F(OgreViewImages, ACancelBeforeFaceThreeLeavesFacesZeroToTwoAndPutsEverythingBack) {
    const bool hdr = view->GetHDR();
    const int renderOption = view->GetSkyRenderOption();
    const bool realTime = view->GetRealTimeClouds();
    ogreimplementation::OgreView* engine = view->GetView();
    progress = ProgressRecorder();
    progress.cancelAt = 6.0f / 12;
    const base::Result cut = view->SaveCloudTexture("cut.tga", true, !hdr, 1.0f, true);
    EXPECT_TRUE(cut.WasCancelled()) << "a cancel is told apart from an error";
    EXPECT_FALSE(cut.ShouldBeReported());
    EXPECT_EQ(cut.GetFile(), !hdr ? "cut_right.hdr" : "cut_right.tga") << "the first face left out";
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(fs::exists(Face("cut", face, ".tga")) || fs::exists(Face("cut", face, ".hdr")), face < 3)
            << FaceNames[face];
    EXPECT_EQ(progress.calls.back(), "end");
    EXPECT_EQ(view->GetHDR(), hdr);
    EXPECT_EQ(view->GetSkyRenderOption(), renderOption);
    EXPECT_EQ(view->GetRealTimeClouds(), realTime);
    EXPECT_FALSE(Access::ImageExporter(*view).IsRenderingCube());
    EXPECT_TRUE(engine->GetRenderWindow()->isActive());
    EXPECT_TRUE(Access::LensFlare(*view)->GetOcclusionTest());
    EXPECT_EQ(Access::LensFlare(*view)->GetSun()->getParentSceneNode()->getCreator(), engine->GetMainSceneManager());
    EXPECT_FALSE(engine->GetSkyboxSceneManager()->hasCamera("rttTexCam"));
}

// The faces of one cube join at their edges: each border pixel is compared with the pixel of the
// neighbouring face that looks the same way. The face that looks at the sun is the brightest.
TEST_F(OgreViewImages, NeighbouringFacesJoinAtTheirEdgesAndTheSunsFaceIsTheBrightest) {
    ASSERT_TRUE(Written(view->SaveCloudTexture("joined.png", true, false, 1.0f, true)));
    std::array<std::vector<std::uint8_t>, 6> faces;
    for (int face = 0; face < 6; ++face) {
        faces[face] = ReadRGB(Face("joined", face, ".png"));
        ASSERT_EQ(faces[face].size(), static_cast<std::size_t>(FaceSize * FaceSize * 3)) << FaceNames[face];
    }
    // Look and export up of each face; right = look × up.
    const Ogre::Vector3 look[6] = {Ogre::Vector3::NEGATIVE_UNIT_Z, Ogre::Vector3::UNIT_Z,
                                   Ogre::Vector3::NEGATIVE_UNIT_X, Ogre::Vector3::UNIT_X,
                                   Ogre::Vector3::UNIT_Y,          Ogre::Vector3::NEGATIVE_UNIT_Y};
    const Ogre::Vector3 up[6] = {Ogre::Vector3::UNIT_Y, Ogre::Vector3::UNIT_Y,          Ogre::Vector3::UNIT_Y,
                                 Ogre::Vector3::UNIT_Y, Ogre::Vector3::NEGATIVE_UNIT_Z, Ogre::Vector3::UNIT_Z};
    auto pixel = [&](int face, int x, int y) { return &faces[face][(static_cast<std::size_t>(y) * FaceSize + x) * 3]; };
    double difference = 0.0;
    double shuffled = 0.0;
    int count = 0;
    for (int face = 0; face < 6; ++face) {
        const Ogre::Vector3 right = look[face].crossProduct(up[face]);
        for (int edge = 0; edge < 4; ++edge)
            for (int along = 2; along < FaceSize - 2; ++along) {
                const int x = edge == 0 ? 0 : edge == 1 ? FaceSize - 1 : along;
                const int y = edge == 2 ? 0 : edge == 3 ? FaceSize - 1 : along;
                const float s = 2.0f * (x + 0.5f) / FaceSize - 1.0f;
                const float t = 1.0f - 2.0f * (y + 0.5f) / FaceSize;
                const Ogre::Vector3 v = look[face] + s * right + t * up[face];
                int other = -1;
                for (int j = 0; j < 6; ++j)
                    if (j != face && (other < 0 || v.dotProduct(look[j]) > v.dotProduct(look[other])))
                        other = j;
                const Ogre::Vector3 otherRight = look[other].crossProduct(up[other]);
                const float depth = v.dotProduct(look[other]);
                const float so = std::clamp(v.dotProduct(otherRight) / depth, -1.0f, 1.0f);
                const float to = std::clamp(v.dotProduct(up[other]) / depth, -1.0f, 1.0f);
                const int xo = std::clamp(static_cast<int>((so + 1.0f) * 0.5f * FaceSize), 0, FaceSize - 1);
                const int yo = std::clamp(static_cast<int>((1.0f - to) * 0.5f * FaceSize), 0, FaceSize - 1);
                for (int k = 0; k < 3; ++k) {
                    difference += std::abs(pixel(face, x, y)[k] - pixel(other, xo, yo)[k]);
                    // The same comparison with the other face turned upside down.
                    shuffled += std::abs(pixel(face, x, y)[k] - pixel(other, FaceSize - 1 - xo, FaceSize - 1 - yo)[k]);
                }
                ++count;
            }
    }
    const double meanDifference = difference / (3.0 * count);
    EXPECT_LT(meanDifference, 6.0);
    EXPECT_GT(shuffled / (3.0 * count), 2.0 * meanDifference) << "the faces have structure to compare";

    const Ogre::Vector3 toSun = -view->GetView()->GetLight()->getDerivedDirection().normalisedCopy();
    int sunFace = 0;
    int brightestFace = 0;
    std::array<double, 6> brightness{};
    for (int face = 0; face < 6; ++face) {
        for (std::uint8_t value : faces[face])
            brightness[face] += value;
        if (look[face].dotProduct(toSun) > look[sunFace].dotProduct(toSun))
            sunFace = face;
        if (brightness[face] > brightness[brightestFace])
            brightestFace = face;
    }
    EXPECT_EQ(FaceNames[brightestFace], std::string(FaceNames[sunFace]));
    // The default sky stands at 53° north at noon: in the world (x east, y north, z up) the sun is
    // in the south, so the light travels north and the face looking south is the brightest.
    EXPECT_LT(toSun.y, -0.8f);
    EXPECT_EQ(FaceNames[brightestFace], std::string("back"));
}

// The sky box of the real-time cube-map sky shows what the live dome shows, in LDR and HDR: looking
// toward the sun, away from it, straight up and east, the two pictures agree block by block, and
// each differs clearly from the other directions' pictures (so the comparison sees the sky's
// structure).
TEST_F(OgreViewImages, TheCubeMapSkyShowsWhatTheLiveDomeShows) {
    view->SetRealTimeClouds(true);
    const Ogre::Vector3 toSun = -view->GetView()->GetLight()->getDerivedDirection().normalisedCopy();
    const Ogre::Vector3 horizontal = Ogre::Vector3(toSun.x, toSun.y, 0.0f).normalisedCopy();
    struct Direction {
        const char* name;
        Ogre::Vector3 look, up;
    };
    const Direction directions[] = {
        {"toward the sun", (horizontal + Ogre::Vector3(0, 0, 0.3f)).normalisedCopy(), Ogre::Vector3::UNIT_Z},
        {"away from the sun", (-horizontal + Ogre::Vector3(0, 0, 0.3f)).normalisedCopy(), Ogre::Vector3::UNIT_Z},
        {"straight up", Ogre::Vector3::UNIT_Z, horizontal},
        {"east", Ogre::Vector3(1, 0, 0.1f).normalisedCopy(), Ogre::Vector3::UNIT_Z},
    };
    auto pictures = [&] {
        std::vector<Picture> taken;
        for (const Direction& d : directions) {
            const Ogre::Vector3 right = d.look.crossProduct(d.up).normalisedCopy();
            const Ogre::Vector3 up = right.crossProduct(d.look);
            camera->LookInDirection(math::Vector3(d.look.x, d.look.y, d.look.z), math::Vector3(up.x, up.y, up.z));
            for (int step = 0; step < 3; ++step) {
                view->Redraw();
                view->TimeStep(1.0f / 30);
            }
            taken.push_back(ReadWindow(view->GetView()->GetRenderWindow()));
        }
        return taken;
    };
    // Mean difference of the 10 × 10 pixel blocks' mean colours, in bytes.
    auto difference = [](const Picture& a, const Picture& b) {
        double sum = 0.0;
        int blocks = 0;
        for (int by = 0; by + 10 <= a.height; by += 10)
            for (int bx = 0; bx + 10 <= a.width; bx += 10) {
                for (int k = 0; k < 3; ++k) {
                    double ma = 0.0, mb = 0.0;
                    for (int y = by; y < by + 10; ++y)
                        for (int x = bx; x < bx + 10; ++x) {
                            ma += a.At(x, y)[k];
                            mb += b.At(x, y)[k];
                        }
                    sum += std::abs(ma - mb) / 100.0;
                }
                ++blocks;
            }
        return sum / (3.0 * blocks);
    };
    for (const bool hdr : {false, true}) {
        SCOPED_TRACE(hdr ? "HDR" : "LDR");
        view->SetHDR(hdr);
        view->SetCubeMapSky(false);
        const std::vector<Picture> live = pictures();
        view->SetCubeMapSky(true);
        const std::vector<Picture> box = pictures();
        for (std::size_t i = 0; i < live.size(); ++i) {
            SCOPED_TRACE(directions[i].name);
            const double same = difference(live[i], box[i]);
            EXPECT_LT(same, 4.0);
            for (std::size_t j = 0; j < live.size(); ++j)
                if (j != i) {
                    EXPECT_GT(difference(live[j], box[i]), 2.0 * same) << directions[j].name;
                }
        }
    }
}

// The stash always gets ".tga" (or ".hdr" with HDR), also right after a ".jpg" export; the
// cloudless sky of real-time cube-map mode goes to "empty_sky_" and never starts a second render.
TEST_F(OgreViewImages, StashRendersWriteTheStashAndTheBlueSkyItsOwnFiles) {
    const std::string textures = view->GetEffectiveDataDirectory() + "/Ogre/materials/textures/";
    // The build's own stash images are put back afterwards.
    const fs::path backup = directory.Path() / "backup";
    fs::create_directory(backup);
    for (const char* prefix : {"stash_", "empty_sky_"})
        for (const char* face : FaceNames)
            for (const char* extension : {".tga", ".hdr"}) {
                const fs::path file = textures + prefix + face + extension;
                if (fs::exists(file))
                    fs::copy_file(file, backup / file.filename());
                fs::remove(file);
            }

    view->SetHDR(false);
    EXPECT_TRUE(Written(view->SaveCloudTexture("first.jpg", true, false, 1.0f, false)));
    EXPECT_EQ(Identify(Face("first", 0, ".jpg")), "64 64 JPEG srgb");
    EXPECT_TRUE(Written(
        Access::ImageExporter(*view).GenerateSkyTexture(true, true, false, 1.0f, false, std::string(), 0, true)));
    for (const char* face : FaceNames)
        EXPECT_EQ(Identify(textures + "stash_" + face + ".tga"), "64 64 TGA srgba") << face;

    progress = ProgressRecorder();
    view->SetRealTimeClouds(true);
    view->SetCubeMapSky(true);
    for (const char* face : FaceNames)
        EXPECT_EQ(Identify(textures + "empty_sky_" + face + ".tga"), "64 64 TGA srgba") << face;
    EXPECT_EQ(std::count(progress.calls.begin(), progress.calls.end(), "end"), 1)
        << "one blue-sky render, not one started from its own restore";
    EXPECT_TRUE(view->GetRealTimeClouds());
    EXPECT_TRUE(view->GetCubeMapSky());

    for (const char* prefix : {"stash_", "empty_sky_"})
        for (const char* face : FaceNames)
            for (const char* extension : {".tga", ".hdr"})
                fs::remove(textures + prefix + face + extension);
    for (const fs::directory_entry& entry : fs::directory_iterator(backup))
        fs::copy_file(entry.path(), textures + entry.path().filename().string());
}

// 128 rows × 256 columns: a 256 × 128 image, row 0 the zenith, in the file formats the extension
// asks for; an HDR gradient holds the linear sky colour at the exposure sunlight multiplier × HDR
// divisor (18.75 with the default shader options), beyond white.
TEST_F(OgreViewImages, SkyGradientIsAzimuthAcrossAndZenithAtTheTop) {
    EXPECT_TRUE(Written(view->SaveSkyTexture("gradient.tga", 128, 256, 16)));
    EXPECT_EQ(Identify(directory.Path() / "gradient.tga"), "256 128 TGA srgba");
    EXPECT_TRUE(Written(view->SaveSkyTexture("gradient.png", 16, 32, 32)));
    EXPECT_EQ(Identify(directory.Path() / "gradient.png"), "32 16 PNG srgb");

    EXPECT_TRUE(Written(view->SaveSkyTexture("gradient.hdr", 16, 32, 32)));
    EXPECT_EQ(Identify(directory.Path() / "gradient.hdr"), "32 16 HDR rgb");
    const std::vector<float> read = ReadHDR(directory.Path() / "gradient.hdr");
    std::vector<sky::float4> linear(16 * 32);
    sky::TextureGenerator::Make2DSkyImage(sky.get(), 16, 32, linear.data(), sky::TextureGenerator::RGBA, 18.75f, true,
                                          0.0f);
    ASSERT_EQ(read.size(), linear.size() * 3);
    bool symmetric = true;
    for (std::size_t t = 0; t < linear.size(); ++t) {
        const float expected[3] = {linear[t].x, linear[t].y, linear[t].z};
        // RGBE keeps 8 bits of mantissa under an exponent shared by the three channels.
        const float precision = 0.02f * std::max({expected[0], expected[1], expected[2]}) + 1e-6f;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(read[t * 3 + k], expected[k], precision) << "texel " << t;
        const std::size_t mirrored = (15 - t / 32) * 32 + t % 32;
        symmetric = symmetric && linear[t].x == linear[mirrored].x;
    }
    EXPECT_FALSE(symmetric) << "the gradient differs upside down, so the rows' order is checked";
    EXPECT_GT(LargestValue(directory.Path() / "gradient.hdr"), 1.0f);
}

// How the view puts a sky value on screen: the sky colour times the sunlight multiplier,
// tone-mapped by 1 − e^(−x) with HDR, clipped at white without.
std::uint8_t OnScreen(float skyColourTimesMultiplier, bool hdr) {
    const float shown = hdr ? 1.0f - std::exp(-skyColourTimesMultiplier) : std::min(skyColourTimesMultiplier, 1.0f);
    return static_cast<std::uint8_t>(std::lround(255.0f * shown));
}

struct ScreenGradientCase {
    const char* what;
    float hour;
    bool hdr;
};

// An 8-bit gradient looks like the sky in the view: each pixel is the on-screen mapping of the
// HDR gradient of the same sky (whose values are the sky colour × multiplier × HDR divisor). At
// noon with the default shader options nothing is saturated: blue overhead, a brighter horizon;
// late in the day the side of the sun is the brighter one.
TEST_F(OgreViewImages, EightBitSkyGradientShowsTheSkyAsTheViewDoes) {
    constexpr int Rows = 32, Columns = 64, Horizon = Rows / 2;
    const ScreenGradientCase cases[] = {
        {"noon, HDR", 12.0f, true},
        {"late afternoon, HDR", 16.5f, true},
        {"noon without HDR", 12.0f, false},
        {"late afternoon without HDR", 16.5f, false},
    };
    for (const ScreenGradientCase& c : cases) {
        SCOPED_TRACE(c.what);
        sky->SetHourOfTheDay(c.hour);
        view->SetHDR(c.hdr);
        ASSERT_TRUE(Written(view->SaveSkyTexture("gradient.hdr", Rows, Columns, 32)));
        ASSERT_TRUE(Written(view->SaveSkyTexture("gradient.tga", Rows, Columns, 32)));
        const std::vector<float> linear = ReadHDR(directory.Path() / "gradient.hdr");
        const std::vector<std::uint8_t> shown = ReadRGB(directory.Path() / "gradient.tga");
        ASSERT_EQ(linear.size(), std::size_t(Rows * Columns * 3));
        ASSERT_EQ(shown.size(), linear.size());
        const float divisor = options->GetHDRDivisor();
        int saturated = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            // One byte of rounding, and the HDR file's error: a mantissa step of the pixel's
            // largest channel (RGBE), which the mapping passes on at most at slope 1.
            const std::size_t first = i - i % 3;
            const float largest = std::max({linear[first], linear[first + 1], linear[first + 2]});
            const float tolerance = 1.0f + 255.0f * largest / 128.0f / divisor;
            EXPECT_NEAR(shown[i], OnScreen(linear[i] / divisor, c.hdr), tolerance)
                << "pixel " << i / 3 << " channel " << i % 3;
            saturated += shown[i] >= 250;
        }
        const auto pixel = [&](int row, int column) { return &shown[std::size_t(row * Columns + column) * 3]; };
        const auto brightness = [&](int row, int column) {
            const std::uint8_t* p = pixel(row, column);
            return p[0] + p[1] + p[2];
        };
        if (c.hour == 12.0f && c.hdr) {
            EXPECT_LT(saturated, int(shown.size()) / 10) << "the designed exposure does not wash the sky out";
            for (int column = 0; column < Columns; column += 8) {
                const std::uint8_t* zenith = pixel(0, column);
                EXPECT_GT(zenith[2], zenith[1]) << "column " << column;
                EXPECT_GT(zenith[1], zenith[0]) << "column " << column;
                EXPECT_GT(brightness(Horizon - 1, column), brightness(0, column)) << "column " << column;
            }
        }
        if (c.hour != 12.0f) {
            // Column j looks at azimuth 2πj/columns, the sky's azimuth counted as the generator's.
            const float sunAzimuth = sky->GetSunAzimuth();
            const int towards = int(std::lround(sunAzimuth / (2.0f * 3.14159265f) * Columns + Columns)) % Columns;
            const int away = (towards + Columns / 2) % Columns;
            EXPECT_GT(brightness(Horizon - 2, towards), brightness(Horizon - 2, away) + 20);
        }
    }
}

// At sunset (the sun 1.6° high at 53° north) the ground below the horizon reflects the sky: in
// the HDR and in the 8-bit gradient every column, towards the sun and away from it, goes on from
// the horizon without a step and nothing below the horizon is black.
TEST_F(OgreViewImages, SunsetGradientFadesSmoothlyBelowTheHorizon) {
    constexpr int Rows = 64, Columns = 64, FirstBelow = Rows / 2;
    sky->SetHourOfTheDay(17.2f);
    ASSERT_TRUE(Written(view->SaveSkyTexture("sunset.hdr", Rows, Columns, 32)));
    ASSERT_TRUE(Written(view->SaveSkyTexture("sunset.tga", Rows, Columns, 32)));
    const std::vector<float> linear = ReadHDR(directory.Path() / "sunset.hdr");
    const std::vector<std::uint8_t> shown = ReadRGB(directory.Path() / "sunset.tga");
    ASSERT_EQ(linear.size(), std::size_t(Rows * Columns * 3));
    ASSERT_EQ(shown.size(), linear.size());
    const auto at = [&](int row, int column) { return std::size_t(row * Columns + column) * 3; };
    const auto sum = [&](int row, int column) {
        const float* p = &linear[at(row, column)];
        return p[0] + p[1] + p[2];
    };
    int black = 0, steps = 0, largestStep = 0;
    for (int column = 0; column < Columns; ++column)
        for (int row = FirstBelow; row < Rows; ++row) {
            black += sum(row, column) == 0.0f;
            const float ratio = sum(row, column) / sum(row - 1, column);
            if (!(ratio > 0.5f && ratio < 2.0f)) {
                ++steps;
                ADD_FAILURE() << "HDR step of " << ratio << " at row " << row << " column " << column;
            }
            for (int k = 0; k < 3; ++k)
                largestStep = std::max(largestStep,
                                       std::abs(int(shown[at(row, column) + k]) - int(shown[at(row - 1, column) + k])));
        }
    EXPECT_EQ(black, 0) << "black pixels below the horizon";
    EXPECT_EQ(steps, 0);
    EXPECT_LE(largestStep, 40) << "the 8-bit gradient changes smoothly down each column";
    // The scene depends on the direction: the reflection is brightest under the sun.
    const int towards = int(std::lround(sky->GetSunAzimuth() / (2.0f * 3.14159265f) * Columns + Columns)) % Columns;
    EXPECT_GT(sum(FirstBelow + 1, towards), 1.5f * sum(FirstBelow + 1, (towards + Columns / 2) % Columns));
}

struct UnwritableCase {
    const char* what;
    std::function<base::Result(View&, const std::string&)> write;
    fs::path path;            // what the output is asked to write
    fs::path file;            // the file its failure names
    const char* systemReason; // why the file system refused
};

// An output that cannot be written says so, with the file it could not write and the file system's
// reason; nothing is left behind, and the view goes on working.
TEST_F(OgreViewImages, AnImageThatCannotBeWrittenFailsNamingTheFile) {
    const fs::path missing = directory.Path() / "missing";
    const fs::path folder = directory.Path() / "folder.png";
    fs::create_directory(folder);
    const auto screenshot = [](View& v, const std::string& path) { return v.Screenshot(path, false); };
    const auto gradient = [](View& v, const std::string& path) { return v.SaveSkyTexture(path, 16, 32, 32); };
    const auto cube = [](View& v, const std::string& path) {
        return v.SaveCloudTexture(path, true, false, 1.0f, false);
    };
    const UnwritableCase cases[] = {
        {"screenshot into a missing folder", screenshot, missing / "shot.png", missing / "shot.png",
         "No such file or directory"},
        {"screenshot onto a folder", screenshot, folder, folder, "Is a directory"},
        {"gradient into a missing folder", gradient, missing / "sky.tga", missing / "sky.tga",
         "No such file or directory"},
        {"gradient onto a folder", gradient, folder, folder, "Is a directory"},
        {"cube into a missing folder", cube, missing / "cube.png", missing / "cube_bottom.png",
         "No such file or directory"},
    };
    for (const UnwritableCase& c : cases) {
        SCOPED_TRACE(c.what);
        const base::Result result = c.write(*view, c.path.string());
        EXPECT_FALSE(result.Succeeded());
        EXPECT_EQ(result.GetFile(), c.file.string());
        EXPECT_EQ(result.GetReason(), c.systemReason);
    }
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(Written(view->Screenshot("shot.png", false)));
}

// With HDR on, an 8-bit screenshot goes through a tone-mapping compositor of its own; without it,
// straight. Either way the sky is drawn and nothing stays behind.
TEST_F(OgreViewImages, ScreenshotsHaveTheViewsSizeInEightBitOrFloat) {
    for (const bool hdr : {true, false}) {
        SCOPED_TRACE(hdr);
        view->SetHDR(hdr);
        LogErrors log;
        EXPECT_TRUE(Written(view->Screenshot("shot.png", false)));
        EXPECT_EQ(log.errors, std::vector<std::string>());
        EXPECT_EQ(Identify(directory.Path() / "shot.png"), "160 120 PNG srgb");
        const std::vector<std::uint8_t> pixels = ReadRGB(directory.Path() / "shot.png");
        EXPECT_GT(*std::max_element(pixels.begin(), pixels.end()), 20) << "the sky is drawn";
    }
    EXPECT_TRUE(Written(view->Screenshot("shot.hdr", true)));
    EXPECT_EQ(Identify(directory.Path() / "shot.hdr"), "160 120 HDR rgb");
    EXPECT_FALSE(view->GetView()->GetMainSceneManager()->hasCamera("screenshotCam"));
}

// The still view refines itself: frame by frame up to the export samples, counted on the display,
// and from the frame as drawn again once the camera moves. A screenshot of the refined view is what
// the window shows (the same mean of the same frames), within one level.
TEST_F(OgreViewImages, TheStillViewRefinesItselfAndStartsAgainWhenTheCameraMoves) {
    ASSERT_TRUE(view->GetHDR());
    view->SetExportSamples(4);
    const auto look = [&](float east) {
        camera->LookInDirection(math::Vector3(east, 1.0f, 0.3f), math::Vector3(0.0f, 0.0f, 1.0f));
    };
    look(0.0f);
    std::vector<unsigned> counts;
    std::vector<std::string> texts;
    for (int step = 0; step < 6; ++step) {
        view->TimeStep(1.0f / 30);
        counts.push_back(view->GetRefinedFrames());
        texts.push_back(Access::RefiningText(*view));
    }
    // (The view's camera follows the scene's a frame later: the move may show in two frames.)
    EXPECT_EQ(counts.front(), 1u);
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end())) << ::testing::PrintToString(counts);
    EXPECT_EQ(counts.back(), 4u);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Refining: 2 of 4"), texts.end());
    EXPECT_EQ(texts.back(), " ") << "a refined view says nothing";
    EXPECT_FLOAT_EQ(Access::HDRListener(*view)->GetAccumulationWeight(), 0.0f) << "the mean is kept";

    const std::vector<std::uint8_t> window = view->GetView()->ReadWindowPixels().rgb;
    ASSERT_TRUE(Written(view->Screenshot("refined.png", false)));
    const std::vector<std::uint8_t> shot = ReadRGB(directory.Path() / "refined.png");
    ASSERT_EQ(shot.size(), window.size());
    int largest = 0;
    for (std::size_t i = 0; i < shot.size(); ++i)
        largest = std::max(largest, std::abs(int(shot[i]) - int(window[i])));
    EXPECT_LE(largest, 1);

    look(0.5f);
    view->TimeStep(1.0f / 30);
    EXPECT_EQ(view->GetRefinedFrames(), 1u);
    EXPECT_FLOAT_EQ(Access::HDRListener(*view)->GetAccumulationWeight(), 1.0f) << "the moved view shows its frame";
}

} // namespace
} // namespace velk::visual::test
