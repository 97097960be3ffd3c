/*
 * Tests the property panel, which turns a node's reflected properties into rows of labels, value
 * controls and sliders. The fixture puts one panel in a frame of its own. Each test hands the
 * panel one of three things: a node directly through SetNode, the cloud handler that records undo
 * snapshots, or ScriptedInterface, whose rows, table values, build count and throwing writes cover
 * cases the sample nodes lack. Tests then act as a user would. Most send a control's own event to
 * it; where the path through the window system matters, they use real mouse and keyboard input
 * through wxUIActionSimulator after ShowOnScreen and poll with WaitFor until the effect arrives.
 * Rows are found by ident through FindRow.
 */
#include "app/wxNodeEditPanel.h"

#include "base/SmartPtr.h"
#include "clouds/CellularCloudNode.h"
#include "clouds/CloudInterface.h"
#include "support/PanelSamples.h"
#include "ui/SingleNodeTypePropertyHandler.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using velk::base::SmartPtr;

namespace {

using CloudHandler = SingleNodeTypePropertyHandler<velk::clouds::CloudInterface>;

// Lets the toolkit work until the condition holds, for at most three seconds.
bool WaitFor(const std::function<bool()>& condition) {
    // 300 rounds of a yield plus a 10 ms sleep make up the three seconds. The condition is checked
    // once more after the last sleep, so a change that arrives at the very end still counts.
    for (int i = 0; i < 300; ++i) {
        wxYield();
        if (condition())
            return true;
        wxMilliSleep(10);
    }
    return condition();
}

// Walks every descendant, not just direct children, because rows sit inside nested sub-panels;
// children of a matching text are searched too.
void CollectTexts(wxWindow* window, const wxString& label, std::vector<wxStaticText*>& found) {
    for (wxWindow* child : window->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child); text && text->GetLabel() == label)
            found.push_back(text);
        CollectTexts(child, label, found);
    }
}

std::vector<wxStaticText*> TextsLabelled(wxWindow* window, const wxString& label) {
    std::vector<wxStaticText*> found;
    CollectTexts(window, label, found);
    return found;
}

// A scripted interface: rows of every kind the reflection does not produce for the sample nodes,
// values from a table, a count of row builds, and writes that throw.
class ScriptedInterface : public PropertyInterface {
public:
    // Rows are looked up by ident only; the index form always returns the empty member.
    const std::string& GetProperty(int) const override { return m_Empty; }
    const std::string& GetProperty(const std::string& ident) const override {
        const auto found = values.find(ident);
        // An ident with no table entry reads as the empty member. It is returned by reference, so
        // it must live as long as the interface does.
        return found == values.end() ? m_Empty : found->second;
    }
    void SetProperty(const std::string& ident, const std::string& value) override {
        // Each attempt is recorded before anything can throw, so `writes` counts failed writes as
        // well; the exceptions test expects three writes in all.
        writes.emplace_back(ident, value);
        if (ident == "Property-Bad")
            throw std::runtime_error("no such value");
        if (ident == "Property-Worse")
            throw 42;
        values[ident] = value;
        // With rebuildOnWrite set, the rebuild request arrives while the panel is still handling
        // the control's event.
        if (rebuildOnWrite && m_Client)
            m_Client->RebuildProperties(); // as when an action changes the rows
    }

    std::map<std::string, std::string> values;
    std::vector<std::pair<std::string, std::string>> writes;
    int builds = 0;
    bool rebuildOnWrite = false;

protected:
    bool AddPropertyNames() override {
        // Counts each time the panel asks for the row list; the tests use this count to tell a
        // rebuild from no rebuild.
        ++builds;
        // A type that starts with "enum" plus a list of choices gives a choice control with two
        // entries.
        Add(nullptr, "enum Mode", "Property-Mode", "Mode", false)->choices = {"Slow", "Fast"};
        // A row with an empty type gets no value control; the exceptions test finds a "-" shown
        // for it.
        Add(nullptr, "", "Property-Blank", "Blank", false);
        Add(nullptr, "Thing", "MemberClass_Part-Thing-Part", "Part", false); // a member without rows
        // Plain float rows give text fields, and writes to both of them throw.
        Add(nullptr, "float", "Property-Bad", "Bad", false);
        Add(nullptr, "float", "Property-Worse", "Worse", false);
        return true;
    }

private:
    std::string m_Empty;
};

