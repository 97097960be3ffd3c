#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

namespace velk::graph::xml {

// A thin handle on one element of an XML document, offering just what the node files need. The
// document's top node holds the top-level elements; node files have two of them ("Graph" and the
// node's "Class") after the declaration, so documents are read and written as fragments.
class XmlElement {
public:
    // A new, empty document; its top node.
    static XmlElement CreateTopNode();
    // Node files are a few kilobytes; a larger file than this is refused unread.
    static constexpr std::size_t LargestFileBytes = std::size_t{16} << 20;

    // Parses a whole file. On failure the result is empty and `error` holds the reason: the file
    // cannot be opened, is larger than LargestFileBytes, or is not well-formed (with the parser's
    // reason).
    static XmlElement OpenFile(const std::string& path, std::string& error);

    XmlElement();
    ~XmlElement();
    XmlElement(const XmlElement&);
    XmlElement& operator=(const XmlElement&);

    bool IsEmpty() const;
    // Appends a child element and returns it.
    XmlElement AddChild(const std::string& name);
    // Appends an attribute (attributes keep the order of the calls); the library escapes the value.
    void AddAttribute(const std::string& name, const std::string& value);
    // The attribute's value, or null when it is missing.
    const char* GetAttribute(const std::string& name) const;
    std::string GetName() const;
    // Element children only (the declaration, comments and text are skipped).
    int ChildCount() const;
    XmlElement GetChild(int index) const;
    // Writes the whole document, declaration first, indented. The text is laid out in memory
    // first, so a file that cannot be opened for writing is never created or truncated, and a
    // file created here is removed again when the write fails. False with the reason in `error`.
    bool WriteToFile(const std::string& path, std::string& error) const;

private:
    XmlElement(std::shared_ptr<pugi::xml_document> document, const pugi::xml_node& node);

    std::shared_ptr<pugi::xml_document> m_Document;
    std::unique_ptr<pugi::xml_node> m_Node;
};

} // namespace velk::graph::xml
