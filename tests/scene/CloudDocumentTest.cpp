#include "scene/CloudDocument.h"

#include "../base/FullDisk.h"
#include "clouds/CloudSamples.h"
#include "graph/LargestAllocation.h"
#include "graph/camera/Camera.h"
#include "graph/xml/XmlElement.h"
#include "scene/SettingsFile.h"
#include "sky/SkyNode.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace nephora::scene {
namespace {

using velk::base::Result;
using velk::base::SmartPtr;
using velk::clouds::CellularCloudNode;
using namespace velk::clouds::tests;

class CloudDocumentTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return (m_Directory / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    std::filesystem::path m_Directory = [] {
        auto path = std::filesystem::temp_directory_path() /
                    ("nephora-documents-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(path);
        return path;
    }();
    ~CloudDocumentTest() override { std::filesystem::remove_all(m_Directory); }
};

// Every 0x0A of the stream is one byte more on disk (0x0D 0x0A), and reads back as it was.
TEST_F(CloudDocumentTest, LineEndsAreStoredAsOnTheFormatsHomeSystem) {
    SmartPtr<CellularCloudNode> cloud = MakeCloud();
    cloud->SetMarchSteps(10); // a 32-bit 10 in the grid block: 0A 00 00 00
    cloud->Generate();
    for (const std::string name : {"a.cloud", "a.cloudgrid"}) {
        const Result saved = SaveCloudDocument(*cloud, PathOf(name));
        ASSERT_TRUE(saved) << saved.Message();
        const std::string bytes = name == "a.cloud" ? StreamOf(*cloud) : GridFileOf(*cloud);
        const auto lineFeeds = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
        EXPECT_GE(lineFeeds, 2u);
        const std::string disk = Read(PathOf(name));
        EXPECT_EQ(disk.size(), bytes.size() + lineFeeds) << name;
        SmartPtr<CellularCloudNode> loaded(new CellularCloudNode);
        const Result read = LoadCloudDocument(*loaded, PathOf(name));
        ASSERT_TRUE(read) << read.Message();
        EXPECT_EQ(PropertiesOf(*loaded), PropertiesOf(*cloud)) << name;
        if (name == "a.cloudgrid") {
            EXPECT_EQ(GridFileOf(*loaded), bytes);
        }
    }
}

TEST_F(CloudDocumentTest, TheFormatFollowsTheTextAfterTheLastDotExactly) {
    EXPECT_EQ(GetCloudDocumentFormat("a.cloud.xml"), CloudDocumentFormat::Xml);
    EXPECT_EQ(GetCloudDocumentFormat("a.xml"), CloudDocumentFormat::Xml);
    EXPECT_EQ(GetCloudDocumentFormat("a.cloudgrid"), CloudDocumentFormat::Grid);
    EXPECT_EQ(GetCloudDocumentFormat("a.CLOUDGRID"), CloudDocumentFormat::NodeStream);
    EXPECT_EQ(GetCloudDocumentFormat("a.cloud"), CloudDocumentFormat::NodeStream);
    EXPECT_EQ(GetCloudDocumentFormat("a"), CloudDocumentFormat::NodeStream);
}

// Failures name the file, print nothing, leave the cloud as it was, and a save that cannot write
// leaves nothing behind.
TEST_F(CloudDocumentTest, FailuresAreResultsNamingTheFile) {
    SmartPtr<CellularCloudNode> cloud = MakeCloud();
    const std::string before = StreamOf(*cloud);
    std::filesystem::create_directory(PathOf("folder.cloud.xml"));
    std::filesystem::create_directory(PathOf("folder.cloud"));
    std::ofstream(PathOf("broken.cloud.xml")) << "<Graph><Class";
    std::ofstream(PathOf("short.cloudgrid"), std::ios::binary) << "\0\0\0";
    // Node streams cut short, of text, and of another class: refused whole, not applied in part.
    const std::string stream = StreamOf(*cloud);
    std::ofstream(PathOf("short.cloud"), std::ios::binary) << stream.substr(0, stream.size() / 2);
    std::ofstream(PathOf("text.cloud"), std::ios::binary) << "CentreX = 5\n";
    {
        SmartPtr<CellularCloudNode> notANumber = MakeCloud();
        notANumber->SetCloudWidth(std::numeric_limits<float>::quiet_NaN()); // the range keeps a NaN
        ASSERT_TRUE(SaveCloudDocument(*notANumber, PathOf("nan.cloud")));
        ASSERT_TRUE(SaveCloudDocument(*notANumber, PathOf("nan.cloudgrid")));
    }
    {
        std::ofstream camera(PathOf("camera.cloud"), std::ios::binary);
        SmartPtr<velk::graph::camera::Camera>(new velk::graph::camera::Camera)->RecursiveStreamOut(camera, false);
    }
    // Inputs that never end, or are far larger than any document, are refused after a bounded read
    // (a pipe without a writer is not even opened).
    ASSERT_EQ(::mkfifo(PathOf("pipe.cloud").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(PathOf("pipe.cloud.xml").c_str(), 0600), 0);
    std::ofstream(PathOf("huge.cloud.xml"))
        << "<Graph/>" << std::string(velk::graph::xml::XmlElement::LargestFileBytes, ' ');
    struct Case {
        const char* name;
        bool save;
        const char* reasonMentions;
    };
    const Case cases[] = {{"missing/a.cloud.xml", true, ""},
                          {"missing/a.cloudgrid", true, "No such file"},
                          {"folder.cloud.xml", true, ""},
                          {"missing.cloud.xml", false, ""},
                          {"broken.cloud.xml", false, ""},
                          {"missing.cloud", false, "no such file"},
                          {"folder.cloud", false, "directory"},
                          {"short.cloudgrid", false, "refused: "},
                          {"pipe.cloud", false, "not a file"},
                          {"pipe.cloud.xml", false, "not a file"},
                          {"huge.cloud.xml", false, "larger than"},
                          {"short.cloud", false, "ends inside"},
                          {"text.cloud", false, "node header"},
                          {"camera.cloud", false, "node header"},
                          {"nan.cloud", false, "CloudWidth is not a number"},
                          {"nan.cloudgrid", false, "CloudWidth is not a number"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStderr();
        const Result result =
            c.save ? SaveCloudDocument(*cloud, PathOf(c.name)) : LoadCloudDocument(*cloud, PathOf(c.name));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        ASSERT_FALSE(result);
        EXPECT_EQ(result.GetFile(), PathOf(c.name));
        EXPECT_NE(result.GetReason().find(c.reasonMentions), std::string::npos) << result.Message();
        EXPECT_EQ(StreamOf(*cloud), before);
    }
    EXPECT_FALSE(std::filesystem::exists(PathOf("missing")));
    EXPECT_TRUE(std::filesystem::is_empty(PathOf("folder.cloud.xml")));
}

// A save that fails half-way (here the disk is full: the file-size limit stops it) leaves the
// document that was there untouched and nothing beside it; what a crash left beside the document
// is never in the way of the next save.
TEST_F(CloudDocumentTest, AFailedSaveKeepsThePreviousDocumentAndLeftoversAreNotInTheWay) {
    SmartPtr<CellularCloudNode> cloud = MakeCloud();
    for (const std::string name : {"kept.cloud", "kept.cloud.xml", "kept.cloudgrid"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(SaveCloudDocument(*cloud, PathOf(name)));
        const std::string before = Read(PathOf(name));
        std::ofstream(PathOf(name) + ".saving") << "left by a crash";
        cloud->SetHumidity(0.9f);

        Result failed;
        {
            velk::base::tests::FullDisk full(100);
            failed = SaveCloudDocument(*cloud, PathOf(name));
        }
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.GetFile(), PathOf(name));
        EXPECT_EQ(Read(PathOf(name)), before);

        ASSERT_TRUE(SaveCloudDocument(*cloud, PathOf(name))) << "the leftover is in the way";
        EXPECT_NE(Read(PathOf(name)), before);
        EXPECT_EQ(Read(PathOf(name) + ".saving"), "left by a crash") << "nothing of the user's is removed";
        cloud->SetHumidity(0.55f);
    }
    for (const auto& entry : std::filesystem::directory_iterator(m_Directory))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();
}

// A settings file is written whole or not at all: a process killed in the middle of writing it
// leaves the file that was there. The writer here is killed by the system as it writes past its
// file-size limit, half-way through the file (no core dump, no handler: as kill -9 would).
TEST_F(CloudDocumentTest, ASettingsFileSurvivesAKillDuringItsWrite) {
    SmartPtr<velk::sky::SkyNode> sky(new velk::sky::SkyNode);
    const std::string path = PathOf("sky.xml");
    ASSERT_TRUE(SaveSettings(*sky, path));
    const std::string before = Read(path);
    sky->SetTimeMultiplier(60.0f);

    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const rlimit halfway{before.size() / 2, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &halfway);
        std::signal(SIGXFSZ, SIG_DFL);
        (void)SaveSettings(*sky, path);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the writer was not killed while writing";
    EXPECT_EQ(Read(path), before);
    SmartPtr<velk::sky::SkyNode> read(new velk::sky::SkyNode);
    EXPECT_TRUE(LoadSettings(*read, path, MissingSettings::Refuse));
}

// Files of 4 GiB (sparse: zeros after what was written) are read no further than a document of
// their kind can reach: no buffer of their size, and what they hold decides. Zeros are no
// document; a whole document followed by zeros is read as that document.
TEST_F(CloudDocumentTest, FourGibibyteFilesAreReadOnlyAsFarAsADocumentReaches) {
    constexpr std::uintmax_t FourGibibytes = std::uintmax_t{4} << 30;
    constexpr std::size_t LargestBuffer = std::size_t{64} << 20;
    SmartPtr<CellularCloudNode> saved = MakeCloud();
    saved->SetHumidity(0.7f);
    for (const std::string name : {"whole.cloud", "whole.cloudgrid", "whole.cloud.xml"})
        ASSERT_TRUE(SaveCloudDocument(*saved, PathOf(name)));
    struct Case {
        const char* name;
        bool document; // the file starts with a whole document
        bool loads;
    };
    const Case cases[] = {{"zeros.cloud", false, false},     {"zeros.cloudgrid", false, false},
                          {"zeros.cloud.xml", false, false}, {"whole.cloud", true, true},
                          {"whole.cloudgrid", true, true},   {"whole.cloud.xml", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.document)
            std::ofstream(PathOf(c.name), std::ios::binary).flush();
        std::filesystem::resize_file(PathOf(c.name), FourGibibytes);
        SmartPtr<CellularCloudNode> cloud = MakeCloud();
        const std::string before = StreamOf(*cloud);
        velk::testsupport::LargestAllocation largest;
        const Result result = LoadCloudDocument(*cloud, PathOf(c.name));
        EXPECT_LT(largest.Bytes(), LargestBuffer);
        EXPECT_EQ(bool(result), c.loads) << result.Message();
        EXPECT_EQ(StreamOf(*cloud), c.loads ? StreamOf(*saved) : before);
    }

    // The settings files: the sky's and the camera's.
    std::ofstream(PathOf("sky.xml"), std::ios::binary) << "<?xml version=\"1.0\"?>\n<Graph />\n";
    std::filesystem::resize_file(PathOf("sky.xml"), FourGibibytes);
    SmartPtr<velk::sky::SkyNode> sky(new velk::sky::SkyNode);
    SmartPtr<velk::graph::camera::Camera> camera(new velk::graph::camera::Camera);
    for (velk::graph::meta::Node* node :
         {static_cast<velk::graph::meta::Node*>(sky.get()), static_cast<velk::graph::meta::Node*>(camera.get())}) {
        velk::testsupport::LargestAllocation largest;
        EXPECT_FALSE(LoadSettings(*node, PathOf("sky.xml"), MissingSettings::Refuse));
        EXPECT_LT(largest.Bytes(), LargestBuffer);
    }
}

} // namespace
} // namespace nephora::scene
