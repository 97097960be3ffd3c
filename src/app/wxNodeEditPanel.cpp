#include "app/wxNodeEditPanel.h"

#include "base/FloatToInteger.h"
#include "base/TextFunctions.h"
#include "ui/MetaPropertyInterface.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gbsizer.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace {

// Width of one level of indentation, and of the bar beside a nested class part (pixels).
constexpr int IndentWidth = 16;
// Space before a value control and between lines (pixels).
constexpr int Gap = 6;
constexpr int LineGap = 2;

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool IsIntegerType(const std::string& type) { return type == "int" || type == "unsigned int" || type == "unsigned"; }

// A base-class part (with or without rows), or any row with rows of its own such as a member
// object: it gets a heading line and its rows are laid out below it.
bool IsClassRow(const InterfaceProperty& row) { return row.type == "BaseClass" || !row.children.empty(); }

std::string ClassNameOf(const InterfaceProperty& classRow) {
    return classRow.type == "BaseClass" ? classRow.ident : classRow.type;
}

wxString Text(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

// Sets a flag for the lifetime of the guard and restores its previous value afterwards.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : m_Flag(flag), m_Previous(flag) { m_Flag = true; }
    ~FlagGuard() { m_Flag = m_Previous; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& m_Flag;
    bool m_Previous;
};

// The float slider runs over 0 ... 100, a linear map of the row's minimum ... maximum, rounded; a
// value beyond them shows at the nearer end, NaN at 0.
int FloatToSlider(float value, float minimum, float maximum) {
    if (maximum == minimum)
        return 0;
    return velk::base::TruncatedWithin(std::round(100.0 * (value - minimum) / (maximum - minimum)), 0, 100);
}

std::string SliderToFloatText(int position, float minimum, float maximum) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", minimum + (static_cast<double>(maximum) - minimum) * position / 100.0);
    return text;
}

} // namespace

wxNodeEditPanel::wxNodeEditPanel(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                 long style)
    : wxPanel(parent, id, position, size, style), m_Background(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)),
      m_HeadingColour(m_Background.Red() * 9 / 10, m_Background.Green() * 9 / 10, m_Background.Blue() * 9 / 10,
                      wxALPHA_OPAQUE) {
    SetBackgroundColour(m_Background);
    SetSizer(new wxBoxSizer(wxVERTICAL));
    BuildControls();
}

wxNodeEditPanel::~wxNodeEditPanel() {
    if (m_Interface && m_Interface->GetClient() == this)
        m_Interface->SetClient(nullptr);
}

void wxNodeEditPanel::SetNode(velk::graph::meta::Node* node) {
    auto own = std::make_unique<MetaPropertyInterface>();
    own->SetNode(node);
    SetInterface(own.get());
    m_OwnInterface = std::move(own);
}

void wxNodeEditPanel::SetInterface(PropertyInterface* propertyInterface) {
    EndSliderAction(); // with the editor it was begun on
    if (m_Interface && m_Interface != propertyInterface && m_Interface->GetClient() == this)
        m_Interface->SetClient(nullptr);
    if (m_OwnInterface && m_OwnInterface.get() != propertyInterface)
        m_OwnInterface.reset();
    m_Interface = propertyInterface;
    if (m_Interface) {
        m_Interface->SetClient(this);
        if (auto* meta = dynamic_cast<MetaPropertyInterface*>(m_Interface))
            meta->SetShowEmptyClasses(true);
    }
    RebuildProperties();
}

void wxNodeEditPanel::RebuildProperties() {
    if (m_Updating) {
        // The controls are in use (an action or a write made the interface change): destroying
        // them now would pull the event's own control from under it.
        if (!m_RebuildPending) {
            m_RebuildPending = true;
            CallAfter(&wxNodeEditPanel::RebuildProperties);
        }
        return;
    }
    m_RebuildPending = false;
    if (m_Interface) {
        m_Interface->UnInitialize();
        m_Interface->InitializeIfNecessary();
    }
    BuildControls();
    RefreshProperties();
}

void wxNodeEditPanel::AddClassToShow(const std::string& className) {
    m_ClassesToShow.insert(className);
    RebuildProperties();
}

void wxNodeEditPanel::AddCategoryToHide(const std::string& category) {
    m_CategoriesToHide.insert(category);
    RebuildProperties();
}

void wxNodeEditPanel::AddPropertyToHide(const std::string& label) {
    m_LabelsToHide.insert(label);
    RebuildProperties();
}

