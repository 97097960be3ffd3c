#pragma once

#include "base/RefPtr.h"
#include "ui/InterfaceProperty.h"
#include "ui/PropertyInterface.h"
#include "ui/PropertyInterfaceClient.h"

#include <wx/colour.h>
#include <wx/panel.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

class MetaPropertyInterface;
class wxCommandEvent;
class wxScrollEvent;
class wxGridBagSizer;
class wxSizer;
class wxSlider;

namespace velk::graph::meta {
class Node;
}

// The view side of a property interface: one labelled line per row, indented by class depth under
// class and category headings, with a control per value (a "Go" button for an action, a choice
// list for an enumeration, a check box for a bool, a text field for anything else, plus a slider
// for a ranged, writable number). Every change the user makes is written back through the
// interface, and the values are then read back, so a clamped or unconverted value shows as the
// node holds it.
//
// The panel is the interface's client. The interface must outlive the panel, or be taken away
// with SetInterface(nullptr) before it goes.
class wxNodeEditPanel : public wxPanel, public PropertyInterfaceClient {
public:
    // The value control and slider of row record i carry the identifier FirstControlId + i.
    static constexpr int FirstControlId = 8900;

    explicit wxNodeEditPanel(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& position = wxDefaultPosition,
                             const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    ~wxNodeEditPanel() override;

    // Shows the node through an interface of the panel's own.
    void SetNode(velk::graph::meta::Node* node);
    // Shows the interface (not owned; null shows nothing): the panel becomes its client, and
    // base-class parts without rows are kept so that their headings show.
    void SetInterface(PropertyInterface* propertyInterface);
    PropertyInterface* GetInterface() const { return m_Interface; }

    // PropertyInterfaceClient: the rows are read anew and the controls built again. Asked for
    // while the panel is handling one of its own controls' events, it happens right after.
    void RebuildProperties() override;
    void ShowHelp(const std::string&) override {}

    // Filters, each followed by a rebuild. Classes are qualified names (no class set: all
    // classes); categories and property labels are compared as the interface names them.
    void AddClassToShow(const std::string& className);
    void AddCategoryToHide(const std::string& category);
    void AddPropertyToHide(const std::string& label);
    void ClearClassesToShow();

    // The interface's editor's undo and redo, when it has an editor.
    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    // Reads every shown value again and writes it into the controls.
    void RefreshProperties();

    // Display settings; each setter rebuilds only when the value changes.
    // The rows lie in a scrolling window that takes the panel's free space (on), or in a plain
    // window of their natural size.
    void SetScrolled(bool scrolled);
    bool IsScrolled() const { return m_Scrolled; }
    // Class headings show the qualified class name (on), or the spaced name after the last ':'.
    void SetFullClassNames(bool fullClassNames);
    bool HasFullClassNames() const { return m_FullClassNames; }
    // The rows of a nested class part at the depth of the enclosing class (on), or a level deeper.
    void SetFlat(bool flat);
    bool IsFlat() const { return m_Flat; }
    // A class heading line shows the class name in bold on the heading colour (on), or stays empty.
    void SetClassHeadings(bool classHeadings);
    bool HasClassHeadings() const { return m_ClassHeadings; }

    // The system's window colour when the panel was made, and 9/10 of it for headings and bars.
    const wxColour& GetPanelBackground() const { return m_Background; }
    const wxColour& GetHeadingColour() const { return m_HeadingColour; }

    // A row's label as shown: a space between each lower-case letter or digit and an immediately
    // following upper-case letter ("GridLength" -> "Grid Length").
    static std::string SpacedLabel(const std::string& label);

    // The row records, in the order of their lines.
    int GetNumRows() const { return static_cast<int>(m_Rows.size()); }
    // The index of the record of the row with this ident, or -1 when it is not shown.
    int FindRow(const std::string& ident) const;
    // A record's value control and slider (null when it has none).
    wxWindow* GetValueControl(int index) const;
    wxSlider* GetSlider(int index) const;

private:
    struct RowRecord {
        velk::base::RefPtr<InterfaceProperty> row;
        std::string ident;
        wxWindow* control = nullptr; // the value control
        wxSlider* slider = nullptr;
    };

    void BuildControls();
    void LayOut(const std::vector<PropertyInterface::Row>& rows, int depth, int level, bool inShownClass, bool barred);
    int ShallowestShownClassLevel(const std::vector<PropertyInterface::Row>& rows, int level) const;
    bool IsShownClass(const InterfaceProperty& row) const;
    wxSizer* LabelCell(int depth, bool barred);
    void AddHeadingLine(const PropertyInterface::Row& classRow, int depth, bool barred);
    void AddCategoryLine(const PropertyInterface::Row& categoryRow, int depth, bool barred);
    void AddValueLine(const PropertyInterface::Row& valueRow, int depth, bool barred);
    void WriteIntoControls(const RowRecord& record, const std::string& value);

    void OnButton(wxCommandEvent& event);
    void OnCheckBox(wxCommandEvent& event);
    void OnTextEnter(wxCommandEvent& event);
    void OnChoice(wxCommandEvent& event);
    void OnSlider(wxCommandEvent& event);
    // A slider dragged from press to release is one action of the editor.
    void OnSliderTrack(wxScrollEvent& event);
    void OnSliderRelease(wxScrollEvent& event);
    void EndSliderAction();
    // Writes the value that valueOf takes from the event's row record, reporting exceptions,
    // then reads all values back.
    template <class ValueOf> void WriteFromControl(const wxCommandEvent& event, ValueOf valueOf);

    PropertyInterface* m_Interface = nullptr;
    std::unique_ptr<MetaPropertyInterface> m_OwnInterface; // made by SetNode
    std::vector<RowRecord> m_Rows;
    std::set<std::string> m_ClassesToShow;
    std::set<std::string> m_CategoriesToHide;
    std::set<std::string> m_LabelsToHide;
    bool m_Scrolled = true;
    bool m_FullClassNames = true;
    bool m_Flat = false;
    bool m_ClassHeadings = true;
    wxColour m_Background;
    wxColour m_HeadingColour;
    // Set while the panel writes into its own controls or handles their events: control events
    // are then ignored, and rebuilds wait until the handling is over.
    bool m_Updating = false;
    bool m_RebuildPending = false;
    bool m_InSliderAction = false;
    int m_ShallowestShownLevel = 0;
    wxWindow* m_Content = nullptr; // the window holding the lines
    wxGridBagSizer* m_Grid = nullptr;
    int m_Line = 0; // the next line of the grid
};
