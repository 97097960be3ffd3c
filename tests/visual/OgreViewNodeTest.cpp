// The view node without a display: a node made by the factory keeps, clamps, streams and saves its
// settings and runs the cloud ladder, but starts no engine objects. And the shader options file.
#include "../base/TemporaryDirectory.h"
#include "ViewFixtures.h"

#include "base/RefPtr.h"
#include "base/SmartPtr.h"
#include "clouds/CellularCloudNode.h"
#include "graph/camera/Camera.h"
#include "graph/xml/XMLNode.h"
#include "reflection/NodeFactory.h"
#include "ui/MetaPropertyInterface.h"
#include "visual/ogreimplementation/OgreViewNode.h"
#include "visual/ogreimplementation/OgreViewNodeTestAccess.h"
#include "visual/representation/ShaderOptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace velk::visual::test {
namespace {

using base::SmartPtr;
using View = ogreimplementation::OgreViewNode;
using Access = ogreimplementation::OgreViewNodeTestAccess;
using representation::ShaderOptions;

// The fully qualified name under which the factory knows the view; tests that create through the
// factory use this string, so renaming the class or its namespace makes those creations return a
// null cast.
constexpr const char* ViewClass = "velk::visual::ogreimplementation::OgreViewNode";

// Every test runs in a fresh working directory: shader options write their file there.
class InTemporaryDirectory : public ::testing::Test {
protected:
    // The body runs after both members are built, so the restorer exists before the directory
    // changes; members are destroyed in reverse order, so the temporary directory goes first and
    // the restorer after it.
    InTemporaryDirectory() { std::filesystem::current_path(directory.Path()); }

