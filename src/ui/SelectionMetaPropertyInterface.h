#pragma once

#include "graph/meta/Node.h"
#include "graph/standardnodes/NodeSelectionInterface.h"
#include "ui/MetaPropertyInterface.h"

#include <string>

// A reflection-bound property interface for editors that select nodes explicitly: it shows the
// node last selected. Double-clicking a class row asks the view for that class's help page.
class SelectionMetaPropertyInterface : public velk::graph::meta::Node,
                                       public MetaPropertyInterface,
                                       public velk::graph::standardnodes::NodeSelectionInterface {
public:
    explicit SelectionMetaPropertyInterface(PropertyInterfaceClient* client = nullptr)
        : MetaPropertyInterface(client) {}

    // Binds the node and has the client rebuild; selecting the node already shown does nothing.
    void Select(velk::graph::meta::Node* node) override;
    // Selection editing is not offered here.
    void CutSelected() override {}
    void DeleteSelected() override {}
    void PasteAsChildOfSelected() override {}

    // On a class row: asks the client for help on "NodeHelp." + the class name and returns true.
    bool OnMouseDoubleClick(const std::string& ident, int button) override;
};
