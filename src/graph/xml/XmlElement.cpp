/*
 * Wraps pugixml behind handles that share their document. Each XmlElement holds a shared pointer
 * to the document and its own copy of a node handle, so children returned by AddChild or GetChild
 * keep the document alive. OpenFile reads a bounded file and parses it as a fragment, keeping the
 * declaration. WriteToFile lays out the whole document in memory before a single atomic write.
 */
#include "graph/xml/XmlElement.h"

#include "base/Files.h"

#include <pugixml.hpp>

namespace velk::graph::xml {

// A default element has no document and a null node, which IsEmpty reports; failures return such
// an element.
XmlElement::XmlElement() : m_Node(std::make_unique<pugi::xml_node>()) {}
XmlElement::~XmlElement() = default;
XmlElement::XmlElement(const XmlElement& other)
    : m_Document(other.m_Document), m_Node(std::make_unique<pugi::xml_node>(*other.m_Node)) {}
// Assignment re-points this handle at the other's node and document; no XML is copied.
XmlElement& XmlElement::operator=(const XmlElement& other) {
    m_Document = other.m_Document;
    *m_Node = *other.m_Node;
    return *this;
}
XmlElement::XmlElement(std::shared_ptr<pugi::xml_document> document, const pugi::xml_node& node)
    : m_Document(std::move(document)), m_Node(std::make_unique<pugi::xml_node>(node)) {}

XmlElement XmlElement::CreateTopNode() {
    auto document = std::make_shared<pugi::xml_document>();
    return XmlElement(document, *document);
}

XmlElement XmlElement::OpenFile(const std::string& path, std::string& error) {
    // Read with a bound, so that a huge file or an endless stream is refused after a bounded read.
    const base::BoundedRead file = base::ReadFileBounded(path, LargestFileBytes);
    if (!file.opened) {
        error = "cannot be opened";
        return XmlElement();
    }
    if (file.tooLong) {
        // LargestFileBytes >> 20 gives 16 for the 16 MiB bound.
        error = "larger than " + std::to_string(LargestFileBytes >> 20) + " MiB: not a node file";
        return XmlElement();
    }
    const std::string& text = file.bytes;
    auto document = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result result = document->load_buffer(
        text.data(), text.size(), pugi::parse_default | pugi::parse_fragment | pugi::parse_declaration);
    if (!result) {
        error = "not a well-formed XML file: " + std::string(result.description()) + " at offset " +
                std::to_string(result.offset);
        return XmlElement();
    }
    // The top node is the document itself, which holds the top-level elements.
    return XmlElement(document, *document);
}

bool XmlElement::IsEmpty() const { return m_Node->empty(); }

XmlElement XmlElement::AddChild(const std::string& name) {
    return XmlElement(m_Document, m_Node->append_child(name.c_str()));
}

void XmlElement::AddAttribute(const std::string& name, const std::string& value) {
    m_Node->append_attribute(name.c_str()).set_value(value.c_str());
}

const char* XmlElement::GetAttribute(const std::string& name) const {
    const pugi::xml_attribute attribute = m_Node->attribute(name.c_str());
    return attribute ? attribute.value() : nullptr;
}

std::string XmlElement::GetName() const { return m_Node->name(); }

// Each call walks every child, so indexing in a loop costs linear time per call.
int XmlElement::ChildCount() const {
    int count = 0;
    for (const pugi::xml_node& child : m_Node->children())
        count += child.type() == pugi::node_element;
    return count;
}

XmlElement XmlElement::GetChild(int index) const {
    for (const pugi::xml_node& child : m_Node->children())
        if (child.type() == pugi::node_element && index-- == 0)
            return XmlElement(m_Document, child);
    return XmlElement();
}

bool XmlElement::WriteToFile(const std::string& path, std::string& error) const {
    // Elements from the default constructor or from a failed OpenFile have no document to write.
    if (!m_Document) {
        error = "nothing to write";
        return false;
    }
    struct TextWriter : pugi::xml_writer {
        void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
        std::string text;
    } writer;
    // A version declaration is added only for this write and then removed, so the document is left
    // as it was and repeated writes do not stack declarations. format_no_declaration stops pugixml
    // from adding its own.
    pugi::xml_node declaration = m_Document->prepend_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    m_Document->save(writer, "\t", pugi::format_default | pugi::format_no_declaration);
    m_Document->remove_child(declaration);

    // Written whole or not at all: a crash or a full disk never leaves a settings file cut short.
    if (const base::Result written = base::WriteBytesAtomically(path, writer.text); !written) {
        error = "cannot be written: " + written.GetReason();
        return false;
    }
    return true;
}

} // namespace velk::graph::xml
