#pragma once

#include "base/ObserverPtr.h"
#include "graph/exporttable/ExportTable.h"
#include "graph/meta/Node.h"
#include "ui/PropertyInterface.h"

#include <map>

// A property interface bound to one node through the reflection table: one row per base-class
// part, action, category marker and property of the node's class, in the class's own order, with
// values read and written as text by calling the published getters and setters. Panels and XML
// files touch node properties only through this class, so its text forms are the file formats:
// integers "%d", floats "%g", booleans "1"/"0" (read: "true", "false" or a number), class values
// through their published converters.
class MetaPropertyInterface : public PropertyInterface {
public:
    explicit MetaPropertyInterface(PropertyInterfaceClient* client = nullptr) : PropertyInterface(client) {}

    // Binds the node (observed: a destroyed node is forgotten) and tells the client to rebuild.
    void SetNode(velk::graph::meta::Node* node);
    velk::graph::meta::Node* GetNode() const { return m_Node.get(); }
    void Modify() { m_Modified = true; }
    bool IsModified() const { return m_Modified; }
    void ClearModified() { m_Modified = false; }
    // Whether base-class rows without any child row stay in the tree.
    void SetShowEmptyClasses(bool show) { m_ShowEmptyClasses = show; }

    const std::string& GetProperty(int index) const override;
    const std::string& GetProperty(const std::string& ident) const override;
    // Converts the text, calls the setter (its hook and clamp apply) and sets the modified flag.
    // The editor, if any, hears of it first. Exceptions are reported on standard error.
    void SetProperty(const std::string& ident, const std::string& value) override;
    using PropertyInterface::SetProperty;

protected:
    bool AddPropertyNames() override;

private:
    using ExportTable = velk::graph::exporttable::ExportTable;

    // What a row calls, and on which part of the node (the address of the part that belongs to
    // the class declaring the row).
    struct Binding {
        const ExportTable::ExportFunction* getter = nullptr;
        void* getterObject = nullptr;
        const ExportTable::ExportFunction* setter = nullptr; // the action function for action rows
        void* setterObject = nullptr;
        bool byReference = false;
    };

    void FillInClass(InterfaceProperty* parent, const std::string& className, void* object);
    void AddPropertyRow(InterfaceProperty* parent, const ExportTable::Property& property, void* object);
    const Binding* FindBinding(const std::string& ident, const InterfaceProperty** row) const;
    void WriteProperty(const InterfaceProperty& row, const Binding& binding, const std::string& value);

    bool m_ShowEmptyClasses = false;
    std::map<const InterfaceProperty*, Binding> m_Bindings;
    bool m_Modified = true;
    velk::base::ObserverPtr<velk::graph::meta::Node> m_Node;
    mutable std::string m_Value; // the text GetProperty returns, overwritten by the next call
};
