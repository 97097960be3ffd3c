#pragma once

#include "graph/meta/Node.h"

namespace velk::graph::standardnodes {

// A progress display for long work. The owner argument names the node doing the work; an
// implementation may serve one owner at a time and ignore calls from others.
class ShowProgressInterface {
public:
    virtual ~ShowProgressInterface() = default;
    virtual void StartProgress(meta::Node* owner, const char* text) = 0;
    virtual void SetProgress(meta::Node* owner, float fraction) = 0; // 0 ... 1
    virtual void EndProgress(meta::Node* owner) = 0;
    virtual bool IsCancelled(meta::Node* owner) = 0;
};

} // namespace velk::graph::standardnodes