// A panel in a frame of its own, large enough for every line of the sample nodes. The interfaces
// a test shows are members, so that they outlive the panel's use of them.
class NodeEditPanelTest : public ::testing::Test {
protected:
    NodeEditPanelTest() {
        frame = new wxFrame(nullptr, wxID_ANY, "wxNodeEditPanel", wxPoint(0, 0), wxSize(900, 1150));
        panel = new wxNodeEditPanel(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        // Proportion 1 with wxEXPAND makes the panel fill the whole frame.
        sizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Layout();
    }
    ~NodeEditPanelTest() override {
        // Destroy on a top-level window waits until the toolkit is idle, so the panel can outlive
        // the fixture's members. Detaching the interface first means the panel keeps no pointer to
        // the handler or to `scripted` once they are gone.
        panel->SetInterface(nullptr);
        frame->Destroy();
    }

    void ShowOnScreen() {
        frame->Show();
        frame->Raise();
        // An ASSERT inside this helper returns only from ShowOnScreen, but it still fails the
        // test.
        ASSERT_TRUE(WaitFor([this] { return frame->IsShownOnScreen(); }));
        for (int i = 0; i < 20; ++i) { // a moment for the window system to map and lay out
            wxYield();
            wxMilliSleep(10);
        }
    }

    // Gives -1 for a row that is not shown, which the hiding tests check for.
    int Row(const std::string& ident) const { return panel->FindRow(ident); }
    template <class Control> Control* ControlOf(const std::string& ident) const {
        // Null when the row has no value control or the control is of another kind.
        return dynamic_cast<Control*>(panel->GetValueControl(Row(ident)));
    }
    wxSlider* SliderOf(const std::string& ident) const { return panel->GetSlider(Row(ident)); }
    std::string TextOf(const std::string& ident) const {
        wxTextCtrl* field = ControlOf<wxTextCtrl>(ident);
        // A missing field shows up as a placeholder in the failure message instead of crashing the
        // test.
        return field ? std::string(field->GetValue().utf8_str()) : "(no text field)";
    }

    // The events a user's hand makes the toolkit send, sent to the control itself.
    static void MoveSlider(wxSlider* slider, int position) {
        // The event carries the position that was asked for, not the slider's read-back value, and
        // it goes through the slider's own window event processing as a drag would.
        slider->SetValue(position);
        wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
        event.SetEventObject(slider);
        event.SetInt(position);
        slider->ProcessWindowEvent(event);
    }
    static void Send(wxWindow* control, wxEventType type) {
        wxCommandEvent event(type, control->GetId());
        event.SetEventObject(control);
        control->ProcessWindowEvent(event);
    }

    // A real click in the middle of the control, through the X server.
    static void Click(wxWindow* control) {
        // The pointer is moved first and the toolkit given a turn, so the control has the pointer
        // over it before the press and release arrive.
        wxUIActionSimulator simulator;
        const wxRect rect = control->GetScreenRect();
        simulator.MouseMove(rect.GetX() + rect.GetWidth() / 2, rect.GetY() + rect.GetHeight() / 2);
        wxYield();
        simulator.MouseClick();
        wxYield();
    }

    // Lives as long as the fixture; a test that uses it sets it as the panel's interface before
    // adding a node to it.
    SmartPtr<CloudHandler> handler{new CloudHandler};
    ScriptedInterface scripted;
    wxFrame* frame = nullptr;
    wxNodeEditPanel* panel = nullptr;
};

TEST(NodeEditPanelLabels, ASpaceGoesBetweenALowerCaseLetterOrDigitAndAnUpperCaseLetter) {
    // A space goes in wherever a lower-case letter or a digit is followed by a capital.
    // "CloudBaseZ" gets two spaces, after "d" and after "e", while "HDRExposure" keeps its run of
    // capitals together.
    const std::pair<const char*, const char*> cases[] = {
        {"GridLength", "Grid Length"},
        {"CloudBaseZ", "Cloud Base Z"},
        {"Layer2Top", "Layer2 Top"},
        {"HDRExposure", "HDRExposure"}, // upper case after upper case: no space
        {"Quicklight", "Quicklight"},
        {"already Spaced", "already Spaced"},
        {"x", "x"},
        {"", ""},
    };
    for (const auto& [label, shown] : cases)
        EXPECT_EQ(wxNodeEditPanel::SpacedLabel(label), shown) << label;
}

TEST_F(NodeEditPanelTest, LabelsAreSpacedAndCarryTheHelpText) {
    SmartPtr<velk::clouds::CellularCloudNode> cloud(new velk::clouds::CellularCloudNode);
    panel->SetNode(cloud.get());
    const auto labels = TextsLabelled(panel, "Grid Length");
    ASSERT_EQ(labels.size(), 1u);
    // The property's help text becomes the tooltip of its label.
    EXPECT_EQ(labels[0]->GetToolTipText().utf8_string(), "Y (North-South) axis grid size of volumetric texture");
    // The unspaced form must not appear anywhere in the panel.
    EXPECT_TRUE(TextsLabelled(panel, "GridLength").empty());
}

// Each value control and slider carries 8900 + its record's index; read-only rows are disabled and
// get no slider, and a slider comes only with a range.
TEST_F(NodeEditPanelTest, ControlsFollowTheKindOfRow) {
    SmartPtr<velk::testing::panels::Cloud> cloud(new velk::testing::panels::Cloud);
    panel->SetNode(cloud.get());
    enum Kind { Button, CheckBox, TextField };
    struct Case {
        const char* ident;
        Kind kind;
        bool enabled;
        int sliderMinimum, sliderMaximum; // both 0: no slider
    };
    const Case cases[] = {
        {"Action-MarchOneStep", Button, true, 0, 0},      {"Property-Wrap", CheckBox, true, 0, 0},
        {"Property-Centre", TextField, true, 0, 0},       {"Property-Title", TextField, true, 0, 0},
        {"Property-MemoryUsage", TextField, false, 0, 0}, {"Property-Fragile", TextField, true, 0, 0},
        {"Property-Offset", TextField, true, -50, 50},    {"Property-GridLength", TextField, true, 8, 512},
        {"Property-Humidity", TextField, true, 0, 100},
    };
    for (const Case& c : cases) {
        const int index = Row(c.ident);
        ASSERT_GE(index, 0) << c.ident;
        wxWindow* control = panel->GetValueControl(index);
        ASSERT_NE(control, nullptr) << c.ident;
        // The id is FirstControlId plus the row's index; row 3, for example, gets FirstControlId +
        // 3.
        EXPECT_EQ(control->GetId(), wxNodeEditPanel::FirstControlId + index) << c.ident;
        // The slider carries the same id, as checked below, so this lookup has to reach the value
        // control first.
        EXPECT_EQ(panel->FindWindow(wxNodeEditPanel::FirstControlId + index), control) << c.ident;
        EXPECT_EQ(control->IsEnabled(), c.enabled) << c.ident;
        switch (c.kind) {
        case Button:
            ASSERT_NE(dynamic_cast<wxButton*>(control), nullptr) << c.ident;
            EXPECT_EQ(control->GetLabel(), "Go");
            break;
        case CheckBox:
            EXPECT_NE(dynamic_cast<wxCheckBox*>(control), nullptr) << c.ident;
            break;
        case TextField:
            EXPECT_NE(dynamic_cast<wxTextCtrl*>(control), nullptr) << c.ident;
            break;
        }
        wxSlider* slider = panel->GetSlider(index);
        // A case with both bounds at zero expects no slider, so the loop skips the slider checks
        // for it.
        if (c.sliderMinimum == 0 && c.sliderMaximum == 0) {
            EXPECT_EQ(slider, nullptr) << c.ident;
            continue;
        }
        ASSERT_NE(slider, nullptr) << c.ident;
        EXPECT_EQ(slider->GetId(), control->GetId()) << c.ident;
        EXPECT_EQ(slider->GetMin(), c.sliderMinimum) << c.ident;
        EXPECT_EQ(slider->GetMax(), c.sliderMaximum) << c.ident;
    }
    // A read-only row still shows its value in a disabled text field.
    EXPECT_EQ(TextOf("Property-MemoryUsage"), "1234");
    EXPECT_EQ(SliderOf("Property-Humidity")->GetValue(), 40); // 0.4 of 0 ... 1
}

// Through the cloud handler, as the main window shows the cloud: the float slider maps the range
// onto 0 ... 100, every move is written and read back, and undo restores the value before it.
TEST_F(NodeEditPanelTest, FloatSliderMapsItsRangeAndUndoRestoresTheValueBefore) {
    SmartPtr<velk::clouds::CellularCloudNode> cloud(new velk::clouds::CellularCloudNode);
    cloud->SetLightResponseMultiplier(0.5f); // range 0 ... 2
    panel->SetInterface(handler.get());
    handler->AddChild(cloud.get());

    const std::string ident = "Property-LightResponseMultiplier";
    ASSERT_NE(SliderOf(ident), nullptr);
    // 0.5 lies a quarter of the way along 0 ... 2, which gives 25 on the slider's 0 ... 100.
    EXPECT_EQ(SliderOf(ident)->GetValue(), 25);
    EXPECT_EQ(TextOf(ident), "0.5");

    // 75 on 0 ... 100 maps back to 0 + 0.75 × 2 = 1.5, which is written to the node and read back
    // into the text field.
    MoveSlider(SliderOf(ident), 75);
    EXPECT_EQ(cloud->GetLightResponseMultiplier(), 1.5f);
    EXPECT_EQ(TextOf(ident), "1.5");
    EXPECT_EQ(SliderOf(ident)->GetValue(), 75);
    // A single move through the handler adds exactly one undo snapshot.
    EXPECT_EQ(handler->GetNumSnapshots(), 1u);

    panel->Undo();
    EXPECT_EQ(cloud->GetLightResponseMultiplier(), 0.5f);
    EXPECT_EQ(TextOf(ident), "0.5");
    EXPECT_EQ(SliderOf(ident)->GetValue(), 25);
    // The one snapshot has been used, so nothing is left to undo.
    EXPECT_FALSE(handler->CanUndo());
}

// A slider dragged with the mouse through the X server, from press to release, writes every
// position it passes and is one step to undo; Redo brings the dragged value back.
TEST_F(NodeEditPanelTest, ADraggedSliderIsOneUndoStepAndRedoBringsItBack) {
    SmartPtr<velk::clouds::CellularCloudNode> cloud(new velk::clouds::CellularCloudNode);
    cloud->SetHumidity(0.2f);
    panel->SetInterface(handler.get());
    panel->AddClassToShow("velk::clouds::CellularCloudGrid"); // a short panel: every line on screen
    handler->AddChild(cloud.get());
    ShowOnScreen();

    const std::string ident = "Property-Humidity";
    wxSlider* slider = SliderOf(ident);
    ASSERT_NE(slider, nullptr);
    int moves = 0;
    // Counts every slider event; Skip lets the panel's own handler run as well.
    slider->Bind(wxEVT_SLIDER, [&](wxCommandEvent& event) {
        ++moves;
        event.Skip();
    });
    const wxRect track = slider->GetScreenRect();
    const int y = track.GetY() + track.GetHeight() / 2;
    wxUIActionSimulator mouse;
    // The drag starts one fifth of the way along the track, the same place as the value 0.2 the
    // slider shows.
    mouse.MouseMove(track.GetX() + track.GetWidth() / 5, y);
    wxYield();
    mouse.MouseDown();
    for (int step = 1; step <= 8; ++step) { // each position reaches the slider before the next
        const int before = moves;
        // Eight steps of 1/16 of the width end at 1/5 + 8/16 = 0.7 of the track, which is why the
        // humidity is expected to end above 0.5.
        mouse.MouseMove(track.GetX() + track.GetWidth() / 5 + step * track.GetWidth() / 16, y);
        WaitFor([&] { return moves > before; });
    }
    bool released = false;
    // Bound before the button is let go, so the release event cannot be missed.
    slider->Bind(wxEVT_SCROLL_THUMBRELEASE, [&](wxScrollEvent& event) {
        released = true;
        event.Skip();
    });
    mouse.MouseUp();
    ASSERT_TRUE(WaitFor([&] { return released; })) << "the drag did not end";
    // More than four of the eight positions must have reached the slider as separate events.
    EXPECT_GT(moves, 4);
    EXPECT_GT(cloud->GetHumidity(), 0.5f);
    const float dragged = cloud->GetHumidity();
    EXPECT_EQ(handler->GetNumSnapshots(), 1u) << "one drag, one step";

    panel->Undo();
    EXPECT_EQ(cloud->GetHumidity(), 0.2f);
    // The restored 0.2 shows again as 20 on the 0 ... 100 slider.
    EXPECT_EQ(SliderOf(ident)->GetValue(), 20);
    ASSERT_TRUE(panel->CanRedo());
    panel->Redo();
    EXPECT_EQ(cloud->GetHumidity(), dragged);
    EXPECT_FALSE(panel->CanRedo());
}

TEST_F(NodeEditPanelTest, IntegerSliderRunsOverTheWholeRange) {
    SmartPtr<velk::testing::panels::Dial> dial(new velk::testing::panels::Dial);
    panel->SetNode(dial.get());
    wxSlider* slider = SliderOf("Property-Resolution");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetMin(), 1);
    EXPECT_EQ(slider->GetMax(), 1000);
    EXPECT_EQ(slider->GetValue(), 100);

