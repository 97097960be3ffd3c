/*
 * Tests NodeFactory's lookup of creators by qualified name, the announcements written by
 * AddCreator and RemoveCreator, and CreateFromStream, which reads a header and builds the named
 * node. The NodeFactoryStream fixture registers ProbeNode on a private factory with its
 * announcement swallowed. CapturedOutput redirects std::cout for a scope, LargestAllocation bounds
 * the memory a damaged header may request, and ThrowingNode counts its destructions to prove a
 * half-read node is deleted.
 */
#include "reflection/NodeFactory.h"
#include "base/SmartPtr.h"
#include "graph/LargestAllocation.h"
#include "graph/ProbeNode.h"
#include "graph/meta/Group.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace velk::reflection {
namespace {

using base::SmartPtr;
using graph::meta::Group;
using graph::meta::Node;
using graph::meta::testbytes::Header;
using graph::meta::testbytes::U32;
using nodestreamtest::ProbeNode;
using testsupport::LargestAllocation;

// Standard output of a block, for the factory's registration lines.
class CapturedOutput {
public:
    // m_Captured is declared before m_Original, so it is already constructed when its buffer is
    // handed to std::cout here.
    CapturedOutput() : m_Original(std::cout.rdbuf(m_Captured.rdbuf())) {}
    // Restores the original buffer before m_Captured is destroyed, so later output never reaches a
    // dead buffer.
    ~CapturedOutput() { std::cout.rdbuf(m_Original); }
    std::string Text() const { return m_Captured.str(); }

private:
    std::ostringstream m_Captured;
    std::streambuf* m_Original;
};

// A node whose stream reader fails by throwing, as a reader over a stream with exceptions on does.
class ThrowingNode : public Node {
public:
    // Static, so it persists across tests; each test that checks it resets it first.
    static inline int s_Destroyed = 0;
    ~ThrowingNode() override { ++s_Destroyed; }
    std::istream& RecursiveStreamIn(std::istream&, bool) override { throw std::runtime_error("damaged"); }
};

TEST(NodeFactory, GroupIsCreatableByItsQualifiedName) {
    NodeFactory& factory = NodeFactory::GetInstance();
    EXPECT_EQ(factory.GetCreatorMap().count("velk::graph::meta::Group"), 1u);

    SmartPtr<Node> first(factory.Create("velk::graph::meta::Group"));
    auto* group = dynamic_cast<Group*>(first.get());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->referenceCount(), 1); // created unowned; the only reference is ours
    EXPECT_EQ(group->GetNumChildren(), 0u);
    EXPECT_EQ(group->GetNumParents(), 0u);

    SmartPtr<Node> second(factory.Create("velk::graph::meta::Group"));
    EXPECT_NE(second.get(), first.get());
}

TEST(NodeFactory, UnknownNamesCreateNothing) {
    NodeFactory& factory = NodeFactory::GetInstance();
    EXPECT_EQ(factory.Create("velk::graph::meta::Nothing"), nullptr);
    EXPECT_EQ(factory.Create("Group"), nullptr); // only the qualified name is a key
    EXPECT_EQ(factory.Create(""), nullptr);
    EXPECT_EQ(factory.Create("velk::graph::meta::Node"), nullptr); // publishes no Creator
}

TEST(NodeFactory, AddAndRemoveCreatorAnnounceThemselves) {
    // A local factory rather than the singleton starts with an empty map, which the empty() check
    // below relies on, and leaves other tests unaffected.
    NodeFactory factory;
    CapturedOutput output;
    factory.AddCreator(ProbeNode::kQualifiedName, [] { return new Group; });
    factory.AddCreator(ProbeNode::kQualifiedName, &ProbeNode::Creator); // replaces the first
    SmartPtr<Node> created(factory.Create(ProbeNode::kQualifiedName));
    EXPECT_NE(dynamic_cast<ProbeNode*>(created.get()), nullptr);

    factory.RemoveCreator(ProbeNode::kQualifiedName);
    EXPECT_EQ(factory.Create(ProbeNode::kQualifiedName), nullptr);
    EXPECT_TRUE(factory.GetCreatorMap().empty());

    // Each AddCreator call is announced, even the one that only replaces an existing creator.
    EXPECT_EQ(output.Text(), "NodeFactory::AddCreator(velk::nodestreamtest::ProbeNode)\n"
                             "NodeFactory::AddCreator(velk::nodestreamtest::ProbeNode)\n"
                             "NodeFactory::RemoveCreator(velk::nodestreamtest::ProbeNode)\n");
}

