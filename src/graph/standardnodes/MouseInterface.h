/*
 * Abstract receiver of mouse events: moves and presses carry integer coordinates, wheel events a
 * delta, releases only the button.
 */
#pragma once

namespace velk::graph::standardnodes {

class MouseInterface {
public:
    virtual ~MouseInterface() = default;
    virtual void HandleMouseMoved(int x, int y) = 0;
    virtual void HandleMouseWheel(int delta) = 0;
    virtual void HandleMousePressed(int x, int y, int button) = 0;
    virtual void HandleMouseReleased(int button) = 0;
};

} // namespace velk::graph::standardnodes