    // Both ends of the range 1 ... 1000 must reach the node unchanged, with no scaling.
    MoveSlider(slider, 1000);
    EXPECT_EQ(dial->GetResolution(), 1000);
    EXPECT_EQ(TextOf("Property-Resolution"), "1000");
    MoveSlider(slider, 1);
    EXPECT_EQ(dial->GetResolution(), 1);
    EXPECT_EQ(TextOf("Property-Resolution"), "1");
}

// A check box reaches the node through its event, the "Go" button through a real click; the
// action's effect on another row is read back.
TEST_F(NodeEditPanelTest, CheckBoxAndActionButtonReachTheNode) {
    SmartPtr<velk::testing::panels::Cloud> cloud(new velk::testing::panels::Cloud);
    panel->SetNode(cloud.get());
    ShowOnScreen();

    auto* wrap = ControlOf<wxCheckBox>("Property-Wrap");
    ASSERT_NE(wrap, nullptr);
    EXPECT_TRUE(wrap->GetValue());
    // SetValue on its own sends no event, so the check-box event is sent afterwards for the panel
    // to see the change.
    wrap->SetValue(false);
    Send(wrap, wxEVT_CHECKBOX);
    EXPECT_FALSE(cloud->GetWrap());
    wrap->SetValue(true);
    Send(wrap, wxEVT_CHECKBOX);
    EXPECT_TRUE(cloud->GetWrap());

    auto* go = ControlOf<wxButton>("Action-MarchOneStep");
    ASSERT_NE(go, nullptr);
    // A real click through the X server. The action changes another row, so the test waits until
    // the node's step count reaches 11 and then checks that the text and slider show it.
    Click(go);
    EXPECT_TRUE(WaitFor([&] { return cloud->GetMarchSteps() == 11; })) << cloud->GetMarchSteps();
    EXPECT_EQ(TextOf("Property-MarchSteps"), "11");
    EXPECT_EQ(SliderOf("Property-MarchSteps")->GetValue(), 11);
}

