/*
 * Saves and loads nodes through XMLNode using files in a per-fixture temporary directory. The
 * single-node form is checked as text for element order, escaping and omitted read-only rows, then
 * read back into fresh nodes to test clamping, repeated values, unknown names and loose type
 * spellings. Failed loads and saves are checked for their Result (file, reason, last result), for
 * what goes to standard error, and for leaving the node and the filesystem untouched. The graph
 * form is checked for rebuilding shared children and for refusing unknown classes, cycles and a
 * missing root. Each helper call creates its own XMLNode, so no result carries over between steps.
 */
#include "PanelSamples.h"

#include "base/SmartPtr.h"
#include "base/TemporaryDirectory.h"
#include "clouds/CellularCloudNode.h"
#include "graph/xml/XMLNode.h"
#include "graph/xml/XmlElement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using velk::base::SmartPtr;
using velk::graph::meta::Group;
using velk::graph::meta::Node;
using velk::graph::xml::XMLNode;
using velk::testing::panels::Cloud;

namespace {

// A file that cannot be opened reads as the empty string.
std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before the next line reads it.
void Write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

class XMLNodeTest : public ::testing::Test {
protected:
    // An empty name yields the temporary directory itself, which the failed-load cases rely on.
    std::filesystem::path File(const char* name) const { return directory.Path() / name; }
    // With graph set, the subgraph form is written, with Node elements and a Root attribute;
    // otherwise one node is written as nested Class elements.
    void Save(Node* node, const std::filesystem::path& path, bool graph = false) {
        SmartPtr<XMLNode> xml(new XMLNode);
        const velk::base::Result result = xml->SaveNode(node, path, graph);
        EXPECT_TRUE(result) << result.Message();
    }
    void Load(Node* node, const std::filesystem::path& path) {
        SmartPtr<XMLNode> xml(new XMLNode);
        const velk::base::Result result = xml->LoadNode(node, path, false);
        EXPECT_TRUE(result) << result.Message();
    }
    velk::base::tests::TemporaryDirectory directory;
};

// Returns a raw pointer owned by the caller. Every value differs from the defaults, and the title
// holds <, & and " so escaping is exercised.
Cloud* Modified() {
    Cloud* cloud = new Cloud;
    cloud->SetGridLength(128);
    cloud->SetHumidity(0.625f);
    cloud->SetWrap(false);
    cloud->SetCentre(velk::math::Vector3(100, -20.5f, 3000));
    cloud->SetOffset(-7);
    cloud->SetTitle("stratus <low> & \"grey\"");
    return cloud;
}

TEST_F(XMLNodeTest, SingleNodeFileHoldsGraphAndClassElementsInRowOrder) {
    SmartPtr<Cloud> cloud(Modified());
    Save(cloud.get(), File("cloud.cloud.xml"));
    const std::string text = Read(File("cloud.cloud.xml"));

    // rfind starting at position 0 matches only a prefix, so the declaration must open the file.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>", 0), 0u) << text;
    // Two top-level elements: the empty "Graph" and the node's class.
    const auto graph = text.find("<Graph />");
    const auto top = text.find("<Class Type=\"velk:testing:panels:Cloud\">");
    ASSERT_NE(graph, std::string::npos) << text;
    ASSERT_NE(top, std::string::npos) << text;
    EXPECT_LT(graph, top);

    const char* inOrder[] = {
        "<Class Type=\"velk:testing:panels:Field\">",
        "<Property Type=\"Category-Detail\" />",
        "<Property Name=\"GridLength\" Type=\"unsigned int\" Value=\"128\" />",
        "<Property Type=\"CategoryEnd-Detail\" />",
        "<Property Type=\"Category-Generation\" />",
        "<Property Name=\"Humidity\" Type=\"float\" Value=\"0.625\" />",
        "<Property Name=\"Wrap\" Type=\"bool\" Value=\"0\" />",
        "<Property Type=\"Action-MarchOneStep\" />",
        // A property's type is the row's type text as it is; only keys turn "::" into ":".
        "<Property Name=\"Centre\" Type=\"velk::math::Vector3\" Value=\" 100,-20.5,3000\" />",
        "<Property Name=\"Title\" Type=\"std::string\" Value=\"stratus &lt;low> &amp; &quot;grey&quot;\" />",
    };
    std::size_t at = top;
    // Each piece is searched from where the previous one was found, so out-of-order rows fail the
    // search.
    for (const char* piece : inOrder) {
        const auto found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\n" << text;
        at = found;
    }
    EXPECT_EQ(text.find("MemoryUsage"), std::string::npos) << "read-only rows are never written";
    // Only the Detail category's end row is written, so no end row for Generation is expected.
    EXPECT_EQ(text.find("CategoryEnd-Generation"), std::string::npos);
}

TEST_F(XMLNodeTest, WrittenFilesAreWellFormedOnceWrapped) {
    SmartPtr<Cloud> cloud(Modified());
    Save(cloud.get(), File("cloud.cloud.xml"));
    std::string text = Read(File("cloud.cloud.xml"));
    // Inserting a <Document> root right after the declaration makes the two top-level elements a
    // single well-formed document.
    text.insert(text.find("?>") + 2, "\n<Document>");
    Write(File("wrapped.xml"), text + "</Document>\n");
    const std::string command = "xmllint --noout '" + File("wrapped.xml").string() + "' 2>&1";
    // xmllint must be on the path; with --noout it prints nothing and exits 0 only for well-formed
    // input.
    EXPECT_EQ(std::system(command.c_str()), 0) << text;

    // The wrapped form loads too.
    SmartPtr<Cloud> fresh(new Cloud);
    Load(fresh.get(), File("wrapped.xml"));
    EXPECT_EQ(fresh->GetGridLength(), 128u);
}

TEST_F(XMLNodeTest, RoundTripRestoresEveryWritableValue) {
    SmartPtr<Cloud> cloud(Modified());
    Save(cloud.get(), File("cloud.cloud.xml"));
    SmartPtr<Cloud> fresh(new Cloud);
    Load(fresh.get(), File("cloud.cloud.xml"));
    EXPECT_EQ(fresh->GetGridLength(), 128u);
    EXPECT_FLOAT_EQ(fresh->GetHumidity(), 0.625f);
    EXPECT_FALSE(fresh->GetWrap());
    EXPECT_EQ(fresh->GetCentre(), velk::math::Vector3(100, -20.5f, 3000));
    EXPECT_EQ(fresh->GetOffset(), -7);
    EXPECT_EQ(fresh->GetTitle(), "stratus <low> & \"grey\"");
}

TEST_F(XMLNodeTest, RepeatedAndOutOfRangeValues) {
    // Two of the values are outside their ranges, Humidity appears twice, and an unknown property
    // and an unknown element are included. Load still has to succeed.
    Write(File("edited.xml"), R"(<?xml version="1.0"?>
<Graph />
<Class Type="velk:testing:panels:Cloud">
  <Class Type="velk:testing:panels:Field">
    <Property Name="GridLength" Type="unsigned int" Value="1000" />
    <Property Name="Humidity" Type="float" Value="0.1" />
    <Property Name="Humidity" Type="float" Value="0.3" />
  </Class>
  <Property Name="Offset" Type="int" Value="-99" />
  <Property Name="NoSuchProperty" Type="int" Value="5" />
  <Unknown Whatever="1" />
</Class>
)");
    SmartPtr<Cloud> cloud(new Cloud);
    Load(cloud.get(), File("edited.xml"));
    // 1000 is above the range and comes back as 512; −99 likewise comes back as −50.
    EXPECT_EQ(cloud->GetGridLength(), 512u);     // clamped
    EXPECT_FLOAT_EQ(cloud->GetHumidity(), 0.3f); // the last one wins
    EXPECT_EQ(cloud->GetOffset(), -50);
}

// The cloud node's read-only rows (memory usage, plane sizes, the values it offers renderers) are
// never written, and a file that names one changes nothing.
TEST_F(XMLNodeTest, ReadOnlyRowsOfACloudNodeAreNeitherWrittenNorRead) {
    SmartPtr<velk::clouds::CellularCloudNode> cloud(new velk::clouds::CellularCloudNode);
    cloud->SetGridWidth(32);
    cloud->SetGridLength(16);
    cloud->SetGridHeight(4);
    cloud->Generate();
    Save(cloud.get(), File("cloud.cloud.xml"));
    const std::string text = Read(File("cloud.cloud.xml"));
    for (const char* name : {"MemoryUsage", "PlaneWidth", "NumLines", "OpticalDensity", "LightDir"})
        EXPECT_EQ(text.find(name), std::string::npos) << name << "\n" << text;

    Write(File("edited.xml"), R"(<Graph/><Class Type="velk:clouds:CellularCloudNode">
  <Class Type="velk:clouds:CellularCloudGrid"><Property Name="PlaneWidth" Type="unsigned int" Value="64"/></Class>
  <Property Name="MemoryUsage" Type="unsigned int" Value="5"/>
  <Property Name="OpticalDensity" Type="float" Value="0.5"/>
  <Property Name="Density" Type="float" Value="0.004"/>
</Class>)");
    // The memory usage is captured before the load so the load can be shown not to change it.
    const unsigned memory = cloud->GetMemoryUsage();
    Load(cloud.get(), File("edited.xml"));
    EXPECT_EQ(cloud->GetPlaneWidth(), 32u);
    EXPECT_EQ(cloud->GetMemoryUsage(), memory);
    // The written Density shows through the OpticalDensity getter, even though the OpticalDensity
    // row itself was ignored.
    EXPECT_FLOAT_EQ(cloud->GetOpticalDensity(), 0.004f) << "the writable value after them still applies";
}

// Properties are found by name: the "Type" beside it may be spelled with ":" (as earlier files have
// it), with "::", or be missing; class elements are found with either spelling.
TEST_F(XMLNodeTest, PropertiesLoadWhateverTheirTypeSpelling) {
    struct Case {
        const char* classType;
        const char* propertyType;
    };
    // The third case omits the Type attribute. The fourth names a type that does not match Centre,
    // yet the value still loads by name.
    const Case cases[] = {
        {"velk:testing:panels:Field", "Type=\"velk:math:Vector3\""},
        {"velk::testing::panels::Field", "Type=\"velk::math::Vector3\""},
        {"velk:testing:panels:Field", ""},
        {"velk:testing:panels:Field", "Type=\"float\""},
    };
    for (const Case& c : cases) {
        Write(File("spelled.xml"), std::string("<Graph/><Class Type=\"velk:testing:panels:Cloud\">") +
                                       "<Class Type=\"" + c.classType + "\">" +
                                       "<Property Name=\"GridLength\" Type=\"unsigned int\" Value=\"32\"/></Class>" +
                                       "<Property Name=\"Centre\" " + c.propertyType + " Value=\"1,2,3\"/></Class>");
        SmartPtr<Cloud> cloud(new Cloud);
        Load(cloud.get(), File("spelled.xml"));
        EXPECT_EQ(cloud->GetCentre(), velk::math::Vector3(1, 2, 3)) << c.propertyType;
        EXPECT_EQ(cloud->GetGridLength(), 32u) << c.classType;
    }
}

// Each refused load is a failure naming the file and the reason, leaves the node unchanged, and is
// reported on standard error unless the caller switched that off. A file that cannot be opened (or
// a directory or a pipe) is a failure too, but nothing was read and nothing is reported.
TEST_F(XMLNodeTest, FailedLoadsNameTheFileAndLeaveTheNodeUnchanged) {
    struct Case {
        const char* name;
        const char* text; // null: the file is not written (the empty name is the test's directory)
        const char* reason;
        bool reported;
    };
    const Case cases[] = {
        {"broken.xml", "<Graph/><Class Type=\"velk:testing:panels:Cloud\"><Property Name=\"Offset\" Value=\"3\"/>",
         "not a well-formed XML file", true},
        {"other.xml", "<Graph/><Class Type=\"velk:sky:SkyNode\"><Property Name=\"Offset\" Value=\"3\"/></Class>",
         "holds settings of class velk::sky::SkyNode, not velk::testing::panels::Cloud", true},
        {"empty.xml", "", "no settings of class velk::testing::panels::Cloud", true},
        {"missing.xml", nullptr, "cannot be opened", false},
        {"", nullptr, "is a directory", false},
        {"pipe.xml", nullptr, "is not a file", false},
        {"huge.xml", nullptr, "larger than 16 MiB", true},
    };
    // A pipe may never end (or, without a writer, never start); a file far larger than any node
    // file is refused after a bounded read.
    ASSERT_EQ(::mkfifo(File("pipe.xml").c_str(), 0600), 0);
    // The file is LargestFileBytes spaces plus the 8 bytes of "<Graph/>", so it exceeds the limit
    // by 8.
    Write(File("huge.xml"), "<Graph/>" + std::string(velk::graph::xml::XmlElement::LargestFileBytes, ' '));
    for (const Case& c : cases) {
        if (c.text)
            Write(File(c.name), c.text);
        // Each case runs with reporting on and off. Output appears only when both the switch and
        // the case's reported flag are set, and it is the message plus a newline.
        for (const bool report : {true, false}) {
            SmartPtr<Cloud> cloud(new Cloud);
            SmartPtr<XMLNode> xml(new XMLNode);
            xml->SetReportErrors(report);
            testing::internal::CaptureStderr();
            const velk::base::Result result = xml->LoadNode(cloud.get(), File(c.name), false);
            const std::string printed = testing::internal::GetCapturedStderr();
            EXPECT_FALSE(result) << c.name;
            EXPECT_EQ(result.GetFile(), File(c.name).string());
            EXPECT_NE(result.GetReason().find(c.reason), std::string::npos) << result.Message();
            EXPECT_EQ(xml->GetLastResult().Message(), result.Message());
            EXPECT_EQ(printed, report && c.reported ? result.Message() + "\n" : "") << c.name;
            // The node was never modified before the load, so an Offset of 0 shows the refused
            // load left it unchanged.
            EXPECT_EQ(cloud->GetOffset(), 0) << c.name;
        }
    }
}

// A save that cannot write its file fails naming it and creates or truncates nothing.
TEST_F(XMLNodeTest, FailedSavesNameTheFileAndLeaveNothingBehind) {
    std::filesystem::create_directory(File("folder"));
    Write(File("folder/kept.txt"), "kept");
    // One target has a parent directory that does not exist; the other is an existing directory.
    const std::filesystem::path targets[] = {File("no-such-folder/cloud.xml"), File("folder")};
    SmartPtr<Cloud> cloud(Modified());
    for (const std::filesystem::path& target : targets) {
        for (const bool graph : {false, true}) {
            SmartPtr<XMLNode> xml(new XMLNode);
            testing::internal::CaptureStderr();
            const velk::base::Result result = xml->SaveNode(cloud.get(), target, graph);
            // A failed save prints nothing even with reporting left at its default.
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            EXPECT_FALSE(result) << target;
            EXPECT_EQ(result.GetFile(), target.string());
            EXPECT_NE(result.GetReason().find("cannot be written"), std::string::npos) << result.Message();
            EXPECT_EQ(xml->GetLastResult().Message(), result.Message());
        }
    }
    // The failed save did not create the missing parent, and it neither replaced nor emptied the
    // existing directory.
    EXPECT_FALSE(std::filesystem::exists(File("no-such-folder")));
    EXPECT_TRUE(std::filesystem::is_directory(File("folder")));
    EXPECT_EQ(Read(File("folder/kept.txt")), "kept");

    SmartPtr<XMLNode> xml(new XMLNode);
    EXPECT_TRUE(xml->SaveNode(cloud.get(), File("cloud.xml"), false));
    // After a successful save, the last result is a success.
    EXPECT_TRUE(xml->GetLastResult());
}

TEST_F(XMLNodeTest, GraphFormRebuildsTheSubgraph) {
    SmartPtr<Group> root(new Group);
    Group* inner = new Group;
    root->AddChild(inner);
    inner->AddChild(Modified());
    // The cloud is reached both through inner and directly from the root.
    root->AddChild(inner->GetChild(0)); // the same cloud on a second route
    root->AddChild(new Cloud);
    Save(root.get(), File("graph.xml"), true);
    // The root has no parent again once the save returns.
    EXPECT_EQ(root->GetNumParents(), 0u) << "the saved graph leaves the writer again";

    const std::string text = Read(File("graph.xml"));
    EXPECT_NE(text.find("Root=\"true\""), std::string::npos) << text;
    EXPECT_NE(text.find("Class=\"class velk:testing:panels:Cloud\""), std::string::npos) << text;

    SmartPtr<XMLNode> xml(new XMLNode);
    // This overload creates the node from the file and returns it, or null on failure.
    SmartPtr<Node> loaded(xml->LoadNode(File("graph.xml"), false));
    EXPECT_TRUE(xml->GetLastResult()) << xml->GetLastResult().Message();
    auto* group = dynamic_cast<Group*>(loaded.get());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetNumChildren(), 3u);
    auto* loadedInner = dynamic_cast<Group*>(group->GetChild(0));
    ASSERT_NE(loadedInner, nullptr);
    ASSERT_EQ(loadedInner->GetNumChildren(), 1u);
    auto* cloud = dynamic_cast<Cloud*>(loadedInner->GetChild(0));
    ASSERT_NE(cloud, nullptr);
    // The shared cloud comes back as one object reached from both parents, not as two copies.
    EXPECT_EQ(group->GetChild(1), cloud) << "a shared node stays shared";
    EXPECT_EQ(cloud->GetTitle(), "stratus <low> & \"grey\"");
    EXPECT_NE(dynamic_cast<Cloud*>(group->GetChild(2)), nullptr);
}

