/*
 * Writes a node, or a node with every node below it, to an XML file and reads either form back.
 * Values move by property name through the MetaPropertyInterface held in m_Properties. Saving a
 * graph adds the subgraph to this group for the duration, so the m_Nodes tracker, fed by the
 * ChildAdded, ChildRemoved and ChildModified overrides, lists its nodes and holds a numeric id for
 * each. Loading a graph creates nodes through the node factory, adds them here, and then links
 * children by those ids in a second pass. Public loads and saves end through Finish or Refuse, so
 * GetLastResult reports the last call.
 */
#include "graph/xml/XMLNode.h"

#include "base/ExceptionReason.h"
#include "base/Files.h"
#include "base/SmartPtr.h"
#include "base/TypeNames.h"
#include "graph/xml/XmlElement.h"
#include "reflection/NodeFactory.h"
#include "ui/MetaPropertyInterface.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace velk::graph::xml {

namespace {

// Replaces occurrences from left to right, and each search resumes after the inserted text. A
// replacement that contains `from` (":" into "::") is therefore not rescanned, and the loop ends.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Class names are stored with ":" for "::"; a node's class may carry a leading "class ".
std::string ToFileName(std::string name) {
    ReplaceAll(name, "::", ":");
    return name;
}

// Inverse of ToFileName that also accepts names already written with "::". For example, "velk::X"
// becomes "velk::::X" after the second step, and the third step folds it back to "velk::X".
// Likewise, "class velk:math:Vector3" gives "velk::math::Vector3".
std::string FromFileName(std::string name) {
    ReplaceAll(name, "class ", "");
    ReplaceAll(name, ":", "::");
    ReplaceAll(name, "::::", "::"); // a name already written with "::"
    return name;
}

// Upper-case hex with a "0x" prefix: 26 gives "0x1A". When loading, strtoul with base 16 accepts
// that prefix.
std::string HexId(unsigned long id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lX", id);
    return text;
}

// Nothing is read from what is not a file that opens: why not, or success. A folder or a pipe is
// refused for what it is; what is not there "cannot be opened", as any file that does not open.
base::Result OpenableFile(const std::string& path) {
    // A path that exists but is not a regular file keeps CheckRegularFile's own failure. A missing
    // path falls through to the open attempt, which fails with the common reason.
    if (base::Result file = base::CheckRegularFile(path); !file && std::filesystem::exists(path))
        return file;
    if (!std::ifstream(path))
        return base::Result::Failure(path, "cannot be opened");
    return {};
}

// The element names a node file may hold. A single root with any other name is taken by TopOf as a
// wrapper.
bool IsNodeFileElement(const std::string& name) {
    return name == "Class" || name == "Graph" || name == "Node" || name == "Property" || name == "xml";
}

// The element whose children are the file's top-level elements. A document wrapped in a single
// root of another name (as needed to make the two top-level elements one well-formed document)
// is read through its root.
XmlElement TopOf(const XmlElement& document) {
    // For example, <root><Graph/><Class/></root> yields <root>, while a document whose only child
    // is <Class> is returned as it is.
    if (document.ChildCount() == 1 && !IsNodeFileElement(document.GetChild(0).GetName()))
        return document.GetChild(0);
    return document;
}

} // namespace

// The property interface is created once and is re-pointed at each node that is read or written.
XMLNode::XMLNode() : m_Properties(std::make_unique<MetaPropertyInterface>()) {}
XMLNode::~XMLNode() = default;

// The tracker list is told of each change before the group's own handling. m_Nodes is built on
// m_Trackers, which is how nodes added below this group get listed.
void XMLNode::ChildAdded(meta::Node* node, std::vector<meta::Node*>& path) {
    m_Trackers.ChildAdded(node, path);
    Group::ChildAdded(node, path);
}

void XMLNode::ChildRemoved(meta::Node* node) {
    m_Trackers.ChildRemoved(node);
    Group::ChildRemoved(node);
}

void XMLNode::ChildModified(meta::Node* node) {
    m_Trackers.ChildModified(node);
    Group::ChildModified(node);
}

// Returns a reference to the stored copy, which stays valid only until the next load or save on
// this object.
const base::Result& XMLNode::Finish(base::Result result) {
    m_LastResult = std::move(result);
    return m_LastResult;
}

const base::Result& XMLNode::Refuse(const std::string& filename, const std::string& reason) {
    if (m_ReportErrors)
        std::cerr << filename << ": " << reason << std::endl;
    return Finish(base::Result::Failure(filename, reason));
}