    base::tests::WorkingDirectoryRestorer restorer;
    base::tests::TemporaryDirectory directory;
};

// The view fixture adds nothing to the temporary working directory; it only gives the view tests
// their own suite name.
class OgreViewNode : public InTemporaryDirectory {};

// Records the change hooks and redraws a view runs, outermost calls only (a hook that calls another
// is one entry).
class RecordingView : public View {
public:
    // The outermost hooks in the order they ran; tests compare the whole vector, so an extra,
    // missing or reordered entry fails them.
    std::vector<std::string> calls;

// Each generated override puts a Record guard around the base hook. For example, if
// ChangedCubeMapSky itself calls Redraw, depth is already 1 at the inner call, so only
// "ChangedCubeMapSky" is stored.
#define VELK_RECORD(Hook)                                                                                              \
    void Hook() override {                                                                                             \
        Record record(*this, #Hook);                                                                                   \
        View::Hook();                                                                                                  \
    }
    VELK_RECORD(ChangedShowOSD)
    VELK_RECORD(RebuildClouds)
    VELK_RECORD(ChangedSkyRenderOption)
    VELK_RECORD(ChangedRaytrace)
    VELK_RECORD(ChangedShowFrameStats)
    VELK_RECORD(ChangedHDR)
    VELK_RECORD(RealTimeCloudsChanged)
    VELK_RECORD(ChangedCubeMapSky)
    VELK_RECORD(ChangedProfiling)
    VELK_RECORD(ChangedMaxCloudDistance)
    VELK_RECORD(ChangedCloudNoise)
    VELK_RECORD(ChangedSuperFastSkyDome)
    VELK_RECORD(ChangedAnimatedClouds)
    VELK_RECORD(Redraw)
#undef VELK_RECORD

private:
    // Scope guard: the constructor records the name only when depth was 0 before its increment,
    // and the destructor always decrements, so depth returns to 0 after each outermost hook.
    struct Record {
        Record(RecordingView& view, const char* name) : view(view) {
            if (view.depth++ == 0)
                view.calls.push_back(name);
        }
        ~Record() { --view.depth; }
        RecordingView& view;
    };
    // How many recorded hooks are running at this moment; it is 0 between outermost calls.
    int depth = 0;
};

// A view with every definition property away from its default (SkyRenderOption stays live: it has
// no text form, see below).
void Modify(View& view) {
    view.SetShowOSD(true);
    view.SetShowWidgets(true);
    view.SetAmbientFilter(12);
    view.SetAmbientWashout(0.25f);
    view.SetAlwaysDraw(true);
    view.SetCloudLayers(40);
    view.SetCloudRaytrace(false);
    view.SetUseCamera(false);
    view.SetSkyTextureSize(256);
    view.SetCubeLayers(7);
    view.SetShowFrameStats(true);
    view.SetShadowFar(500.0f);
    view.SetShadowNear(2.5f);
    view.SetHDR(false);
    view.SetRealTimeClouds(true);
    view.SetKeyboardCameraControl(false);
    view.SetSunFlareBrightness(2.5f);
    view.SetShowClouds(false);
    view.SetCubeMapSky(true);
    view.SetShowMoon(true);
    view.SetEnableProfiling(true);
    view.SetMaxCloudDistance(12345.5f);
    view.SetCloudStepTimeHours(1.5f);
    view.SetAutoUpdateLighting(false);
    view.SetMotionSpeedMultiplier(3.0f);
    // Three different components, so a stream that swapped or dropped one would not read back
    // equal.
    view.SetWindVector(math::Vector3(1.5f, -2.0f, 0.25f));
    // The only variable-length definition value; the stream size check counts its characters on
    // top of the fixed bytes.
    view.SetDataDirectory("/opt/nephora/data");
    view.SetClouds2DNoise(true);
    view.SetSuperFastSkyDome(false);
    view.SetAnimatedClouds(false);
    // The five runtime flags alternate between true and false, so their state bytes are not all
    // equal and a swapped or lost flag shows up in the state stream.
    view.Setclouds_need_render(true);
    view.Setclouds_need_relight(false);
    view.Setclouds_need_regen(true);
    view.Setclouds_need_rebuild(false);
    view.Setforce_make_cubemap(true);
}

// Serialises the definition part into a byte string, so two views can be compared whole with one
// equality.
std::string Definition(const View& view) {
    std::ostringstream stream;
    view.RecursiveStreamOut(stream, false);
    return stream.str();
}

// Serialises the runtime flags separately from the definition, as a second stream.
std::string State(const View& view) {
    std::ostringstream stream;
    view.RecursiveStateStreamOut(stream, false);
    return stream.str();
}

// A factory-made view with no display: it has no view, TimeStep returns false, the vertical field
// of view is 0, and nothing asks for a redraw.
TEST_F(OgreViewNode, TheFactoryMakesAViewThatStartsNoEngineObjects) {
    SmartPtr<graph::meta::Node> node(reflection::NodeFactory::GetInstance().Create(ViewClass));
    auto* view = dynamic_cast<View*>(node.get());
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->HasView());
    EXPECT_FALSE(view->TimeStep(1.0f / 30));
    EXPECT_EQ(view->GetVerticalFoV(), 0.0f);
    EXPECT_FALSE(view->CheckForRedraw()) << "no sky, no shader options";
}

// A depth-first, preorder search over rows and their children that returns the first row with the
// ident; it gives nullptr only when no row at any depth matches.
const InterfaceProperty* FindRow(const std::vector<base::RefPtr<InterfaceProperty>>& rows, const std::string& ident) {
    for (const auto& row : rows) {
        if (row->ident == ident)
            return row.get();
        if (const InterfaceProperty* found = FindRow(row->children, ident))
            return found;
    }
    return nullptr;
}

// The property panel (and so view.xml) sees the settings through the reflection table.
TEST_F(OgreViewNode, ReflectionShowsTheSettingsWithRangesHelpAndTheStartAction) {
    SmartPtr<View> view(new View);
    // The panel adapter is bound to the view's raw pointer; it is declared after the SmartPtr, so
    // it is destroyed while the view still exists.
    MetaPropertyInterface properties;
    properties.SetNode(view.get());
    properties.UnInitialize();
    const auto& rows = properties.GetProperties();
    ASSERT_FALSE(rows.empty());

    EXPECT_NE(FindRow(rows, "Action-StartView"), nullptr);
    const InterfaceProperty* layers = FindRow(rows, "Property-CloudLayers");
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->minimum, "1");
    EXPECT_EQ(layers->maximum, "100");
    EXPECT_EQ(layers->info, "Number of slices to draw clouds");
    // Values come back as text: the default distance reads "40000", and a vector prints three
    // padded components separated by commas.
    EXPECT_EQ(properties.GetProperty("Property-MaxCloudDistance"), "40000");
    EXPECT_EQ(properties.GetProperty("Property-WindVector"), "   0,   0,   0");
    // An enumeration needs a published text form to get a row; skyRenderOption has none.
    EXPECT_EQ(FindRow(rows, "Property-SkyRenderOption"), nullptr);