// Typing into a text field and pressing Enter, through the X server; a value out of range shows
// as the node's setter clamped it.
TEST_F(NodeEditPanelTest, TypedTextIsWrittenOnEnterAndReadBack) {
    SmartPtr<velk::clouds::CellularCloudNode> cloud(new velk::clouds::CellularCloudNode);
    panel->SetInterface(handler.get());
    panel->AddClassToShow("velk::clouds::CellularCloudGrid"); // a short panel: every line on screen
    handler->AddChild(cloud.get());
    ShowOnScreen();

    const std::string ident = "Property-Humidity";
    // Clicking gives the field focus, and selecting all makes the typed text replace the old value
    // before Enter sends it.
    auto type = [&](const char* text) {
        wxTextCtrl* field = ControlOf<wxTextCtrl>(ident);
        Click(field);
        WaitFor([&] { return field->HasFocus(); });
        field->SelectAll();
        wxUIActionSimulator simulator;
        simulator.Text(text);
        simulator.Char(WXK_RETURN);
    };
    ASSERT_NE(ControlOf<wxTextCtrl>(ident), nullptr);
    type("0.75");
    // 0.75 is exactly representable as a float, so comparing for equality is sound here.
    EXPECT_TRUE(WaitFor([&] { return cloud->GetHumidity() == 0.75f; })) << cloud->GetHumidity();
    EXPECT_EQ(TextOf(ident), "0.75");
    EXPECT_EQ(SliderOf(ident)->GetValue(), 75);

    // 7 is outside 0 ... 1; the node's setter clamps it to 1, and the field reads back "1".
    type("7");
    EXPECT_TRUE(WaitFor([&] { return cloud->GetHumidity() == 1.0f; })) << cloud->GetHumidity();
    EXPECT_EQ(TextOf(ident), "1");
    // Each Enter adds one snapshot, which makes two in all.
    EXPECT_EQ(handler->GetNumSnapshots(), 2u);
}

