/*
 * Checks the raw binary encoding used for node streams and the layout of node streams themselves.
 * Fixed-size values are written as little-endian images with no tags, and strings as a U32 length
 * followed by their characters. A read that comes up short fails and leaves its destination
 * untouched, and a large stored length is not allowed to trigger a large allocation. A node is
 * written as a header, then its fields, then the header again when its class has no stream-out of
 * its own. A group writes nothing of its own but can write a child count and its children. Reading
 * a damaged stream must leave a node's fields as they were.
 */
#include "base/SmartPtr.h"
#include "graph/LargestAllocation.h"
#include "graph/ProbeNode.h"
#include "graph/meta/Group.h"
#include "graph/meta/RawStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

namespace velk::graph::meta {
namespace {

using base::SmartPtr;
using nodestreamtest::ProbeNode;
using testbytes::Header;
using testbytes::U32;
using testsupport::LargestAllocation;

// Each int is cast to char, so values such as 0xFE become single raw bytes.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

// The exact bytes WriteRaw produces for a float, so expected streams can be built without writing
// out float bit patterns by hand.
std::string FloatImage(float value) {
    std::ostringstream out;
    WriteRaw(out, value);
    return out.str();
}

// --- Raw encodings -----------------------------------------------------------------------------

enum class Shade : std::int32_t { Light = 1, Dark = 0x01020304 };

struct Colour { // a compound value: its 16-byte in-memory image
    float r, g, b, a;
    // The defaulted comparison is needed by the round-trip helper to compare what was read with
    // what was written.
    bool operator==(const Colour&) const = default;
};

template <class T> std::string Written(const T& value) {
    std::ostringstream out;
    WriteRaw(out, value);
    return out.str();
}

// The lowest byte comes first: 0x0A0B0C0D is written as 0D 0C 0B 0A, and -2 is its 32-bit
// two's-complement image FE FF FF FF. The enumeration is written as its std::int32_t value.
// Strings have no terminator, so the empty string is just U32(0).
TEST(RawStream, EncodingsAreLittleEndianImagesWithoutTags) {
    EXPECT_EQ(Written(true), Bytes({1}));
    EXPECT_EQ(Written(false), Bytes({0}));
    EXPECT_EQ(Written(std::uint32_t{0x0A0B0C0D}), Bytes({0x0D, 0x0C, 0x0B, 0x0A}));
    EXPECT_EQ(Written(-2), Bytes({0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Written(1.0f), Bytes({0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(Written(Shade::Dark), Bytes({0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(Written(Colour{1, 1, 1, 1}).size(), 16u);
    EXPECT_EQ(Written(std::string("sky")), U32(3) + "sky");
    EXPECT_EQ(Written(std::string()), U32(0));
}

// Every encoding read back from what was written, then from every shorter prefix of it: a prefix
// must report failure and leave the destination exactly as it was.
template <class T> void ExpectRoundTripAndRefusedPrefixes(const T& value, const T& untouched) {
    // The loop tries every strict prefix, from empty up to one byte short, and each must fail
    // without touching the untouched value.
    const std::string whole = Written(value);
    {
        std::istringstream in(whole);
        T read = untouched;
        EXPECT_TRUE(ReadRaw(in, read));
        EXPECT_EQ(read, value);
    }
    for (std::size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(::testing::Message() << length << " of " << whole.size() << " bytes");
        std::istringstream in(whole.substr(0, length));
        T read = untouched;
        EXPECT_FALSE(ReadRaw(in, read));
        EXPECT_EQ(read, untouched);
    }
}

TEST(RawStream, TruncatedInputLeavesEveryKindOfDestinationUnchanged) {
    {
        SCOPED_TRACE("bool");
        ExpectRoundTripAndRefusedPrefixes(false, true);
    }
    {
        SCOPED_TRACE("u32");
        ExpectRoundTripAndRefusedPrefixes(std::uint32_t{0xDEADBEEF}, std::uint32_t{7});
    }
    {
        SCOPED_TRACE("int");
        ExpectRoundTripAndRefusedPrefixes(-123456, 42);
    }
    {
        SCOPED_TRACE("float");
        ExpectRoundTripAndRefusedPrefixes(0.125f, 9.5f);
    }
    {
        SCOPED_TRACE("enumeration");
        ExpectRoundTripAndRefusedPrefixes(Shade::Dark, Shade::Light);
    }
    {
        SCOPED_TRACE("compound");
        ExpectRoundTripAndRefusedPrefixes(Colour{0.1f, 0.2f, 0.3f, 0.4f}, Colour{9, 9, 9, 9});
    }
    {
        SCOPED_TRACE("string");
        ExpectRoundTripAndRefusedPrefixes(std::string("cumulus"), std::string("old"));
    }
}

// The length prefix claims about 4 GiB while only three bytes follow. The read must fail, keep
// "old" and never allocate 1 MiB or more along the way.
TEST(RawStream, HugeStoredStringLengthIsNotTrusted) {
    std::istringstream in(U32(0xFFFFFFFF) + "abc");
    std::string read = "old";
    LargestAllocation largest;
    EXPECT_FALSE(ReadRaw(in, read));
    EXPECT_LT(largest.Bytes(), 1u << 20);
    EXPECT_EQ(read, "old");
}

// A huge or endless input is read no further than the longest text a node stream may hold.
TEST(RawStream, TextLongerThanAnyStreamedTextIsRefusedUnread) {
    // One byte over the limit is refused once the prefix has been read. After clear(), tellg() is
    // 4, which shows that only the length was consumed. A string of exactly LargestStreamedText
    // characters is still accepted.
    std::istringstream tooLong(U32(LargestStreamedText + 1) + std::string(LargestStreamedText + 1, 'x'));
    std::string read = "old";
    EXPECT_FALSE(ReadRaw(tooLong, read));
    EXPECT_EQ(read, "old");
    EXPECT_TRUE(tooLong.fail());
    tooLong.clear();
    EXPECT_EQ(tooLong.tellg(), 4);

    std::istringstream longest(U32(LargestStreamedText) + std::string(LargestStreamedText, 'y'));
    EXPECT_TRUE(ReadRaw(longest, read));
    EXPECT_EQ(read, std::string(LargestStreamedText, 'y'));
}

// --- Node header and composition ---------------------------------------------------------------

TEST(NodeStream, HeaderOfANodeWithA31CharacterNameIs43Bytes) {
    // The header adds up to 4 + 4 + 31 + 4 = 43 bytes: a zero U32, the name length 0x1F (31), the
    // 31 name characters and a U32 of 1.
    ProbeNode node;
    std::ostringstream out;
    out << node;
    const std::string bytes = out.str();

    const std::string expectedHeader =
        Bytes({0, 0, 0, 0, 0x1F, 0, 0, 0}) + "velk::nodestreamtest::ProbeNode" + Bytes({1, 0, 0, 0});
    ASSERT_EQ(expectedHeader.size(), 43u);
    ASSERT_GE(bytes.size(), 43u);
    EXPECT_EQ(bytes.substr(0, 43), expectedHeader);
    EXPECT_EQ(Header(ProbeNode::kQualifiedName), expectedHeader);
}

TEST(NodeStream, ClassWithoutItsOwnStreamOutEndsWithASecondHeader) {
    ProbeNode node;
    node.m_Count = 10;
    node.m_HeightInMetres = 1500.0f;
    std::ostringstream out;
    // The expected output is the header, m_Count as a U32, the height as a raw float image, and
    // then the same header again.
    node.RecursiveStreamOut(out, true); // the flag means nothing to a non-group class

    const std::string header = Header(ProbeNode::kQualifiedName);
    EXPECT_EQ(out.str(), header + U32(10) + FloatImage(1500.0f) + header);
}

TEST(NodeStream, GroupWritesNoHeaderOfItsOwn) {
    SmartPtr<Group> group(new Group);
    std::ostringstream plain;
    plain << *group;
    EXPECT_EQ(plain.str(), "");

    // What the node header writer makes of a group: 4 + 4 + 24 + 4 bytes.
    std::ostringstream header;
    // Calling Node::RecursiveStreamOut by its qualified name skips Group's override and shows the
    // base header for a 24-character name: 4 + 4 + 24 + 4 = 36 bytes.
    group->Node::RecursiveStreamOut(header, false);
    EXPECT_EQ(header.str(), Bytes({0, 0, 0, 0, 24, 0, 0, 0}) + "velk::graph::meta::Group" + Bytes({1, 0, 0, 0}));
    EXPECT_EQ(header.str().size(), 36u);
}

// The recursive output is U32(3) followed by each child written non-recursively. inner, written
// non-recursively, adds no bytes, so only the two ProbeNodes follow the count. The non-recursive
// output is empty.
TEST(NodeStream, RecursiveGroupStreamHoldsTheChildCountAndEachChild) {
    SmartPtr<Group> group(new Group);
    auto* first = new ProbeNode;
    first->m_Count = 1;
    auto* second = new ProbeNode;
    second->m_Count = 2;
    auto* inner = new Group;
    inner->AddChild(new ProbeNode); // not written: children are written non-recursively
    group->AddChild(first);
    group->AddChild(inner);
    group->AddChild(second);

    std::ostringstream out;
    group->RecursiveStreamOut(out, true);

    std::ostringstream expected;
    WriteRaw(expected, std::uint32_t{3});
    first->RecursiveStreamOut(expected, false);
    second->RecursiveStreamOut(expected, false);
    EXPECT_EQ(out.str(), expected.str());

    std::ostringstream flat;
    group->RecursiveStreamOut(flat, false);
    EXPECT_EQ(flat.str(), "");
}

// Whatever the flag says, the group reads no bytes (tellg() stays 0) and adds no child.
TEST(NodeStream, GroupReadsNothingWhateverTheFlag) {
    SmartPtr<Group> group(new Group);
    const std::string bytes = U32(1) + Header(ProbeNode::kQualifiedName);
    for (bool recursive : {false, true}) {
        std::istringstream in(bytes);
        group->RecursiveStreamIn(in, recursive);
        EXPECT_EQ(in.tellg(), 0);
        EXPECT_EQ(group->GetNumChildren(), 0u);
    }
}

// Reading must consume the node's bytes exactly, trailing header included, so the next >> finds
// "tail".
TEST(NodeStream, ReadingIntoAnExistingNodeConsumesBothHeadersWhole) {
    ProbeNode written;
    written.m_Count = 0x0A0A0A0A;
    written.m_HeightInMetres = -3.5f;
    std::stringstream stream;
    stream << written;
    stream << "tail";

    ProbeNode read;
    stream >> read;

    EXPECT_EQ(read.m_Count, written.m_Count);
    EXPECT_EQ(read.m_HeightInMetres, written.m_HeightInMetres);
    std::string rest;
    stream >> rest;
    EXPECT_EQ(rest, "tail");
}

// --- Short and damaged streams -----------------------------------------------------------------

TEST(NodeStream, ShortOrDamagedStreamsLeaveTheNodeAsItWas) {
    // count starts at 77 and height at 250. A field changes only once it has been read whole. Only
    // the last case gets that far for count, which becomes 5, and no case reaches the second field
    // in full.
    const std::string name = ProbeNode::kQualifiedName;
    const std::string header = Header(name);
    // The node starts with count 77 and height 250 m; only a field read whole may change.
    const struct {
        const char* what;
        std::string bytes;
        std::uint32_t count;
    } cases[] = {
        {"empty stream", "", 77},
        {"marker cut short", Bytes({0, 0}), 77},
        {"name length cut short", U32(0) + Bytes({31, 0}), 77},
        {"name length 0xFFFFFFFF", U32(0) + U32(0xFFFFFFFF) + "velk::" + U32(1) + U32(5), 77},
        {"name cut short", U32(0) + U32(31) + name.substr(0, 10), 77},
        {"end marker missing", U32(0) + U32(31) + name, 77},
        {"first field cut short", header + Bytes({5, 0}), 77},
        {"second field cut short", header + U32(5) + Bytes({0, 0, 0x80}), 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeNode node;
        node.m_Count = 77;
        node.m_HeightInMetres = 250.0f;
        std::istringstream in(c.bytes);
        {
            // Measures the largest allocation made during this read only; it must stay under 1 MiB
            // for every case.
            LargestAllocation largest;
            in >> node;
            EXPECT_LT(largest.Bytes(), 1u << 20);
        }
        EXPECT_EQ(node.m_Count, c.count);
        EXPECT_EQ(node.m_HeightInMetres, 250.0f);
    }
}

} // namespace
} // namespace velk::graph::meta