    // Text set through the panel goes through the setter, so "500" is clamped to the declared
    // maximum and stored as 100.
    properties.SetProperty("Property-CloudLayers", "500");
    EXPECT_EQ(view->GetCloudLayers(), 100);
}

// The expected value is a double, so the int, float and enumeration cases share one table; rebuild
// tells whether the cloud rebuild flag must be raised afterwards.
struct RangeCase {
    const char* what;
    std::function<double(View&)> setAndRead; // sets the value, returns what is stored
    double stored;
    bool rebuild;
};

// Each setter runs its hook on the value given and clamps afterwards.
TEST_F(OgreViewNode, SettersClampIntoTheDeclaredRangesAfterTheirHooks) {
    // clang-format off
    const RangeCase cases[] = {
        {"CloudLayers 0", [](View& v) { v.SetCloudLayers(0); return v.GetCloudLayers(); }, 1, true},
        {"CloudLayers 500", [](View& v) { v.SetCloudLayers(500); return v.GetCloudLayers(); }, 100, true},
        {"MaxCloudDistance 0", [](View& v) { v.SetMaxCloudDistance(0); return v.GetMaxCloudDistance(); }, 1, true},
        {"AmbientFilter 200", [](View& v) { v.SetAmbientFilter(200); return v.GetAmbientFilter(); }, 125, false},
        {"AmbientWashout -1", [](View& v) { v.SetAmbientWashout(-1); return v.GetAmbientWashout(); }, 0, false},
        {"SkyTextureSize 4096", [](View& v) { v.SetSkyTextureSize(4096); return v.GetSkyTextureSize(); }, 2048, false},
        {"CubeLayers 300", [](View& v) { v.SetCubeLayers(300); return v.GetCubeLayers(); }, 255, false},
        {"SunFlareBrightness 11", [](View& v) { v.SetSunFlareBrightness(11); return v.GetSunFlareBrightness(); }, 10,
         false},
        {"CloudStepTimeHours 30", [](View& v) { v.SetCloudStepTimeHours(30); return v.GetCloudStepTimeHours(); }, 24,
         false},
        {"SkyRenderOption 7", [](View& v) {
             // The cast forces a value outside the enumeration into the setter; the clamp stores
             // it as 1.
             v.SetSkyRenderOption(static_cast<View::skyRenderOption>(7));
             return double(v.GetSkyRenderOption());
         }, 1, false},
    };
    // clang-format on
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh view, so no flag or value carries over from an earlier case.
        View view;
        // The rebuild flag starts clear, so any raised flag seen afterwards comes from this
        // setter.
        ASSERT_FALSE(view.Getclouds_need_rebuild());
        // Exact equality is fine because every clamped bound here is a whole number that a float
        // or double represents exactly.
        EXPECT_EQ(c.setAndRead(view), c.stored);
        EXPECT_EQ(view.Getclouds_need_rebuild(), c.rebuild);
    }
}

// raised lists flag names separated by spaces, in the fixed order RaisedFlags uses; call is the
// single outermost entry the recorder must hold.
struct FlagCase {
    const char* what;
    std::function<void(View&)> act;
    const char* raised; // the flags set afterwards
    const char* call;   // the hook or redraw the action ran
};

