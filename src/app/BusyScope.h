#pragma once

// Marks the program busy for a scope: work that may yield to the toolkit (the progress dialog lets
// it repaint and take clicks) is running, and an idle event that arrives then must not step the
// scene graph in the middle of that work. Scopes nest; the program is busy while any is open.
namespace nephora::app {

class BusyScope {
public:
    BusyScope() { ++s_Depth; }
    ~BusyScope() { --s_Depth; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    static bool IsBusy() { return s_Depth > 0; }

private:
    static inline int s_Depth = 0;
};

} // namespace nephora::app
