#include "ui/SelectionMetaPropertyInterface.h"

void SelectionMetaPropertyInterface::Select(velk::graph::meta::Node* node) {
    if (node == GetNode())
        return;
    Modify();
    UnInitialize(); // before binding, so that the client's one rebuild sees the new node's rows
    SetNode(node);
}

bool SelectionMetaPropertyInterface::OnMouseDoubleClick(const std::string& ident, int) {
    InitializeIfNecessary();
    const InterfaceProperty* row = GetPropertyByIdent(ident);
    if (!row || row->type != "BaseClass")
        return false;
    if (m_Client)
        m_Client->ShowHelp("NodeHelp." + ident);
    return true;
}