void wxNodeEditPanel::ClearClassesToShow() {
    m_ClassesToShow.clear();
    RebuildProperties();
}

void wxNodeEditPanel::Undo() {
    if (m_Interface && m_Interface->GetEditor())
        m_Interface->GetEditor()->Undo();
}

void wxNodeEditPanel::Redo() {
    if (m_Interface && m_Interface->GetEditor())
        m_Interface->GetEditor()->Redo();
}

bool wxNodeEditPanel::CanUndo() const {
    return m_Interface && m_Interface->GetEditor() && m_Interface->GetEditor()->CanUndo();
}

bool wxNodeEditPanel::CanRedo() const {
    return m_Interface && m_Interface->GetEditor() && m_Interface->GetEditor()->CanRedo();
}

void wxNodeEditPanel::SetScrolled(bool scrolled) {
    if (scrolled == m_Scrolled)
        return;
    m_Scrolled = scrolled;
    RebuildProperties();
}

void wxNodeEditPanel::SetFullClassNames(bool fullClassNames) {
    if (fullClassNames == m_FullClassNames)
        return;
    m_FullClassNames = fullClassNames;
    RebuildProperties();
}

void wxNodeEditPanel::SetFlat(bool flat) {
    if (flat == m_Flat)
        return;
    m_Flat = flat;
    RebuildProperties();
}

void wxNodeEditPanel::SetClassHeadings(bool classHeadings) {
    if (classHeadings == m_ClassHeadings)
        return;
    m_ClassHeadings = classHeadings;
    RebuildProperties();
}

std::string wxNodeEditPanel::SpacedLabel(const std::string& label) {
    std::string spaced;
    for (std::size_t i = 0; i < label.size(); ++i) {
        const auto c = static_cast<unsigned char>(label[i]);
        if (i > 0 && std::isupper(c)) {
            const auto before = static_cast<unsigned char>(label[i - 1]);
            if (std::islower(before) || std::isdigit(before))
                spaced += ' ';
        }
        spaced += label[i];
    }
    return spaced;
}

int wxNodeEditPanel::FindRow(const std::string& ident) const {
    for (std::size_t i = 0; i < m_Rows.size(); ++i)
        if (m_Rows[i].ident == ident)
            return static_cast<int>(i);
    return -1;
}

wxWindow* wxNodeEditPanel::GetValueControl(int index) const {
    return index >= 0 && index < GetNumRows() ? m_Rows[static_cast<std::size_t>(index)].control : nullptr;
}

wxSlider* wxNodeEditPanel::GetSlider(int index) const {
    return index >= 0 && index < GetNumRows() ? m_Rows[static_cast<std::size_t>(index)].slider : nullptr;
}

// --- Building the lines ---
//
// The lines form a grid of three columns; headings span all three, category names two:
//   | indentation and label | value control (or "-") | slider |
//   | indentation and class heading ...                      |
//   | indentation and category name ...          |           |
// A line at depth d starts its first column with d slots of IndentWidth pixels; on the lines of
// a class part nested below the shallowest shown class, the last slot is a bar in the heading
// colour, so the part's rows stand out as one block.

void wxNodeEditPanel::BuildControls() {
    EndSliderAction(); // its slider goes
    m_Rows.clear();
    if (m_Content)
        m_Content->Destroy();
    if (m_Scrolled) {
        auto* scrolled = new wxScrolledWindow(this, wxID_ANY);
        scrolled->SetScrollRate(IndentWidth, IndentWidth);
        m_Content = scrolled;
    } else {
        m_Content = new wxPanel(this, wxID_ANY);
    }
    m_Content->SetBackgroundColour(m_Background);
    m_Grid = new wxGridBagSizer(LineGap, 0);
    m_Grid->SetEmptyCellSize(wxSize(0, Gap));
    m_Line = 0;

    if (m_Interface) {
        const std::vector<PropertyInterface::Row>& rows = m_Interface->GetProperties();
        m_ShallowestShownLevel = ShallowestShownClassLevel(rows, 0);
        LayOut(rows, 0, 0, true, false);
    }
    if (m_Line > 0)
        m_Grid->AddGrowableCol(1, 1); // the value controls take the width there is

    m_Content->SetSizer(m_Grid);
    GetSizer()->Add(m_Content, m_Scrolled ? 1 : 0, wxEXPAND);
    if (m_Scrolled)
        m_Content->FitInside();
    else
        m_Content->Fit();
    InvalidateBestSize();
    Layout();
    m_Content->Layout();
}

