#pragma once

#include "base/RefPtr.h"
#include "graph/meta/Group.h"
#include "graph/meta/Trackers.h"
#include "graph/xml/XMLInterface.h"

#include <memory>
#include <string>
#include <vector>

class InterfaceProperty;
class MetaPropertyInterface;

namespace velk::graph::xml {

class XmlElement;

// Saves nodes to XML files and loads them back, by property name through the reflection-bound
// property interface. Single-node files (the cloud document ".cloud.xml" and the settings files)
// hold, after the declaration, an empty "Graph" element and the node's "Class" element with
// nested "Class" elements for its base-class parts and "Property" elements for its values. The
// graph form lists every node below the saved one in "Graph" with ids and child links.
//
// A file that is not well-formed, or that holds another class than the node's, is reported on
// standard error and leaves the node unchanged: the whole document is parsed before anything is
// applied. Only classes the node factory knows can be created from a file.
class XMLNode : public meta::Group, public XMLInterface {
public:
    XMLNode();
    ~XMLNode() override;

    void SaveNode(meta::Node* node, const std::string& filename, bool graph) override;
    meta::Node* LoadNode(const std::string& filename, bool flag) override;
    void LoadNode(meta::Node* node, const std::string& filename, bool flag) override;
    // The class a single-node file holds (its top-level "Class" element), or empty with the reason
    // in `error`.
    static std::string GetFileClass(const std::string& filename, std::string& error);
    // Why the last load refused its file; empty after a load that applied it.
    const std::string& GetLastError() const { return m_LastError; }

    void ChildAdded(meta::Node* node, std::vector<meta::Node*>& path) override;
    void ChildRemoved(meta::Node* node) override;
    void ChildModified(meta::Node* node) override;

private:
    using Row = base::RefPtr<InterfaceProperty>;

    void WriteRows(XmlElement& parent, const std::vector<Row>& rows);
    void WriteNodeProperties(XmlElement& element, meta::Node* node);
    void ApplyProperties(const XmlElement& element, const std::vector<Row>& rows);
    void ReadNodes(const XmlElement& element, std::vector<XmlElement>& nodeElements);
    meta::Node* FindById(unsigned long id) const;
    void Refuse(const std::string& filename, const std::string& reason);

    meta::TrackerList m_Trackers;
    meta::Tracker<XMLNode, meta::Node, unsigned long> m_Nodes{this, m_Trackers};
    std::unique_ptr<MetaPropertyInterface> m_Properties;
    meta::Node* m_Root = nullptr;
    std::string m_LastError;
};

} // namespace velk::graph::xml