TEST_F(XMLNodeTest, GraphFilesCannotCreateUnknownClassesOrCycles) {
    // Node 0x2 lists the root and itself as children, and node 0x3 names a class that is not a
    // node.
    Write(File("hostile.xml"), R"(<?xml version="1.0"?>
<Graph>
  <Node Root="true" Id="0x1" Class="class velk:graph:meta:Group"><Children><Child Id="0x2"/><Child Id="0x3"/></Children></Node>
  <Node Id="0x2" Class="class velk:graph:meta:Group"><Children><Child Id="0x1"/><Child Id="0x2"/></Children></Node>
  <Node Id="0x3" Class="class std:filesystem:path"/>
</Graph>
)");
    SmartPtr<XMLNode> xml(new XMLNode);
    SmartPtr<Node> loaded(xml->LoadNode(File("hostile.xml"), false));
    auto* root = dynamic_cast<Group*>(loaded.get());
    ASSERT_NE(root, nullptr);
    // The child whose class cannot be created is dropped.
    ASSERT_EQ(root->GetNumChildren(), 1u);
    // Both edges that would close a cycle are dropped, leaving the inner group empty.
    EXPECT_EQ(dynamic_cast<Group*>(root->GetChild(0))->GetNumChildren(), 0u);

    Write(File("rootless.xml"), R"(<Graph><Node Id="0x1" Class="class velk:graph:meta:Group"/></Graph>)");
    testing::internal::CaptureStderr();
    // With reporting left on, the failure is printed and mentions the missing root. The reused
    // XMLNode's last result now names this file.
    EXPECT_EQ(xml->LoadNode(File("rootless.xml"), false), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("root"), std::string::npos);
    EXPECT_EQ(xml->GetLastResult().GetFile(), File("rootless.xml").string());
}

// Why a graph load gave no node: the result of the last load says, naming the file.
TEST_F(XMLNodeTest, GraphLoadsTellWhyTheyGaveNoNode) {
    // An unterminated tag makes the file not well-formed.
    Write(File("broken.xml"), "<Graph><Node");
    const std::pair<const char*, const char*> cases[] = {
        {"missing.xml", "cannot be opened"},
        {"broken.xml", "not a well-formed XML file"},
    };
    for (const auto& [name, reason] : cases) {
        SmartPtr<XMLNode> xml(new XMLNode);
        xml->SetReportErrors(false);
        testing::internal::CaptureStderr();
        EXPECT_EQ(xml->LoadNode(File(name), false), nullptr);
        // Reporting is off, so the reason is available only through GetLastResult.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(xml->GetLastResult().GetFile(), File(name).string());
        EXPECT_NE(xml->GetLastResult().GetReason().find(reason), std::string::npos) << xml->GetLastResult().Message();
    }
}

} // namespace
