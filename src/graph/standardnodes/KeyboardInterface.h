/*
 * Abstract receiver of key presses and releases, each identified by an integer key.
 */
#pragma once

namespace velk::graph::standardnodes {

class KeyboardInterface {
public:
    virtual ~KeyboardInterface() = default;
    virtual void HandleKeyDown(int key) = 0;
    virtual void HandleKeyUp(int key) = 0;
};

} // namespace velk::graph::standardnodes