// Names are appended in a fixed order (regen, relight, render, rebuild, sky), so expected strings
// must follow it; the result is empty when no flag is set.
std::string RaisedFlags(const View& view) {
    std::string raised;
    auto add = [&raised](bool flag, const char* name) {
        if (flag)
            raised += raised.empty() ? name : std::string(" ") + name;
    };
    add(view.Getclouds_need_regen(), "regen");
    add(view.Getclouds_need_relight(), "relight");
    add(view.Getclouds_need_render(), "render");
    add(view.Getclouds_need_rebuild(), "rebuild");
    // The sky flag is private; the test access class reads it without changing the view.
    add(Access::IsSkyRebuildPending(view), "sky");
    return raised;
}

// The cloud ladder and the hooks that ask for cloud or sky work.
TEST_F(OgreViewNode, TheLadderAndTheHooksSetTheirFlagsAndAskForARedraw) {
    // Each ladder step raises its own flag and every one below it: Regenerate gives regen, relight
    // and render, Relight gives relight and render, Rerender gives only render.
    // KeyboardCameraControl raises nothing but still redraws.
    const FlagCase cases[] = {
        {"Regenerate", [](View& v) { v.Regenerate(); }, "regen relight render", "Redraw"},
        {"Relight", [](View& v) { v.Relight(); }, "relight render", "Redraw"},
        {"Rerender", [](View& v) { v.Rerender(); }, "render", "Redraw"},
        {"CloudRaytrace", [](View& v) { v.SetCloudRaytrace(false); }, "rebuild sky", "ChangedRaytrace"},
        {"RealTimeClouds", [](View& v) { v.SetRealTimeClouds(true); }, "rebuild sky", "RealTimeCloudsChanged"},
        {"AnimatedClouds", [](View& v) { v.SetAnimatedClouds(false); }, "rebuild", "ChangedAnimatedClouds"},
        {"KeyboardCameraControl", [](View& v) { v.SetKeyboardCameraControl(false); }, "", "Redraw"},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh recording view per case; the calls vector must hold exactly one outermost entry,
        // even when that hook calls others inside.
        RecordingView view;
        c.act(view);
        EXPECT_EQ(RaisedFlags(view), c.raised);
        EXPECT_EQ(view.calls, std::vector<std::string>{c.call});
    }
}

TEST_F(OgreViewNode, StreamsHoldTheSettingsWithoutAHeaderAndReadBackWhole) {
    View original;
    Modify(original);
    original.SetSkyRenderOption(View::SkyRenderCubeMap);
    const std::string definition = Definition(original);
    const std::string state = State(original);
    // The fixed properties take 85 bytes and the data directory adds its own characters. For
    // example, the 17-character directory set in Modify gives 102 bytes.
    EXPECT_EQ(definition.size(), 85u + original.GetDataDirectory().size());
    EXPECT_EQ(definition[0], 1) << "the first byte is ShowOSD: a group writes no header";
    // One byte per runtime flag, in the pattern Modify set, and nothing else.
    EXPECT_EQ(state, std::string("\x01\x00\x01\x00\x01", 5));

    View copy;
    std::istringstream definitionStream(definition);
    std::istringstream stateStream(state);
    // The definition is read first and the state after it, the same order they were written;
    // writing the copy out again shows that no value was lost.
    copy.RecursiveStreamIn(definitionStream, false);
    copy.RecursiveStateStreamIn(stateStream, false);
    EXPECT_EQ(Definition(copy), definition);
    EXPECT_EQ(State(copy), state);
    EXPECT_EQ(copy.GetDataDirectory(), "/opt/nephora/data");
    // SkyRenderOption has no text form, but the binary stream still carries it.
    EXPECT_EQ(copy.GetSkyRenderOption(), View::SkyRenderCubeMap);

    // A clone must reproduce both streams byte for byte, so it copies runtime flags as well as
    // settings.
    SmartPtr<graph::meta::Node> clone(original.Clone());
    auto* cloned = dynamic_cast<View*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(Definition(*cloned), definition);
    EXPECT_EQ(State(*cloned), state);
}

