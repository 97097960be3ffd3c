#include "scene/CloudDocument.h"

#include "clouds/CloudSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace velk::clouds {
namespace {

using base::SmartPtr;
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
                    ("nephora-clouds-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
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
        std::string error;
        ASSERT_TRUE(SaveCloudDocument(*cloud, PathOf(name), error)) << error;
        const std::string bytes = name == "a.cloud" ? StreamOf(*cloud) : GridFileOf(*cloud);
        const auto lineFeeds = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
        EXPECT_GE(lineFeeds, 2u);
        const std::string disk = Read(PathOf(name));
        EXPECT_EQ(disk.size(), bytes.size() + lineFeeds) << name;
        SmartPtr<CellularCloudNode> loaded(new CellularCloudNode);
        ASSERT_TRUE(LoadCloudDocument(*loaded, PathOf(name), error)) << error;
        EXPECT_EQ(PropertiesOf(*loaded), PropertiesOf(*cloud)) << name;
        if (name == "a.cloudgrid") {
            EXPECT_EQ(GridFileOf(*loaded), bytes);
        }
    }
}

TEST_F(CloudDocumentTest, FormatsAndErrorsNameTheFile) {
    EXPECT_EQ(GetCloudDocumentFormat("a.cloud.xml"), CloudDocumentFormat::Xml);
    EXPECT_EQ(GetCloudDocumentFormat("a.cloudgrid"), CloudDocumentFormat::Grid);
    EXPECT_EQ(GetCloudDocumentFormat("a.CLOUDGRID"), CloudDocumentFormat::NodeStream);
    EXPECT_EQ(GetCloudDocumentFormat("a"), CloudDocumentFormat::NodeStream);

    SmartPtr<CellularCloudNode> cloud(new CellularCloudNode);
    std::string error;
    EXPECT_FALSE(LoadCloudDocument(*cloud, PathOf("missing.cloud"), error));
    EXPECT_NE(error.find("missing.cloud"), std::string::npos);
    std::ofstream(PathOf("short.cloudgrid"), std::ios::binary) << "\0\0\0";
    EXPECT_FALSE(LoadCloudDocument(*cloud, PathOf("short.cloudgrid"), error));
    EXPECT_NE(error.find("short.cloudgrid: refused: "), std::string::npos) << error;
}

} // namespace
} // namespace velk::clouds