// ---------------------------------------------------------------------------------------------
// Writing

// Depth first in row order; read-only rows (and what is below them) are never written. Keys
// (class rows and marker rows) are written with ":" for "::"; a property's "Type" is the row's
// type text as it is ("unsigned int", "std::string", "velk::math::Vector3").
void XMLNode::WriteRows(XmlElement& parent, const std::vector<Row>& rows) {
    // Rows are visited in the interface's order, so the file mirrors the row tree: class rows
    // become nested Class elements that contain their own rows.
    for (const Row& row : rows) {
        // A read-only row is skipped together with its whole subtree, because recursion only
        // happens below rows that are written.
        if (row->readOnly)
            continue;
        std::string key = ToFileName(row->ident);
        // A row whose key contains "Property-" is a value; for example, ident "Property-Width"
        // gives Name="Width". Other rows that are not BaseClass also become Property elements, but
        // carry only a Type attribute holding their key.
        const bool isProperty = key.find("Property-") != std::string::npos;
        ReplaceAll(key, "Property-", "");
        XmlElement element = parent.AddChild(row->type == "BaseClass" ? "Class" : "Property");
        if (isProperty) {
            element.AddAttribute("Name", key);
            element.AddAttribute("Type", row->type);
            // The value is looked up by the unconverted ident, not by the shortened key.
            element.AddAttribute("Value", m_Properties->GetProperty(row->ident));
        } else {
            element.AddAttribute("Type", key);
        }
        if (!row->children.empty())
            WriteRows(element, row->children);
    }
}

// The interface is pointed at the node and uninitialized before its rows are read. The load paths
// use the same sequence before applying values.
void XMLNode::WriteNodeProperties(XmlElement& element, meta::Node* node) {
    m_Properties->SetNode(node);
    m_Properties->UnInitialize();
    WriteRows(element, m_Properties->GetProperties());
}

base::Result XMLNode::SaveNode(meta::Node* node, const std::string& filename, bool graph) {
    // A null node is recorded as a failure, and nothing is written.
    if (!node)
        return Finish(base::Result::Failure(filename, "no node to save"));
    XmlElement top = XmlElement::CreateTopNode();
    // The Graph element is added in both forms. For a single node it stays empty, and the node's
    // elements follow it directly under the top node.
    XmlElement graphElement = top.AddChild("Graph");
    std::string error;
    if (!graph) {
        WriteNodeProperties(top, node);
        m_Properties->SetNode(nullptr);
        // m_Properties is released before the write, so a failed write still leaves it pointing at
        // no node.
        return Finish(top.WriteToFile(filename, error) ? base::Result() : base::Result::Failure(filename, error));
    }

    // The subgraph joins this group for the save, so the tracker lists every node below it once.
    base::SmartPtr<meta::Node> keepAlive(node);
    // Adding the node here reports it and its descendants through ChildAdded, which fills m_Nodes.
    // RemoveChild below undoes this, while keepAlive holds a reference across both steps.
    AddChild(node);
    // Ids are numbered, not drawn, so no two nodes of a file share one.
    unsigned long nextId = 0;
    // Ids run 0, 1, 2, … in the tracker's order; for example, a root with two children gets 0x0,
    // 0x1 and 0x2 in whatever order GetNodes lists them.
    for (meta::Node* tracked : m_Nodes.GetNodes())
        *m_Nodes.GetLink(tracked) = nextId++;
    for (meta::Node* tracked : m_Nodes.GetNodes()) {
        XmlElement element = graphElement.AddChild("Node");
        // Only the saved node is marked, and the graph load returns the marked node.
        if (tracked == node)
            element.AddAttribute("Root", "true");
        element.AddAttribute("Id", HexId(*m_Nodes.GetLink(tracked)));
        // Written as "class " plus the ":" form; FromFileName strips both when reading.
        element.AddAttribute("Class", "class " + ToFileName(base::GetQualifiedTypeName(tracked)));
        WriteNodeProperties(element, tracked);
        // Only groups get a Children list, which names children by id in child order. Every child
        // sits below the saved node, so it already has an id.
        if (auto* group = dynamic_cast<meta::Group*>(tracked)) {
            XmlElement children = element.AddChild("Children");
            for (unsigned i = 0; i < group->GetNumChildren(); ++i)
                children.AddChild("Child").AddAttribute("Id", HexId(*m_Nodes.GetLink(group->GetChild(i))));
        }
    }
    m_Properties->SetNode(nullptr);
    // The node leaves the group only after the last id lookup, since the ids are kept in the
    // tracker.
    RemoveChild(node);
    return Finish(top.WriteToFile(filename, error) ? base::Result() : base::Result::Failure(filename, error));
}