// HDR is applied before the properties (so that a view starting from a stream has its display set
// up) and again after them (with the value read).
TEST_F(OgreViewNode, ReadingAStoredViewRunsEachHookOnceInOrderBetweenTwoHDRUpdates) {
    View stored;
    RecordingView view;
    // A default view's stream, so every hook runs with its default value rather than a changed
    // one.
    std::istringstream stream(Definition(stored));
    view.RecursiveStreamIn(stream, false);
    const std::vector<std::string> expected = {
        "ChangedHDR",     // the group's own part
        "ChangedShowOSD", // ShowOSD
        "RebuildClouds",  // CloudLayers
        "ChangedSkyRenderOption",
        "ChangedRaytrace",
        "ChangedShowFrameStats",
        "ChangedHDR", // HDR
        "RealTimeCloudsChanged",
        "Redraw", // KeyboardCameraControl
        "Redraw", // SunFlareBrightness
        "ChangedCubeMapSky",
        "ChangedProfiling",
        "ChangedMaxCloudDistance",
        "ChangedCloudNoise",
        "ChangedSuperFastSkyDome",
        "ChangedAnimatedClouds",
        "ChangedHDR", // the node's StreamIn at the end
    };
    // Properties without hooks, such as ShowWidgets, add no entry; CloudLayers runs RebuildClouds,
    // and KeyboardCameraControl and SunFlareBrightness each call Redraw directly, which gives two
    // adjacent Redraw entries.
    EXPECT_EQ(view.calls, expected);
}

TEST_F(OgreViewNode, AViewSavedToXMLLoadsBackIntoAFactoryMadeView) {
    View original;
    Modify(original);
    // The file lies inside the temporary directory, so it is removed with it.
    const std::string file = (directory.Path() / "view.xml").string();
    {
        SmartPtr<graph::xml::XMLNode> xml(new graph::xml::XMLNode);
        // The XML node is scoped so that it is released before the file is read back.
        const base::Result result = xml->SaveNode(&original, file, false);
        ASSERT_TRUE(result) << result.Message();
    }
    std::ifstream saved(file);
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    // The data directory is written as a Name and Value attribute pair, not as binary.
    EXPECT_NE(text.find("Name=\"DataDirectory\""), std::string::npos) << text;
    EXPECT_NE(text.find("Value=\"/opt/nephora/data\""), std::string::npos) << text;

    // Loading into a factory-made view matches how a view saved to disk is brought back.
    SmartPtr<graph::meta::Node> node(reflection::NodeFactory::GetInstance().Create(ViewClass));
    auto* loaded = dynamic_cast<View*>(node.get());
    ASSERT_NE(loaded, nullptr);
    {
        SmartPtr<graph::xml::XMLNode> xml(new graph::xml::XMLNode);
        const base::Result result = xml->LoadNode(loaded, file, false);
        ASSERT_TRUE(result) << result.Message();
    }
    // Comparing both binary streams shows that the XML round trip carried every definition
    // property and every runtime flag.
    EXPECT_EQ(Definition(*loaded), Definition(original));
    EXPECT_EQ(State(*loaded), State(original));
}

TEST_F(OgreViewNode, HDRMakesTheSunlightMultiplierOne) {
    View view;
    // With no shader options child the multiplier is 1.
    EXPECT_EQ(view.GetSunlightMultiplier(), 1.0f) << "no shader options";
    auto* options = new ShaderOptions;
    options->SetSunlightMultiplier(2.5f);
    // The raw pointer is handed to the view as a child and is not deleted here; GetShaderOptions
    // finds it among the children.
    view.AddChild(options);
    ASSERT_EQ(view.GetShaderOptions(), options);
    EXPECT_EQ(view.GetSunlightMultiplier(), 1.0f) << "HDR is on by default";
    view.SetHDR(false);
    // With HDR off, both multipliers come from the shader options: 2.5 here instead of 1.
    EXPECT_EQ(view.GetSunlightMultiplier(), 2.5f);
    EXPECT_EQ(view.GetTextureGenMultiplier(), 2.5f);
}