int wxNodeEditPanel::ShallowestShownClassLevel(const std::vector<PropertyInterface::Row>& rows, int level) const {
    int shallowest = INT_MAX;
    for (const auto& row : rows) {
        if (!IsClassRow(*row))
            continue;
        if (IsShownClass(*row))
            return level; // nothing below can be shallower
        shallowest = std::min(shallowest, ShallowestShownClassLevel(row->children, level + 1));
    }
    return shallowest;
}

bool wxNodeEditPanel::IsShownClass(const InterfaceProperty& row) const {
    return m_ClassesToShow.empty() || m_ClassesToShow.count(ClassNameOf(row)) > 0;
}

// One level of the row tree: its value rows first, in order, then each class row with its heading
// and its own rows. `inShownClass` says whether the level's value rows belong to a shown class
// (top-level rows belong to none and are shown); `level` counts class nesting, `depth` the
// indentation, which only grows below a shown class's heading.
void wxNodeEditPanel::LayOut(const std::vector<PropertyInterface::Row>& rows, int depth, int level, bool inShownClass,
                             bool barred) {
    struct ClassRow {
        PropertyInterface::Row row;
        std::string category;
    };
    std::vector<ClassRow> classRows;
    std::string category;
    for (const auto& row : rows) {
        if (IsClassRow(*row)) {
            classRows.push_back({row, category});
            continue;
        }
        if (row->type == "CategoryEnd") {
            category.clear();
            continue;
        }
        if (row->type == "Category")
            category = row->label;
        if (!inShownClass || m_CategoriesToHide.count(category) || m_LabelsToHide.count(row->label))
            continue;
        if (row->type == "Category")
            AddCategoryLine(row, depth, barred);
        else
            AddValueLine(row, depth, barred);
    }

    for (const ClassRow& entry : classRows) {
        const InterfaceProperty& row = *entry.row;
        if (m_CategoriesToHide.count(entry.category) || m_LabelsToHide.count(row.label))
            continue;
        if (!IsShownClass(row)) {
            // A shown class nested in a hidden one is still laid out, where the hidden one would be.
            LayOut(row.children, depth, level + 1, false, barred);
            continue;
        }
        AddHeadingLine(entry.row, depth, barred);
        LayOut(row.children, m_Flat ? depth : depth + 1, level + 1, true, level > m_ShallowestShownLevel);
    }
}

wxSizer* wxNodeEditPanel::LabelCell(int depth, bool barred) {
    auto* cell = new wxBoxSizer(wxHORIZONTAL);
    for (int slot = 0; slot < depth; ++slot) {
        if (barred && slot == depth - 1) {
            auto* bar = new wxPanel(m_Content, wxID_ANY, wxDefaultPosition, wxSize(IndentWidth, -1));
            bar->SetBackgroundColour(m_HeadingColour);
            cell->Add(bar, 0, wxEXPAND);
        } else {
            cell->AddSpacer(IndentWidth);
        }
    }
    return cell;
}

void wxNodeEditPanel::AddHeadingLine(const PropertyInterface::Row& classRow, int depth, bool barred) {
    m_Rows.push_back({classRow, classRow->ident});
    wxSizer* cell = LabelCell(depth, barred);
    if (!m_ClassHeadings) {
        cell->AddSpacer(Gap);
        m_Grid->Add(cell, wxGBPosition(m_Line++, 0), wxGBSpan(1, 3), wxEXPAND);
        return;
    }

    const std::string className = ClassNameOf(*classRow);
    const std::string text =
        m_FullClassNames ? className : SpacedLabel(className.substr(className.find_last_of(':') + 1));
    // A band of the heading colour across the line. A long name does not widen the label column:
    // what does not fit is cut off, and the tooltip shows it whole.
    auto* heading = new wxPanel(m_Content, wxID_ANY);
    heading->SetBackgroundColour(m_HeadingColour);
    heading->SetToolTip(Text(text));
    auto* title = new wxStaticText(heading, wxID_ANY, Text(text));
    wxFont font = GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    font.SetPointSize(font.GetPointSize() + 1);
    title->SetFont(font);
    title->SetToolTip(Text(text));
    auto* headingSizer = new wxBoxSizer(wxHORIZONTAL);
    headingSizer->Add(title, 0, wxALL, 2);
    heading->SetSizer(headingSizer);
    heading->SetMinSize(wxSize(0, headingSizer->GetMinSize().GetHeight()));
    cell->Add(heading, 1, wxEXPAND);
    m_Grid->Add(cell, wxGBPosition(m_Line++, 0), wxGBSpan(1, 3), wxEXPAND);
}

