/*
 * Tests the type-name helpers on small classes of the test's own. The names come from the dynamic
 * type behind a base pointer or from a type_info. Qualified and unqualified names are checked,
 * along with the empty name for a null object. PtrNameToTypeName is checked on stripping class and
 * struct keywords and pointer marks, and on the error line it writes for null text.
 */
#include "base/TypeNames.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

// Stand-ins for node classes, in a namespace of their own so they cannot collide with real ones.
namespace velk::typenamestest {
class Node {
public:
    // The virtual destructor makes Node polymorphic, so typeid through a Node pointer reports the
    // derived class.
    virtual ~Node() = default;
};
class CloudNode : public Node {};
template <typename T> class Holder : public Node {};
} // namespace velk::typenamestest

namespace velk::base {
namespace {

using typenamestest::CloudNode;
using typenamestest::Holder;
using typenamestest::Node;

TEST(TypeNames, NamesTheMostDerivedClassBehindABasePointer) {
    const CloudNode cloud;
    const Node* node = &cloud;
    EXPECT_EQ(GetQualifiedTypeName(node), "velk::typenamestest::CloudNode");
    EXPECT_EQ(GetUnqualifiedTypeName(node), "CloudNode");
    // The type_info overload must give the same name as the pointer overload.
    EXPECT_EQ(GetQualifiedTypeName(typeid(cloud)), "velk::typenamestest::CloudNode");
}

TEST(TypeNames, NullObjectHasNoName) {
    const Node* none = nullptr;
    EXPECT_EQ(GetQualifiedTypeName(none), "");
    EXPECT_EQ(GetUnqualifiedTypeName(none), "");
}

TEST(TypeNames, UnqualifiedNameIgnoresScopesInsideTemplateArguments) {
    const Holder<CloudNode> holder;
    const Node* node = &holder;
    EXPECT_EQ(GetQualifiedTypeName(node), "velk::typenamestest::Holder<velk::typenamestest::CloudNode>");
    // Only the scopes before the template arguments are removed; the scopes inside them stay.
    EXPECT_EQ(GetUnqualifiedTypeName(node), "Holder<velk::typenamestest::CloudNode>");
    EXPECT_EQ(GetUnqualifiedTypeName(typeid(int)), "int");
}

TEST(PtrNameToTypeName, RemovesClassKeywordsAndPointerMarks) {
    const struct {
        const char* text;
        std::string typeName;
    } cases[] = {
        {"class velk::clouds::CellularCloudNode *", "velk::clouds::CellularCloudNode"},
        {"struct velk::sky::float4*", "velk::sky::float4"},
        {"velk::sky::SkyNode * *", "velk::sky::SkyNode"},
        {"class velk::Holder<class velk::Node> *", "velk::Holder<velk::Node>"},
        {"velk::Superclass *", "velk::Superclass"}, // "class " here ends a longer word
        {"velk::Substruct *", "velk::Substruct"},
        {"float", "float"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        // The keywords are removed only as whole words, which is why "Superclass" and "Substruct"
        // survive intact.
        EXPECT_EQ(PtrNameToTypeName(c.text), c.typeName);
    }
}

TEST(PtrNameToTypeName, NullTextIsReportedOnStandardError) {
    std::ostringstream captured;
    // cerr's buffer is swapped to capture the output, and the original is put back before any
    // assertion, so a failure cannot leave cerr redirected.
    std::streambuf* const original = std::cerr.rdbuf(captured.rdbuf());
    const std::string result = PtrNameToTypeName(nullptr);
    std::cerr.rdbuf(original);

    EXPECT_EQ(result, "invalid type");
    EXPECT_EQ(captured.str(), "velk::base::PtrNameToTypeName: Invalid type pointer.\n");
}

} // namespace
} // namespace velk::base