// A view destroyed as an object of its own (not through its last reference) still leaves its
// clouds: they must not keep it as a client.
TEST_F(OgreViewNode, ADestroyedViewIsNoLongerAClientOfItsClouds) {
    // The cloud is held outside the view's scope, so it outlives the view and can be checked after
    // the view is destroyed; the grid dimensions are set before it is added.
    SmartPtr<clouds::CellularCloudNode> cloud(new clouds::CellularCloudNode);
    cloud->SetGridWidth(32);
    cloud->SetGridLength(32);
    cloud->SetGridHeight(8);
    {
        // The view is a stack object, destroyed at the end of the scope and not by releasing a
        // last reference.
        View view;
        view.AddChild(cloud.get());
        // Adding the cloud makes the view its only client and raises the rebuild flag.
        EXPECT_EQ(cloud->GetClients().size(), 1u);
        EXPECT_TRUE(view.Getclouds_need_rebuild()) << "a cloud arrived";
        EXPECT_FALSE(cloud->NeedsRecalculation()) << "generated on arrival";
    }
    // After the view is destroyed the cloud lists no clients and no parents.
    EXPECT_TRUE(cloud->GetClients().empty());
    EXPECT_EQ(cloud->GetNumParents(), 0u);
}

TEST_F(OgreViewNode, CameraLinksFollowOnlyCamerasWithAPoseAndKeepTheirOrientationGroupsNearestFirst) {
    View view;
    SmartPtr<FrameGroup> outer(new FrameGroup);
    SmartPtr<FrameGroup> inner(new FrameGroup);
    SmartPtr<graph::camera::Camera> first(new graph::camera::Camera);
    SmartPtr<graph::camera::Camera> second(new graph::camera::Camera);
    inner->AddChild(first.get());
    outer->AddChild(inner.get());
    view.AddChild(outer.get());
    view.AddChild(second.get());

    // The first camera is found inside inner, which sits inside outer; its link lists the groups
    // nearest first, so inner comes before outer.
    const ogreimplementation::CameraLink* current = Access::CurrentCamera(view);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->camera, first.get()) << "the first camera found becomes current";
    ASSERT_EQ(current->ancestors.size(), 2u);
    EXPECT_EQ(current->ancestors[0], inner.get());
    EXPECT_EQ(current->ancestors[1], outer.get());

    // A camera that is a direct child has no groups between it and the view, so its ancestors are
    // empty.
    view.SelectCamera(second.get());
    ASSERT_NE(Access::CurrentCamera(view), nullptr);
    EXPECT_EQ(Access::CurrentCamera(view)->camera, second.get());
    EXPECT_TRUE(Access::CurrentCamera(view)->ancestors.empty());
    // Removing the current camera's node leaves no current camera; the view does not fall back to
    // the first one.
    view.RemoveChild(second.get());
    EXPECT_EQ(Access::CurrentCamera(view), nullptr);
}

// The sun image is copied into the data directory's texture folder, except when it already is
// the file there (copying a file onto itself would empty it).
TEST_F(OgreViewNode, ASunImageIsCopiedIntoTheTextureFolderOnce) {
    // The texture folder sits at the path under the data directory where the view copies sun
    // images.
    const std::filesystem::path textures = directory.Path() / "data" / "Ogre" / "materials" / "textures";
    std::filesystem::create_directories(textures);
    const std::filesystem::path source = directory.Path() / "my sun.png";
    // A small binary file; only its bytes matter, since the copy must match them exactly.
    std::ofstream(source, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8);

    View view;
    view.SetDataDirectory((directory.Path() / "data").string());
    // Setting the texture copies the file into the texture folder under the same file name.
    view.SetSunTexture(source.string());
    auto read = [](const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    };
    ASSERT_TRUE(std::filesystem::exists(textures / "my sun.png"));
    EXPECT_EQ(read(textures / "my sun.png"), read(source));

    // The file already in the folder is set twice: once directly and once through a path with a
    // "." segment. The content check shows that neither path emptied it.
    view.SetSunTexture((textures / "my sun.png").string());
    view.SetSunTexture((directory.Path() / "data" / "Ogre" / "materials" / "." / "textures" / "my sun.png").string());
    EXPECT_EQ(read(textures / "my sun.png"), read(source));
}