// ---------------------------------------------------------------------------------------------
// Reading

// Property elements set values by name (anywhere in the node); class elements are entered when
// they name a class row at the current level.
void XMLNode::ApplyProperties(const XmlElement& element, const std::vector<Row>& rows) {
    // Only element children are walked. Elements other than Property and Class, such as Graph,
    // Children and Child, are ignored.
    for (int i = 0; i < element.ChildCount(); ++i) {
        const XmlElement child = element.GetChild(i);
        const std::string name = child.GetName();
        if (name == "Property") {
            const char* propertyName = child.GetAttribute("Name");
            const char* value = child.GetAttribute("Value");
            // A Property without a Name is skipped, and one without a Value sets the empty string.
            // The name is matched at whatever depth the element sits, because the key carries no
            // class path.
            if (propertyName)
                m_Properties->SetProperty("Property-" + std::string(propertyName), value ? value : "");
        } else if (name == "Class") {
            const char* type = child.GetAttribute("Type");
            if (!type)
                continue;
            // A Class element whose Type matches no BaseClass row at this level is skipped
            // together with everything inside it.
            const std::string className = FromFileName(type);
            for (const Row& row : rows)
                if (row->type == "BaseClass" && row->ident == className) {
                    ApplyProperties(child, row->children);
                    break;
                }
        }
    }
}

// The flag is unused. The whole file is parsed before any value is applied, so a file that fails
// to parse leaves the node as it was.
base::Result XMLNode::LoadNode(meta::Node* node, const std::string& filename, bool) {
    if (!node)
        return Finish(base::Result::Failure(filename, "no node to load into"));
    // Nothing is read from what cannot be opened as a file, so nothing is reported either.
    if (base::Result file = OpenableFile(filename); !file)
        return Finish(std::move(file));
    std::string error;
    const XmlElement document = XmlElement::OpenFile(filename, error);
    // A parse failure is refused, so it is also reported on standard error when reporting is on.
    if (document.IsEmpty())
        return Refuse(filename, error);
    const XmlElement top = TopOf(document);

    m_Properties->SetNode(node);
    m_Properties->UnInitialize();
    const std::vector<Row>& rows = m_Properties->GetProperties();
    // The node's class is taken to be the ident of its first row; an empty row list gives an empty
    // name to compare against.
    const std::string className = rows.empty() ? std::string() : rows.front()->ident;
    bool found = false;
    std::string seen;
    // Stops at the first top-level Class element that names the class. `seen` keeps the last one
    // checked, for the message: a velk::Camera file loaded into a velk::Light gives "holds
    // settings of class velk::Camera, not velk::Light".
    for (int i = 0; i < top.ChildCount() && !found; ++i) {
        const XmlElement child = top.GetChild(i);
        const char* type = child.GetAttribute("Type");
        if (child.GetName() == "Class" && type) {
            found = FromFileName(type) == className;
            seen = FromFileName(type);
        }
    }
    if (!found) {
        m_Properties->SetNode(nullptr);
        return Refuse(filename, seen.empty() ? "no settings of class " + className + " in this file"
                                             : "holds settings of class " + seen + ", not " + className);
    }
    base::Result result;
    try {
        // The top level is walked, so the node's own Class element is entered only through a
        // BaseClass row at the top of `rows` that carries its name.
        ApplyProperties(top, rows);
    } catch (...) {
        // Values applied so far stay; the load ends here.
        result =
            base::Result::Failure(filename, "stopped while applying its values: " + base::CurrentExceptionReason());
    }
    // Released after success and after an exception alike.
    m_Properties->SetNode(nullptr);
    return Finish(std::move(result));
}

std::string XMLNode::GetFileClass(const std::string& filename, std::string& error) {
    if (const base::Result file = OpenableFile(filename); !file) {
        error = file.Message();
        return {};
    }
    std::string reason;
    const XmlElement document = XmlElement::OpenFile(filename, reason);
    if (document.IsEmpty()) {
        error = filename + ": " + reason;
        return {};
    }
    const XmlElement top = TopOf(document);
    for (int i = 0; i < top.ChildCount(); ++i) {
        const XmlElement child = top.GetChild(i);
        // The first top-level Class element with a Type wins, and its name is converted back to
        // the "::" form.
        if (const char* type = child.GetAttribute("Type"); child.GetName() == "Class" && type)
            return FromFileName(type);
    }
    error = filename + ": holds no node settings";
    return {};
}

