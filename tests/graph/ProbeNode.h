#pragma once

#include "graph/meta/Node.h"
#include "graph/meta/RawStream.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

// A node class for stream tests, composed the way a node class derived directly from Node and
// declaring no StreamOut of its own is: node header, its own fields, then the header a second time
// (the class "sees" Node's header writer as its StreamOut).
//
// Its qualified name has 31 characters, so its header is 4 + 4 + 31 + 4 = 43 bytes.
namespace velk::nodestreamtest {

class ProbeNode : public graph::meta::Node {
public:
    static constexpr const char* kQualifiedName = "velk::nodestreamtest::ProbeNode";

    static graph::meta::Node* Creator() { return new ProbeNode; }

    std::ostream& RecursiveStreamOut(std::ostream& stream, bool recursive) const override {
        Node::RecursiveStreamOut(stream, recursive);
        graph::meta::WriteRaw(stream, m_Count);
        graph::meta::WriteRaw(stream, m_HeightInMetres);
        return StreamOut(stream);
    }

    std::istream& RecursiveStreamIn(std::istream& stream, bool recursive) override {
        Node::RecursiveStreamIn(stream, recursive);
        graph::meta::ReadRaw(stream, m_Count);
        graph::meta::ReadRaw(stream, m_HeightInMetres);
        return StreamIn(stream);
    }

    std::uint32_t m_Count = 0;
    float m_HeightInMetres = 0.0f;
};

} // namespace velk::nodestreamtest

namespace velk::graph::meta::testbytes {

// Little-endian image of a u32, as node streams store it.
inline std::string U32(std::uint32_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
            static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
}

// The node header: marker 0, name length, name without terminator, end marker 1.
inline std::string Header(const std::string& className) {
    return U32(0) + U32(static_cast<std::uint32_t>(className.size())) + className + U32(1);
}

} // namespace velk::graph::meta::testbytes