// ---------------------------------------------------------------------------------------------
// Shader options

std::string ReadFile(const std::filesystem::path& path) {
    // Read in binary mode, so embedded zero bytes stay; a file that cannot be opened gives an
    // empty string.
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class ShaderOptionsFile : public InTemporaryDirectory {};

TEST_F(ShaderOptionsFile, IsWrittenBesideTheWorkingFilesOneValuePerLineWithRawFlagBytes) {
    { SmartPtr<ShaderOptions> options(new ShaderOptions); }
    // The first four values are single raw flag bytes, each followed by a newline, then nine
    // numbers as text. The embedded zero byte is why the comparison gives an explicit length,
    // sizeof minus the terminator.
    constexpr char expected[] = "\x01\n\x01\n\x01\n\x00\n"
                                "1.25\n1\n15\n40\n3\n0.5\n0.25\n0.1\n3\n";
    EXPECT_EQ(ReadFile(directory.Path() / "shader_options.bin"), std::string(expected, sizeof expected - 1));
    // No temporary file is left beside the written one.
    EXPECT_FALSE(std::filesystem::exists(directory.Path() / "shader_options.bin.tmp"));
}

TEST_F(ShaderOptionsFile, ValuesSurviveTheRoundTripUnderTheNodesName) {
    {
        // A name given to the constructor becomes the file name, with ".bin" in the working
        // directory.
        SmartPtr<ShaderOptions> options(new ShaderOptions("other_options"));
        EXPECT_EQ(options->GetFilePath(), (directory.Path() / "other_options.bin").string());
        // Values set in the first scope are in the file once the braces close; a second object
        // with the same name reads them back.
        options->SetFlag(0, false);
        options->SetFlag(3, true);
        options->SetSunlightMultiplier(2.5f);
        options->SetCarriedInteger(-7);
        options->SetHDRDivisor(12.125f);
        options->SetSkyBrightness(33.0f);
        options->SetCarriedFloat(0.001f);
        options->SetCarriedFloats(2, 123456.0f);
    }
    SmartPtr<ShaderOptions> options(new ShaderOptions("other_options"));
    EXPECT_FALSE(options->GetFlag(0));
    // Flags 1 and 2 and carried float 0 are never set, so they keep their defaults (true, true,
    // 0.5).
    EXPECT_TRUE(options->GetFlag(1));
    EXPECT_TRUE(options->GetFlag(2));
    EXPECT_TRUE(options->GetFlag(3));
    EXPECT_EQ(options->GetSunlightMultiplier(), 2.5f);
    EXPECT_EQ(options->GetCarriedInteger(), -7);
    EXPECT_EQ(options->GetHDRDivisor(), 12.125f);
    EXPECT_EQ(options->GetSkyBrightness(), 33.0f);
    EXPECT_EQ(options->GetCarriedFloat(), 0.001f);
    EXPECT_EQ(options->GetCarriedFloats(0), 0.5f);
    EXPECT_EQ(options->GetCarriedFloats(2), 123456.0f);
}

// A file that ends early gives what it holds; the values after the break keep their defaults
// instead of becoming 0.
TEST_F(ShaderOptionsFile, AShortFileSetsOnlyTheValuesItHolds) {
    // The file holds the four flags and then the multiplier "2", and nothing more.
    std::ofstream(directory.Path() / "shader_options.bin", std::ios::binary)
        << std::string("\x00\n\x00\n\x00\n\x01\n2\n", 10);
    SmartPtr<ShaderOptions> options(new ShaderOptions);
    options->SetFilePath((directory.Path() / "unused.bin").string());
    EXPECT_FALSE(options->GetFlag(0));
    EXPECT_FALSE(options->GetFlag(2));
    EXPECT_TRUE(options->GetFlag(3));
    EXPECT_EQ(options->GetSunlightMultiplier(), 2.0f);
    // The file ends before the integer and the divisor, so they keep their defaults, 1 and 15.
    EXPECT_EQ(options->GetCarriedInteger(), 1);
    EXPECT_EQ(options->GetHDRDivisor(), 15.0f);
}

// The exposure takes the logarithm of the sunlight multiplier, and the HDR divisor divides the sky
// brightness: neither is taken unless it is a number above 0, nor when the stream cannot read it
// (NaN, infinities, beyond the float range). After a refused number the values behind it are read;
// after an unreadable one nothing more can be.
TEST_F(ShaderOptionsFile, AMultiplierOrDivisorThatIsNotAPositiveNumberKeepsItsValue) {
    // multiplier is the text written where the sunlight multiplier goes; restIsRead tells whether
    // the 7 and 12 after it are taken.
    const struct {
        const char* multiplier;
        bool restIsRead;
    } cases[] = {
        {"0", true},    {"-0", true},   {"-2", true},    {"1e-50", true}, // underflows to 0
        {"nan", false}, {"inf", false}, {"-inf", false}, {"1e39", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.multiplier);
        std::ofstream(directory.Path() / "shader_options.bin", std::ios::binary)
            << std::string("\x01\n\x01\n\x01\n\x00\n", 8) << c.multiplier << "\n7\n12\n";
        SmartPtr<ShaderOptions> options(new ShaderOptions("unused"));
        options->SetFilePath((directory.Path() / "shader_options.bin").string());
        options->SetSunlightMultiplier(2.0f);
        // Load reports false whenever a value is refused or unreadable, even when later values
        // were taken.
        EXPECT_FALSE(options->Load());
        EXPECT_EQ(options->GetSunlightMultiplier(), 2.0f);
        // Unread values keep their defaults: integer 1 and divisor 15.
        EXPECT_EQ(options->GetCarriedInteger(), c.restIsRead ? 7 : 1);
        EXPECT_EQ(options->GetHDRDivisor(), c.restIsRead ? 12.0f : 15.0f);
        options->SetFilePath("");
    }

    // Multiplier 2.5 and integer 7 are accepted, the divisor -3 is refused and stays 15, and the
    // sky brightness 33 after it is still read.
    std::ofstream(directory.Path() / "shader_options.bin", std::ios::binary)
        << std::string("\x01\n\x01\n\x01\n\x00\n", 8) << "2.5\n7\n-3\n33\n";
    SmartPtr<ShaderOptions> options(new ShaderOptions);
    options->SetFilePath("");
    EXPECT_EQ(options->GetSunlightMultiplier(), 2.5f);
    EXPECT_EQ(options->GetHDRDivisor(), 15.0f);
    EXPECT_EQ(options->GetSkyBrightness(), 33.0f);
}

TEST_F(ShaderOptionsFile, AFileThatCannotBeWrittenIsReportedAndLeavesNothingBehind) {
    SmartPtr<ShaderOptions> options(new ShaderOptions);
    // The "missing" folder is never created, so Save fails and reports false.
    options->SetFilePath((directory.Path() / "missing" / "shader_options.bin").string());
    EXPECT_FALSE(options->Save());
    options->SetFilePath((directory.Path() / "shader_options.bin").string());
    EXPECT_TRUE(options->Save());
    // Only the file saved in the working directory remains; the failed save left nothing anywhere
    // in the temporary directory.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(directory.Path()), std::filesystem::directory_iterator()), 1);
}

} // namespace
} // namespace velk::visual::test
