#pragma once

namespace velk::visual::representation {

// What the window that hosts a 3D view may ask of it: draw again on the next frame, and follow a
// new client size (pixels).
class RedrawInterface {
public:
    virtual void Redraw() = 0;
    virtual void Resize(int width, int height) = 0;
    virtual ~RedrawInterface() = default;
};

} // namespace velk::visual::representation