void wxNodeEditPanel::AddCategoryLine(const PropertyInterface::Row& categoryRow, int depth, bool barred) {
    m_Rows.push_back({categoryRow, categoryRow->ident});
    const InterfaceProperty& row = *categoryRow;
    wxSizer* cell = LabelCell(depth, barred);
    auto* label = new wxStaticText(m_Content, wxID_ANY, Text(SpacedLabel(row.label)));
    label->SetFont(GetFont().Bold());
    if (!row.info.empty())
        label->SetToolTip(Text(row.info));
    cell->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxTOP, Gap);
    m_Grid->Add(cell, wxGBPosition(m_Line++, 0), wxGBSpan(1, 2), wxEXPAND);
}

void wxNodeEditPanel::AddValueLine(const PropertyInterface::Row& valueRow, int depth, bool barred) {
    const int index = GetNumRows();
    m_Rows.push_back({valueRow, valueRow->ident});
    const InterfaceProperty& row = *valueRow;
    RowRecord& record = m_Rows.back();
    const int id = FirstControlId + index;

    wxSizer* cell = LabelCell(depth, barred);
    auto* label = new wxStaticText(m_Content, wxID_ANY, Text(SpacedLabel(row.label)));
    if (!row.info.empty())
        label->SetToolTip(Text(row.info));
    cell->Add(label, 0, wxALIGN_CENTER_VERTICAL);
    const int line = m_Line++;
    m_Grid->Add(cell, wxGBPosition(line, 0), wxDefaultSpan, wxEXPAND);
    const wxGBPosition valueCell(line, 1);

    if (StartsWith(row.ident, "Action")) {
        auto* button = new wxButton(m_Content, id, "Go", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        button->Bind(wxEVT_BUTTON, &wxNodeEditPanel::OnButton, this);
        m_Grid->Add(button, valueCell, wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxLEFT, Gap);
        record.control = button;
    } else if (StartsWith(row.type, "enum")) {
        auto* choice = new wxChoice(m_Content, id);
        for (const std::string& name : row.choices)
            choice->Append(Text(name));
        choice->Bind(wxEVT_CHOICE, &wxNodeEditPanel::OnChoice, this);
        m_Grid->Add(choice, valueCell, wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxLEFT, Gap);
        record.control = choice;
    } else if (row.type == "bool") {
        auto* checkBox = new wxCheckBox(m_Content, id, wxEmptyString);
        checkBox->Bind(wxEVT_CHECKBOX, &wxNodeEditPanel::OnCheckBox, this);
        m_Grid->Add(checkBox, valueCell, wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxLEFT, Gap);
        record.control = checkBox;
    } else if (!row.type.empty() && !StartsWith(row.ident, "MemberClass_")) {
        auto* field =
            new wxTextCtrl(m_Content, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
        field->Bind(wxEVT_TEXT_ENTER, &wxNodeEditPanel::OnTextEnter, this);
        field->Enable(!row.readOnly);
        m_Grid->Add(field, valueCell, wxDefaultSpan, wxEXPAND | wxLEFT, Gap);
        record.control = field;

        const bool integer = IsIntegerType(row.type);
        if (row.ranged && !row.readOnly && (integer || row.type == "float")) {
            const int minimum = integer ? velk::base::NextInt(row.minimum) : 0;
            const int maximum = integer ? velk::base::NextInt(row.maximum) : 100;
            if (minimum < maximum) {
                record.slider = new wxSlider(m_Content, id, minimum, minimum, maximum, wxDefaultPosition,
                                             wxSize(120, -1), wxSL_HORIZONTAL);
                record.slider->Bind(wxEVT_SLIDER, &wxNodeEditPanel::OnSlider, this);
                record.slider->Bind(wxEVT_SCROLL_THUMBTRACK, &wxNodeEditPanel::OnSliderTrack, this);
                record.slider->Bind(wxEVT_SCROLL_THUMBRELEASE, &wxNodeEditPanel::OnSliderRelease, this);
                m_Grid->Add(record.slider, wxGBPosition(line, 2), wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxLEFT, Gap);
            }
        }
    } else {
        m_Grid->Add(new wxStaticText(m_Content, wxID_ANY, "-"), valueCell, wxDefaultSpan,
                    wxALIGN_CENTER_VERTICAL | wxLEFT, Gap);
    }
}

// --- Values into controls ---

void wxNodeEditPanel::RefreshProperties() {
    if (!m_Interface)
        return;
    FlagGuard updating(m_Updating);
    for (const RowRecord& record : m_Rows)
        if (record.control || record.slider)
            WriteIntoControls(record, m_Interface->GetProperty(record.ident));
}

void wxNodeEditPanel::WriteIntoControls(const RowRecord& record, const std::string& value) {
    if (auto* checkBox = dynamic_cast<wxCheckBox*>(record.control))
        checkBox->SetValue(!(value == "0" || value == "false" || value.empty()));
    else if (auto* field = dynamic_cast<wxTextCtrl*>(record.control))
        field->ChangeValue(Text(value));
    else if (auto* choice = dynamic_cast<wxChoice*>(record.control))
        choice->SetSelection(choice->FindString(Text(value), true));

    if (record.slider) {
        const InterfaceProperty& row = *record.row;
        if (IsIntegerType(row.type))
            record.slider->SetValue(velk::base::NextInt(value));
        else
            record.slider->SetValue(FloatToSlider(velk::base::NextFloat(value), velk::base::NextFloat(row.minimum),
                                                  velk::base::NextFloat(row.maximum)));
    }
}

// --- Controls into values ---

template <class ValueOf> void wxNodeEditPanel::WriteFromControl(const wxCommandEvent& event, ValueOf valueOf) {
    const int index = event.GetId() - FirstControlId;
    if (m_Updating || !m_Interface || index < 0 || index >= GetNumRows())
        return;
    {
        FlagGuard updating(m_Updating);
        const RowRecord& record = m_Rows[static_cast<std::size_t>(index)];
        const std::string ident = record.ident;
        try {
            m_Interface->SetProperty(ident, valueOf(record));
        } catch (const std::exception& e) {
            std::cerr << "wxNodeEditPanel: exception setting " << ident << '\n' << e.what() << std::endl;
        } catch (...) {
            std::cerr << "wxNodeEditPanel: unknown exception setting " << ident << std::endl;
        }
    }
    RefreshProperties();
}

void wxNodeEditPanel::OnButton(wxCommandEvent& event) {
    WriteFromControl(event, [](const RowRecord&) { return std::string(); });
}

void wxNodeEditPanel::OnCheckBox(wxCommandEvent& event) {
    WriteFromControl(event, [](const RowRecord& record) {
        return std::string(static_cast<wxCheckBox*>(record.control)->GetValue() ? "1" : "0");
    });
}

void wxNodeEditPanel::OnTextEnter(wxCommandEvent& event) {
    WriteFromControl(event, [](const RowRecord& record) {
        return std::string(static_cast<wxTextCtrl*>(record.control)->GetValue().utf8_str());
    });
}

void wxNodeEditPanel::OnChoice(wxCommandEvent& event) {
    WriteFromControl(event, [](const RowRecord& record) {
        return std::string(static_cast<wxChoice*>(record.control)->GetStringSelection().utf8_str());
    });
}

// The position becomes a value text, which shows in the text field at once; the value read back
// afterwards puts field and slider where the node's clamp left them.
void wxNodeEditPanel::OnSlider(wxCommandEvent& event) {
    WriteFromControl(event, [](const RowRecord& record) {
        const InterfaceProperty& row = *record.row;
        const int position = record.slider->GetValue();
        const std::string text =
            IsIntegerType(row.type)
                ? velk::base::stringof(position)
                : SliderToFloatText(position, velk::base::NextFloat(row.minimum), velk::base::NextFloat(row.maximum));
        static_cast<wxTextCtrl*>(record.control)->ChangeValue(Text(text));
        return text;
    });
}

// While the thumb is dragged the slider reports each position (a write each); its release ends
// the drag. A key or a click beside the thumb moves it without a drag: each such move is an action
// of its own.
void wxNodeEditPanel::OnSliderTrack(wxScrollEvent& event) {
    event.Skip();
    if (m_InSliderAction || m_Updating || !m_Interface || !m_Interface->GetEditor())
        return;
    m_Interface->GetEditor()->BeginAction();
    m_InSliderAction = true;
}

// The release still reports the final position (a last write) after this event: the action ends
// once the release's events are handled.
void wxNodeEditPanel::OnSliderRelease(wxScrollEvent& event) {
    event.Skip();
    CallAfter(&wxNodeEditPanel::EndSliderAction);
}

void wxNodeEditPanel::EndSliderAction() {
    if (!m_InSliderAction)
        return;
    m_InSliderAction = false;
    if (m_Interface && m_Interface->GetEditor())
        m_Interface->GetEditor()->EndAction();
}
