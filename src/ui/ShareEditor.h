#pragma once

namespace velk::share {

// An editor attached to a property interface; it hears of every value change before it is written
// (the per-node-type handlers keep their undo snapshots this way).
class ShareEditor {
public:
    virtual ~ShareEditor() = default;
    virtual void BeforeChange() {}
    virtual void Undo() {}
    virtual void Redo() {}
    virtual void AfterChange() {}
    virtual void ClearHistory() {}
    virtual bool CanUndo() const { return true; }
    virtual bool CanRedo() const { return false; }
    // The writes between the two are one user action (a slider dragged from press to release):
    // one step to undo.
    virtual void BeginAction() {}
    virtual void EndAction() {}
};

} // namespace velk::share