// Headings are bold, a point larger than the panel's font, on 9/10 of the window colour; nested
// class parts get a bar of that colour beside their lines.
TEST_F(NodeEditPanelTest, ClassHeadingsAndBarsUseTheHeadingColour) {
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    // Each channel is scaled by integer division; a channel of 255 becomes 255 × 9 / 10 = 229.
    const wxColour heading(window.Red() * 9 / 10, window.Green() * 9 / 10, window.Blue() * 9 / 10);
    EXPECT_EQ(panel->GetPanelBackground(), window);
    EXPECT_EQ(panel->GetHeadingColour(), heading);
    EXPECT_EQ(panel->GetHeadingColour().Alpha(), wxALPHA_OPAQUE);

    SmartPtr<velk::clouds::CellularCloudNode> cloud(new velk::clouds::CellularCloudNode);
    panel->SetNode(cloud.get());
    for (const char* name : {"velk::clouds::CellularCloudNode", "velk::clouds::CellularCloudGrid"}) {
        const auto titles = TextsLabelled(panel, name);
        ASSERT_EQ(titles.size(), 1u) << name;
        // The heading colour is on the title's parent window, not on the text itself.
        EXPECT_EQ(titles[0]->GetParent()->GetBackgroundColour(), heading) << name;
        EXPECT_EQ(titles[0]->GetFont().GetWeight(), wxFONTWEIGHT_BOLD) << name;
        EXPECT_EQ(titles[0]->GetFont().GetPointSize(), panel->GetFont().GetPointSize() + 1) << name;
        EXPECT_EQ(titles[0]->GetToolTipText().utf8_string(), name);
    }
    int bars = 0;
    const wxWindow* content = panel->GetValueControl(Row("Property-Humidity"))->GetParent();
    // A bar is a child in the heading colour that is 16 pixels wide.
    for (const wxWindow* child : content->GetChildren())
        if (child->GetBackgroundColour() == heading && child->GetSize().GetWidth() == 16)
            ++bars;
    EXPECT_GT(bars, 0);

    // Short class names drop the namespace and are spaced like labels.
    panel->SetFullClassNames(false);
    EXPECT_EQ(TextsLabelled(panel, "Cellular Cloud Grid").size(), 1u);
    EXPECT_TRUE(TextsLabelled(panel, "velk::clouds::CellularCloudGrid").empty());

    panel->SetClassHeadings(false);
    EXPECT_TRUE(TextsLabelled(panel, "Cellular Cloud Grid").empty());
    // With headings off, no title text is shown, but the row for the class is still there.
    EXPECT_GE(Row("velk::clouds::CellularCloudGrid"), 0); // the heading's line is still there
}

