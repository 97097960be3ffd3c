#pragma once

#include "base/RefPtr.h"
#include "base/Result.h"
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
// Every load and save returns what it came to: success, or a failure naming the file and the
// reason. A file that is not well-formed, larger than any node file (XmlElement::LargestFileBytes)
// or that holds another class than the node's, is refused and leaves the node unchanged: the whole document is parsed
// before anything is applied. Refusals are also reported on standard error ("<file>: <reason>") unless the caller
// switches that off; a file that cannot be opened or written is only a failure result, as nothing was read or written.
// Only classes the node factory knows can be created from a file.
class XMLNode : public meta::Group, public XMLInterface {
public:
    XMLNode();
    ~XMLNode() override;

    // The document is laid out before the file is opened: a target that cannot be opened for
    // writing (a missing folder, no permission, a directory) is left untouched, and a file this
    // save created is removed again when writing it fails.
    base::Result SaveNode(meta::Node* node, const std::string& filename, bool graph) override;
    // Null when the file cannot be read, is refused or marks no node as root;
    // GetLastResult() then says why.
    meta::Node* LoadNode(const std::string& filename, bool flag) override;
    base::Result LoadNode(meta::Node* node, const std::string& filename, bool flag) override;
    // The class a single-node file holds (its top-level "Class" element), or empty with the reason
    // in `error`.
    static std::string GetFileClass(const std::string& filename, std::string& error);
    // What the last load or save of this object came to.
    const base::Result& GetLastResult() const { return m_LastResult; }
    // Whether refusals are also written to standard error (on by default).
    void SetReportErrors(bool report) { m_ReportErrors = report; }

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
    // Records the outcome of a load or save and returns it.
    const base::Result& Finish(base::Result result);
    // The same for a refused file, which is also reported on standard error unless switched off.
    const base::Result& Refuse(const std::string& filename, const std::string& reason);

    meta::TrackerList m_Trackers;
    meta::Tracker<XMLNode, meta::Node, unsigned long> m_Nodes{this, m_Trackers};
    std::unique_ptr<MetaPropertyInterface> m_Properties;
    meta::Node* m_Root = nullptr;
    base::Result m_LastResult;
    bool m_ReportErrors = true;
};

} // namespace velk::graph::xml