// Recurses through the xml and Graph wrappers and collects every Node element, including ones it
// cannot create, for the link pass.
void XMLNode::ReadNodes(const XmlElement& element, std::vector<XmlElement>& nodeElements) {
    for (int i = 0; i < element.ChildCount(); ++i) {
        const XmlElement child = element.GetChild(i);
        const std::string name = child.GetName();
        if (name == "xml" || name == "Graph") {
            ReadNodes(child, nodeElements);
            continue;
        }
        if (name != "Node")
            continue;
        nodeElements.push_back(child);
        const char* id = child.GetAttribute("Id");
        const char* root = child.GetAttribute("Root");
        const char* type = child.GetAttribute("Class");
        // No node is made for an element without Id or Class, or for a class the factory cannot
        // create. Links that name such an id are skipped when no created node carries it.
        if (!id || !type)
            continue;
        meta::Node* node = reflection::NodeFactory::GetInstance().Create(FromFileName(type));
        if (!node)
            continue;
        // If several nodes are marked as root, the last one read becomes the root.
        if (root && std::string(root) == "true")
            m_Root = node;
        // The node is added before its id is stored, because joining this group is what gives it
        // an entry in m_Nodes.
        AddChild(node);
        *m_Nodes.GetLink(node) = std::strtoul(id, nullptr, 16);
        m_Properties->SetNode(node);
        m_Properties->UnInitialize();
        // Values are applied as each node is created, before any child links exist.
        ApplyProperties(child, m_Properties->GetProperties());
    }
}

// Linear scan in tracker order. If a file repeats an id, the first tracked node wins; an unknown
// id gives null.
meta::Node* XMLNode::FindById(unsigned long id) const {
    for (meta::Node* node : m_Nodes.GetNodes())
        if (*m_Nodes.GetLink(node) == id)
            return node;
    return nullptr;
}

// The flag is unused. Created nodes stay children of this object, and the returned root is one of
// them.
meta::Node* XMLNode::LoadNode(const std::string& filename, bool) {
    if (base::Result file = OpenableFile(filename); !file) {
        Finish(std::move(file));
        return nullptr;
    }
    // Cleared so that a root from an earlier load is never returned.
    m_Root = nullptr;
    std::string error;
    const XmlElement document = XmlElement::OpenFile(filename, error);
    if (document.IsEmpty()) {
        Refuse(filename, error);
        return nullptr;
    }
    try {
        std::vector<XmlElement> nodeElements;
        ReadNodes(TopOf(document), nodeElements);
        // Child links; a link that would close a cycle is ignored.
        for (const XmlElement& element : nodeElements) {
            const char* id = element.GetAttribute("Id");
            // Only Node elements whose id resolves to a group take children; Children lists on
            // other nodes are ignored.
            auto* group = id ? dynamic_cast<meta::Group*>(FindById(std::strtoul(id, nullptr, 16))) : nullptr;
            if (!group)
                continue;
            for (int i = 0; i < element.ChildCount(); ++i) {
                const XmlElement children = element.GetChild(i);
                if (children.GetName() != "Children")
                    continue;
                for (int j = 0; j < children.ChildCount(); ++j) {
                    const char* childId = children.GetChild(j).GetAttribute("Id");
                    meta::Node* child = childId ? FindById(std::strtoul(childId, nullptr, 16)) : nullptr;
                    // Links to the group itself or to one of its ancestors are dropped; for
                    // example, A→B followed by B→A keeps only A→B.
                    if (child && child != group && !group->HasAncestor(child))
                        group->AddChild(child);
                }
            }
        }
    } catch (...) {
        // Nodes created before the exception stay in this group; only null is returned.
        m_Properties->SetNode(nullptr);
        Finish(
            base::Result::Failure(filename, "stopped while rebuilding its graph: " + base::CurrentExceptionReason()));
        return nullptr;
    }
    m_Properties->SetNode(nullptr);
    // For a file with no Root="true" node, or whose marked root could not be created, the other
    // nodes are still loaded but null is returned.
    if (!m_Root)
        Refuse(filename, "no node is marked as the root of the graph");
    else
        Finish(base::Result());
    return m_Root;
}

} // namespace velk::graph::xml