TEST_F(NodeEditPanelTest, CategoriesLabelsAndClassesCanBeHidden) {
    SmartPtr<velk::testing::panels::Cloud> cloud(new velk::testing::panels::Cloud);
    panel->SetNode(cloud.get());
    EXPECT_EQ(TextsLabelled(panel, "Detail").size(), 1u); // the category heading

    // Hiding the "Detail" category also removes the rows filed under it, such as GridLength and
    // GridHeight.
    panel->AddCategoryToHide("Detail");
    // The property is named here without its "Property-" prefix.
    panel->AddPropertyToHide("Title");
    for (const char* hidden : {"Category-Detail", "Property-GridLength", "Property-GridHeight", "Property-Title"})
        EXPECT_EQ(Row(hidden), -1) << hidden;
    for (const char* shown : {"Category-Generation", "Property-MarchSteps", "Property-Offset", "Action-MarchOneStep"})
        EXPECT_GE(Row(shown), 0) << shown;

    // Only the base part: its rows stay although it is nested in a class that is not shown.
    panel->AddClassToShow("velk::testing::panels::Field");
    // Showing only the base class removes the rows and heading of the derived class, yet keeps the
    // rows of the base part nested within it.
    for (const char* hidden : {"Property-Offset", "Action-MarchOneStep", "velk::testing::panels::Cloud"})
        EXPECT_EQ(Row(hidden), -1) << hidden;
    EXPECT_GE(Row("Property-MarchSteps"), 0);
    EXPECT_GE(Row("velk::testing::panels::Field"), 0);

    panel->ClearClassesToShow();
    EXPECT_GE(Row("Property-Offset"), 0);
}

