/*
 * Abstract selection holder: one call picks a graph node; the others cut, delete or paste relative
 * to that selection.
 */
#pragma once

#include "graph/meta/Node.h"

namespace velk::graph::standardnodes {

class NodeSelectionInterface {
public:
    virtual ~NodeSelectionInterface() = default;
    virtual void Select(meta::Node* node) = 0;
    virtual void CutSelected() = 0;
    virtual void DeleteSelected() = 0;
    virtual void PasteAsChildOfSelected() = 0;
};

} // namespace velk::graph::standardnodes