// A program whose standard output is its result sends the announcements elsewhere, or nowhere.
TEST(NodeFactory, AnnouncementsGoWhereTheProgramSays) {
    std::ostringstream elsewhere;
    CapturedOutput output;
    NodeFactory factory;
    NodeFactory::SetReportStream(&elsewhere);
    factory.AddCreator(ProbeNode::kQualifiedName, &ProbeNode::Creator);
    // A null report stream silences announcements, so this RemoveCreator writes nowhere.
    NodeFactory::SetReportStream(nullptr);
    factory.RemoveCreator(ProbeNode::kQualifiedName);
    // The report stream is set through a static call, so it is put back on std::cout before
    // elsewhere goes out of scope.
    NodeFactory::SetReportStream(&std::cout);
    EXPECT_EQ(elsewhere.str(), "NodeFactory::AddCreator(velk::nodestreamtest::ProbeNode)\n");
    EXPECT_EQ(output.Text(), "");
}

struct NodeFactoryStream : ::testing::Test {
    NodeFactoryStream() {
        // Scoped to the constructor, so only the registration line is swallowed.
        CapturedOutput quiet;
        factory.AddCreator(ProbeNode::kQualifiedName, &ProbeNode::Creator);
    }
    NodeFactory factory;
};

TEST_F(NodeFactoryStream, CreatesTheNodeOfTheHeaderInTheWrittenState) {
    ProbeNode written;
    written.m_Count = 10;
    written.m_HeightInMetres = 820.0f;
    std::stringstream stream;
    // The trailing word shows how far CreateFromStream consumed the stream.
    stream << written << "tail";

    SmartPtr<Node> created(factory.CreateFromStream(stream, false));

    auto* probe = dynamic_cast<ProbeNode*>(created.get());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->m_Count, 10u);
    EXPECT_EQ(probe->m_HeightInMetres, 820.0f);
    EXPECT_EQ(probe->GetNumParents(), 0u);
    std::string rest;
    stream >> rest;
    EXPECT_EQ(rest, "tail"); // the second header, too, was read whole
}

TEST_F(NodeFactoryStream, UnregisteredNameLeavesTheStreamAfterTheName) {
    const std::string name = "velk::nodestreamtest::Unregistered";
    std::istringstream in(Header(name) + "fields");
    EXPECT_EQ(factory.CreateFromStream(in, false), nullptr);
    // A 4-byte marker, a 4-byte length and the 34-character name give 42, so the factory stops
    // right after the name.
    EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(8 + name.size()));
}

TEST_F(NodeFactoryStream, DamagedHeadersCreateNothing) {
    const std::string name = ProbeNode::kQualifiedName;
    // The 0xFFFFFFFF length must be rejected rather than turned into a buffer; the cut name ends
    // the stream one byte early.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty stream", ""},
        {"marker only", U32(0)},
        {"name length 0xFFFFFFFF", U32(0) + U32(0xFFFFFFFF) + "velk::" + U32(1)},
        {"name cut short", U32(0) + U32(31) + name.substr(0, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.bytes);
        // Constructed per case, so Bytes() covers only this case's CreateFromStream call.
        LargestAllocation largest;
        EXPECT_EQ(factory.CreateFromStream(in, false), nullptr);
        // Any request of 1 MiB or more counts as trusting a damaged length.
        EXPECT_LT(largest.Bytes(), 1u << 20);
    }
}

TEST_F(NodeFactoryStream, ExceptionsWhileReadingGiveNull) {
    // Thrown by the node's own reader: the half-read node is deleted.
    {
        CapturedOutput quiet;
        factory.AddCreator("velk::nodefactorytest::Throwing", [] { return new ThrowingNode; });
    }
    // Reset here so that exactly one destruction by CreateFromStream is counted.
    ThrowingNode::s_Destroyed = 0;
    std::istringstream throwing(Header("velk::nodefactorytest::Throwing"));
    EXPECT_EQ(factory.CreateFromStream(throwing, false), nullptr);
    EXPECT_EQ(ThrowingNode::s_Destroyed, 1);

    // Thrown by a stream that reports failures as exceptions, in the header and in the fields.
    const std::string header = Header(ProbeNode::kQualifiedName);
    // Six bytes end the stream inside the name length; the full header plus four bytes runs out
    // while ProbeNode's fields are being read.
    for (const std::string& bytes : {header.substr(0, 6), header + U32(3)}) {
        std::istringstream in(bytes);
        in.exceptions(std::ios::failbit | std::ios::badbit);
        Node* created = nullptr;
        // CreateFromStream must catch the stream's exceptions itself and report failure as null.
        EXPECT_NO_THROW(created = factory.CreateFromStream(in, false));
        EXPECT_EQ(created, nullptr);
    }
}

} // namespace
} // namespace velk::reflection