TEST_F(NodeEditPanelTest, FlatPutsNestedPartsAtTheDepthOfTheirClass) {
    SmartPtr<velk::testing::panels::Cloud> cloud(new velk::testing::panels::Cloud);
    panel->SetNode(cloud.get());
    // Gives -1 unless exactly one text has the label.
    auto labelX = [&](const char* label) {
        const auto texts = TextsLabelled(panel, label);
        return texts.size() == 1 ? texts[0]->GetPosition().x : -1;
    };
    EXPECT_GT(labelX("Grid Length"), labelX("Offset")); // a base part's rows lie one level deeper
    // In flat mode the base part's rows lose their extra indent.
    panel->SetFlat(true);
    EXPECT_EQ(labelX("Grid Length"), labelX("Offset"));
}

TEST_F(NodeEditPanelTest, ChoicesDashesAndExceptionMessages) {
    scripted.values["Property-Mode"] = "Fast";
    scripted.values["Property-Bad"] = "0.5";
    panel->SetInterface(&scripted);

    auto* mode = ControlOf<wxChoice>("Property-Mode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetCount(), 2u);
    // "Fast" is the second of the two choices, so index 1 is selected.
    EXPECT_EQ(mode->GetSelection(), 1);
    mode->SetSelection(0);
    Send(mode, wxEVT_CHOICE);
    EXPECT_EQ(scripted.writes.back(), std::make_pair(std::string("Property-Mode"), std::string("Slow")));

    for (const char* ident : {"Property-Blank", "MemberClass_Part-Thing-Part"}) {
        EXPECT_GE(Row(ident), 0) << ident;
        EXPECT_EQ(panel->GetValueControl(Row(ident)), nullptr) << ident;
    }
    // The two rows without a control each show a "-" in its place.
    EXPECT_EQ(TextsLabelled(panel, "-").size(), 2u);

    auto enter = [&](const std::string& ident, const char* text) {
        wxTextCtrl* field = ControlOf<wxTextCtrl>(ident);
        // ChangeValue sends no text event, so only the Enter event below makes the panel write the
        // value.
        field->ChangeValue(text);
        testing::internal::CaptureStderr();
        Send(field, wxEVT_TEXT_ENTER);
        return testing::internal::GetCapturedStderr();
    };
    EXPECT_EQ(enter("Property-Bad", "3"), "wxNodeEditPanel: exception setting Property-Bad\nno such value\n");
    // After the failed write, the field shows the value read back from the table, not the "3" that
    // was typed.
    EXPECT_EQ(TextOf("Property-Bad"), "0.5"); // the value read back
    EXPECT_EQ(enter("Property-Worse", "3"), "wxNodeEditPanel: unknown exception setting Property-Worse\n");
    // The choice write and the two throwing writes make three.
    EXPECT_EQ(scripted.writes.size(), 3u);
}

TEST_F(NodeEditPanelTest, DisplaySettersRebuildOnlyOnChange) {
    panel->SetInterface(&scripted);
    EXPECT_TRUE(panel->IsScrolled());
    EXPECT_TRUE(panel->HasFullClassNames());
    EXPECT_FALSE(panel->IsFlat());
    EXPECT_TRUE(panel->HasClassHeadings());
    // While scrolled, each row's control sits inside a scrolled window.
    EXPECT_NE(dynamic_cast<wxScrolledWindow*>(panel->GetValueControl(Row("Property-Mode"))->GetParent()), nullptr);

    const std::vector<std::function<void(bool)>> setters = {
        [&](bool on) { panel->SetScrolled(on); }, [&](bool on) { panel->SetFullClassNames(on); },
        [&](bool on) { panel->SetFlat(on); }, [&](bool on) { panel->SetClassHeadings(on); }};
    const bool defaults[] = {true, true, false, true};
    // Setting a value to its current state must not rebuild the panel; flipping it must rebuild
    // once. After the loop every setting is the opposite of its default.
    for (std::size_t i = 0; i < setters.size(); ++i) {
        const int builds = scripted.builds;
        setters[i](defaults[i]);
        EXPECT_EQ(scripted.builds, builds) << "setting " << i << " unchanged";
        setters[i](!defaults[i]);
        EXPECT_EQ(scripted.builds, builds + 1) << "setting " << i << " changed";
    }
    // With scrolling off, the controls' parent is no longer a scrolled window.
    EXPECT_EQ(dynamic_cast<wxScrolledWindow*>(panel->GetValueControl(Row("Property-Mode"))->GetParent()), nullptr);
}

// The control whose event is being handled must not be destroyed under it: a rebuild asked for
// meanwhile waits until the toolkit is idle again.
TEST_F(NodeEditPanelTest, ARebuildAskedForDuringAWriteWaitsForTheEventToEnd) {
    scripted.rebuildOnWrite = true;
    panel->SetInterface(&scripted);
    const int builds = scripted.builds;
    auto* mode = ControlOf<wxChoice>("Property-Mode");
    ASSERT_NE(mode, nullptr);
    mode->SetSelection(0);
    Send(mode, wxEVT_CHOICE);
    // Right after the event the panel has not rebuilt, and the control that handled the event is
    // still the same object.
    EXPECT_EQ(scripted.builds, builds);
    EXPECT_EQ(ControlOf<wxChoice>("Property-Mode"), mode);

    // Once the toolkit is idle, the rebuild that was put off runs exactly once.
    EXPECT_TRUE(WaitFor([&] { return scripted.builds == builds + 1; }));
    ASSERT_NE(ControlOf<wxChoice>("Property-Mode"), nullptr);
    // The rebuilt choice shows "Slow", the value written before the rebuild.
    EXPECT_EQ(ControlOf<wxChoice>("Property-Mode")->GetStringSelection(), "Slow");
}

} // namespace
