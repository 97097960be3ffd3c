// The Export pane: its controls and the options they edit, driven as the toolkit delivers a user's
// actions; then the exports through a real view (started in a panel of the test's frame, as the
// program starts it), each file read back with ImageMagick, and the cube-map assembler played by
// a stand-in script that records its arguments.
#include "app/ExportPanel.h"

#include "../base/TemporaryDirectory.h"
#include "ToolkitTestSupport.h"
#include "app/BusyScope.h"
#include "app/NativeWindow.h"
#include "base/SmartPtr.h"
#include "scene/Scene.h"
#include "visual/ogreimplementation/OgreViewNode.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using velk::base::Result;
using velk::visual::ogreimplementation::OgreViewNode;

// Each cube-map export writes one file per entry, named "<base name>_<face>.<extension>", so the
// face checks loop over these six suffixes; the first, "bottom", is the face the assembler is
// given as -importFaceZNeg.
constexpr const char* FaceNames[] = {"bottom", "top", "left", "right", "front", "back"};

// "WIDTH HEIGHT FORMAT" as ImageMagick reads the file (whose name holds no single quote).
std::string Identify(const fs::path& file) {
    std::string line;
    // The command runs through the shell with the path inside single quotes, and "2>&1" folds
    // identify's own error text into the result, so a failed comparison prints why; if popen
    // fails, the result stays empty.
    if (FILE* pipe = popen(("identify -format '%w %h %m' '" + file.string() + "' 2>&1").c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            line += buffer;
        pclose(pipe);
    }
    // Trailing newlines and spaces are dropped so that, for a 32 by 16 JPEG, the result compares
    // equal to exactly "32 16 JPEG".
    while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    return line;
}

// What a user's change of a control delivers: the control's own event, travelling up from it.
void Deliver(wxWindow* control, wxEventType type, int selection = 0, const wxString& text = wxString()) {
    // A fatal assertion inside a void helper returns from Deliver only; the calling test goes on,
    // with the failure recorded.
    ASSERT_NE(control, nullptr);
    // The event carries the control's own id and object, and the selection and text a handler
    // reads back with GetInt and GetString, so the pane's handlers cannot tell it from a real
    // change.
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(selection);
    event.SetString(text);
    // The event starts at the control's own handler; a command event then travels up through the
    // parents to the pane, as a user's change would.
    control->GetEventHandler()->ProcessEvent(event);
}

// The box's value is set before the event goes out, so a handler that reads the control instead of
// the event sees the same state.
void Tick(wxCheckBox* box, bool checked) {
    box->SetValue(checked);
    Deliver(box, wxEVT_CHECKBOX, checked ? 1 : 0);
}

// The selection is set first, and the event carries the index and the entry's text; the index must
// lie within the choice's entries.
void Choose(wxChoice* choice, int index) {
    choice->SetSelection(index);
    Deliver(choice, wxEVT_CHOICE, index, choice->GetString(static_cast<unsigned>(index)));
}

// As Choose, for the LDR/HDR radio box: index 0 is "LDR" and 1 is "HDR".
void ChooseRange(wxRadioBox* range, int index) {
    range->SetSelection(index);
    Deliver(range, wxEVT_RADIOBOX, index, range->GetString(static_cast<unsigned>(index)));
}

// The entries in their displayed order, so a whole list compares at once, for example {"jpg",
// "tga"}.
std::vector<wxString> Entries(const wxChoice* choice) {
    std::vector<wxString> entries;
    for (unsigned i = 0; i < choice->GetCount(); ++i)
        entries.push_back(choice->GetString(i));
    return entries;
}

// Depth-first over every descendant, parents before their children; a matching window is still
// searched for matches below it.
template <class T> void CollectOfKind(wxWindow* window, std::vector<T*>& found) {
    for (wxWindow* child : window->GetChildren()) {
        if (auto* typed = dynamic_cast<T*>(child))
            found.push_back(typed);
        CollectOfKind(child, found);
    }
}
// Gathers every window of kind T below the given window, the window itself excluded.
template <class T> std::vector<T*> AllOfKind(wxWindow* window) {
    std::vector<T*> found;
    CollectOfKind(window, found);
    return found;
}

// The pane in a frame of its own, in a fresh workspace that is the working directory, with the
// dialogs and the help replaced by recorders. Without StartView the scene has no view.
class ExportPanelTest : public ::testing::Test {
protected:
    // The working directory becomes the fresh workspace before anything else, so every relative
    // path a test or the pane writes lands inside it; the members declared above are already
    // constructed when this runs.
    ExportPanelTest() {
        fs::current_path(m_Workspace.Path());
        m_Frame = new wxFrame(nullptr, wxID_ANY, "Export", wxPoint(0, 0), wxSize(700, 720));
        // The view panel keeps a fixed 160 by 120 size at the top of the frame, and a screenshot's
        // size is checked against its client size.
        m_ViewPanel = new wxPanel(m_Frame, wxID_ANY, wxDefaultPosition, wxSize(160, 120));
        m_Sizer = new wxBoxSizer(wxHORIZONTAL);
        m_Sizer->Add(m_ViewPanel, 0, wxALIGN_TOP);
        m_Frame->SetSizer(m_Sizer);
    }
    ~ExportPanelTest() override {
        m_Scene.reset(); // the view goes before the panel it draws into
        // Deleting the frame also deletes its children, the view panel and the pane among them.
        delete m_Frame;
    }

    // The pane as the frame makes it: the options are shown at once.
    ExportPanel& MakePanel() {
        // Each dialog is replaced by a recorder: it notes what it was offered, answers false for
        // an empty answer (Cancel) and leaves the value it was handed untouched, and otherwise
        // writes the answer in.
        ExportServices services;
        services.chooseDirectory = [this](std::string& directory) {
            offeredDirectories.push_back(directory);
            if (directoryAnswer.empty())
                return false;
            directory = directoryAnswer;
            return true;
        };
        services.locateTool = [this](std::string& toolPath) {
            offeredTools.push_back(toolPath);
            if (toolAnswer.empty())
                return false;
            toolPath = toolAnswer;
            return true;
        };
        services.showAssemblerHelp = [this] { ++helpShown; };
        services.showFailure = [this](const Result& failure) { failures.push_back(failure); };
        // The pane works on this fixture's options and scene; both fills run here, so every test
        // starts with the options already shown, and the tests that change options afterwards call
        // FillFromOptions again themselves.
        m_Panel = new ExportPanel(m_Frame, options, *m_Scene, services);
        m_Panel->FillFromOptions();
        m_Panel->FillImageTypes();
        // The pane takes the rest of the frame beside the view panel, and Layout sizes it at once.
        m_Sizer->Add(m_Panel, 1, wxEXPAND);
        m_Frame->Layout();
        return *m_Panel;
    }

    // nullptr when no window below the pane has that id or when it is not a T, so the tests check
    // for null before using a control.
    template <class T = wxWindow> T* Control(int id) const { return dynamic_cast<T*>(m_Panel->FindWindow(id)); }
    // Answers whether the button was found and clicked, which is why every click is wrapped in
    // ASSERT_TRUE.
    bool Click(int id) const { return nephora::tests::ClickButton(*m_Panel, id); }

    // A view drawing into the frame's view panel, with the application's scene around it and small
    // cube faces.
    OgreViewNode& StartView() {
        // The frame is shown and events are drained first, so that the native windows exist and
        // the view panel has its final client size before the handles and the size are read.
        m_Frame->Show();
        for (int i = 0; i < 10; ++i)
            wxYield();
        OgreViewNode::WindowPlacement placement;
        placement.width = m_ViewPanel->GetClientSize().GetWidth();
        placement.height = m_ViewPanel->GetClientSize().GetHeight();
        // The view draws into the view panel's native window and takes its input from the frame's.
        placement.parentWindow = nephora::app::NativeWindowHandle(*m_ViewPanel);
        placement.inputWindow = nephora::app::NativeWindowHandle(*m_Frame);
        velk::base::SmartPtr<OgreViewNode> view(new OgreViewNode(placement));
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that
        // returns a reference; the message tells why the view did not start.
        const Result started = view->StartView();
        EXPECT_TRUE(started) << started.Message();
        // Assemble puts the view into the application's scene with a default SceneSetup; from here
        // on the pane's exports reach this view.
        EXPECT_TRUE(m_Scene->Assemble(view, nephora::scene::SceneSetup()));
        // A 32 texel sky texture makes each cube face 32 by 32, the "32 32" the face checks
        // expect.
        view->SetSkyTextureSize(32);
        // The reference handed back is to the view as the scene holds it.
        return *m_Scene->GetView();
    }

    // A stand-in for the assembler in the workspace: it appends its working directory and its
    // arguments, one a line, and "--" to stand-in.record, writes errorLine on standard error and
    // ends with the status.
    std::string StandIn(int status = 0, const std::string& errorLine = "") const {
        // Each call rewrites the script at the same path, so a tool path already stored keeps
        // pointing at it; the record file, however, is only ever appended to.
        const fs::path script = m_Workspace.Path() / "stand-in";
        // One run adds its folder, one line per argument and "--": with eleven arguments that
        // makes 13 lines, and two runs make 26.
        std::ofstream(script) << "#!/bin/sh\n{ pwd; printf '%s\\n' \"$@\"; echo --; } >> '" << script.string()
                              << ".record'\necho '" << errorLine << "' >&2\nexit " << status << "\n";
        // owner_all makes the script executable, so the assembler can run it directly.
        fs::permissions(script, fs::perms::owner_all);
        return script.string();
    }
    std::vector<std::string> StandInRecord() const {
        std::vector<std::string> lines;
        std::ifstream record(m_Workspace.Path() / "stand-in.record");
        for (std::string line; std::getline(record, line);)
            lines.push_back(line);
        return lines;
    }

    nephora::tests::ToolkitAssertsFail m_Asserts;
    velk::base::tests::WorkingDirectoryRestorer m_Restorer;
    velk::base::tests::TemporaryDirectory m_Workspace;
    std::unique_ptr<nephora::scene::Scene> m_Scene = std::make_unique<nephora::scene::Scene>();
    wxFrame* m_Frame = nullptr;
    wxPanel* m_ViewPanel = nullptr;
    wxBoxSizer* m_Sizer = nullptr;
    ExportPanel* m_Panel = nullptr;

    // Default options, which each test adjusts before MakePanel so the pane shows them from the
    // start.
    NephoraOptions options;
    // The dialogs' answers (empty: Cancel) and what was asked of them.
    std::string directoryAnswer;
    std::string toolAnswer;
    // Every directory and tool path the dialogs were offered, one entry per opening.
    std::vector<std::string> offeredDirectories;
    std::vector<std::string> offeredTools;
    int helpShown = 0;
    // Every failure the pane reported, in order; an empty list means every export it was asked for
    // succeeded.
    std::vector<Result> failures;
};

// ---------------------------------------------------------------------------------------------
// Controls and options

TEST_F(ExportPanelTest, ControlsCarryTheirLabelsAndToolTips) {
    MakePanel();
    // The pane's own id; the case table below finds each control by its id.
    EXPECT_EQ(m_Panel->GetId(), 10089);
    struct Case {
        int id;
        const char* label; // nullptr: not checked (fields, choices)
        const char* toolTip;
    };
    // Each id is paired with its label and tool tip; nullptr in either column leaves that part
    // unchecked.
    const std::vector<Case> cases = {
        {10090, nullptr, "Filename for saved sky gradient texture"},
        {10091, "Save", "Save the sky gradient as a texture."},
        {10092, nullptr, "Specify the save location for the sky gradient texture."},
        {10098, nullptr, "Height (elevation steps) for saved sky gradient texture"},
        {10099, nullptr, "Width (azimuth steps) for saved sky gradient texture"},
        {10093, nullptr, "Base filename for saved cloud cubemap textures"},
        {10097, nullptr, "Save the clouds as 6 cube map images"},
        {10096, nullptr, "Specify the save location for the cube map textures."},
        {10102, "Include Sky Colour", "Include the background sky colour in the cubemap."},
        {10104, "Include Sun", "Include the sun flare image in the exported sky."},
        {10105, "Make Cube Cross", "Use the cube-map assembler to make a vertical cross .pfm texture."},
        {10106, "Make Cube .DDS", "Use the cube-map assembler to make a single .DDS cubemap when saved."},
        {10103, "Dynamic Range", "Dynamic Range - Low or High (16 bits per channel)"},
        {10094, nullptr, "Specify the location of the cube-map assembler."},
        {10109, "Save", "Save a screenshot from the 3D view."},
        {10095, nullptr, "Specify the save location for saved screenshots."},
        {10111, "Apply Exposure", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        wxWindow* control = Control(c.id);
        ASSERT_NE(control, nullptr);
        if (c.label) {
            EXPECT_EQ(control->GetLabel(), c.label);
        }
        if (c.toolTip) {
            EXPECT_EQ(control->GetToolTipText(), c.toolTip);
        }
    }
    // The three type choices carry no label, so only their presence is checked.
    for (int choice : {10100, 10101, 10110})
        EXPECT_NE(Control<wxChoice>(choice), nullptr) << choice;
    // Both gradient sizes start at 128.
    EXPECT_EQ(Control<wxTextCtrl>(10098)->GetValue(), "128");
    EXPECT_EQ(Control<wxTextCtrl>(10099)->GetValue(), "128");
    auto* range = Control<wxRadioBox>(10103);
    ASSERT_EQ(range->GetCount(), 2u);
    EXPECT_EQ(range->GetString(0), "LDR"); // "&LDR": GTK shows the mnemonic as an underline
    EXPECT_EQ(range->GetString(1), "HDR");

    // Plain texts are gathered from anywhere in the pane, so each label need only exist somewhere,
    // in any order.
    std::vector<wxString> texts;
    for (wxStaticText* text : AllOfKind<wxStaticText>(m_Panel))
        texts.push_back(text->GetLabel());
    for (const char* text : {"Height", "Width", "Type:", "Nephora cube-map assembler location:"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    const auto links = AllOfKind<wxHyperlinkCtrl>(m_Panel);
    // Exactly one link, the help link that LocateButtonAndHelpLink clicks.
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]->GetLabel(), "About the cube-map assembler");
    EXPECT_EQ(links[0]->GetToolTipText(), "How the cube-map assembler works.");
}

TEST_F(ExportPanelTest, NameFieldsShowAndEditTheirOptions) {
    // Only the gradient name is preset; the other two fields show the defaults the options start
    // with.
    options.strings[NephoraOptions::SkyGradientBaseName] = "dawn";
    MakePanel();
    struct Case {
        int id;
        NephoraOptions::StringField option;
        const char* shown;
    };
    for (const Case& c : {Case{10090, NephoraOptions::SkyGradientBaseName, "dawn"},
                          Case{10093, NephoraOptions::CubeMapBaseName, "cloudcube"},
                          Case{10108, NephoraOptions::ScreenshotBaseName, "nephora"}}) {
        SCOPED_TRACE(c.id);
        auto* field = Control<wxTextCtrl>(c.id);
        EXPECT_EQ(field->GetValue(), c.shown);
        field->SetValue(wxString::FromUTF8("ciel bleu \xc3\xa9t\xc3\xa9")); // the toolkit sends its text event
        // The field's text reaches the option as UTF-8, the accented letters byte for byte.
        EXPECT_EQ(options.strings[c.option], "ciel bleu \xc3\xa9t\xc3\xa9");
    }
}

// Each folder button offers the directory dialog the option's current folder.
TEST_F(ExportPanelTest, FolderButtonsOpenTheDirectoryDialogOnTheirFolder) {
    MakePanel();
    struct Case {
        int id;
        NephoraOptions::StringField option;
    };
    for (const Case& c :
         {Case{10092, NephoraOptions::SkyGradientDirectory}, Case{10096, NephoraOptions::CubeMapDirectory},
          Case{10095, NephoraOptions::ScreenshotDirectory}}) {
        SCOPED_TRACE(c.id);
        const std::string before = options.strings[c.option];
        offeredDirectories.clear();
        directoryAnswer.clear();
        ASSERT_TRUE(Click(c.id));
        // Exactly one opening per click, each offered the folder the option already held.
        EXPECT_EQ(offeredDirectories, std::vector<std::string>{before});
        EXPECT_EQ(options.strings[c.option], before) << "Cancel keeps the folder";

        directoryAnswer = "/home/someone/skies";
        ASSERT_TRUE(Click(c.id));
        EXPECT_EQ(options.strings[c.option], "/home/someone/skies");
    }
}

TEST_F(ExportPanelTest, CheckBoxesEditTheirSwitches) {
    MakePanel();
    struct Case {
        int id;
        // A pointer to a member, so one loop covers six switches.
        bool NephoraOptions::*option;
    };
    for (const Case& c : {Case{10102, &NephoraOptions::includeSkyColour}, Case{10104, &NephoraOptions::includeSun},
                          Case{10105, &NephoraOptions::makeCubeCross}, Case{10106, &NephoraOptions::makeCubeDDS},
                          Case{10111, &NephoraOptions::applyExposure}, Case{10113, &NephoraOptions::writeSunFile}}) {
        SCOPED_TRACE(c.id);
        auto* box = Control<wxCheckBox>(c.id);
        EXPECT_EQ(box->GetValue(), options.*c.option) << "shows the option";
        // Each box is set to the opposite value and then back, which checks both directions and
        // leaves the option as it started for the next case.
        for (bool checked : {!(options.*c.option), options.*c.option}) {
            Tick(box, checked);
            EXPECT_EQ(options.*c.option, checked);
        }
    }
}

// The samples: shown from the options, edited by the control, and given to the view for each
// screenshot and cube map.
TEST_F(ExportPanelTest, TheSamplesControlSetsTheFramesOfEachExport) {
    // The view exists before the pane, so that the exports below reach it.
    OgreViewNode& view = StartView();
    // The options' default sample count is the view's own default.
    EXPECT_EQ(NephoraOptions().exportSamples, OgreViewNode::DefaultExportSamples);
    options.exportSamples = 5;
    options.hdrExport = false;
    MakePanel();
    auto* samples = Control<wxSpinCtrl>(ExportPanel::ExportSamplesId);
    ASSERT_NE(samples, nullptr);
    EXPECT_EQ(samples->GetValue(), 5);
    EXPECT_EQ(samples->GetMin(), 1);
    EXPECT_EQ(samples->GetMax(), 1024);
    EXPECT_FALSE(samples->GetToolTipText().empty());

    // SetValue alone delivers no spin event here, so the event a user's change brings is delivered
    // by hand, with its position set to 3.
    samples->SetValue(3);
    wxSpinEvent changed(wxEVT_SPINCTRL, samples->GetId());
    changed.SetEventObject(samples);
    changed.SetPosition(3);
    samples->GetEventHandler()->ProcessEvent(changed);
    EXPECT_EQ(options.exportSamples, 3u);

    // Screenshots and cube maps go into "Saved Skies", which must exist in the workspace
    // beforehand.
    fs::create_directory("Saved Skies");
    ASSERT_TRUE(Click(10109));
    // The streamed message is evaluated only when the expectation fails, and then the list is not
    // empty, so front() is valid.
    EXPECT_TRUE(failures.empty()) << failures.front().Message();
    EXPECT_EQ(view.GetExportSamples(), 3u);
    // The option is changed directly, not through the control, and the cube export still uses it:
    // the count is read from the options when the button is clicked.
    options.exportSamples = 2;
    ASSERT_TRUE(Click(10097));
    EXPECT_EQ(view.GetExportSamples(), 2u);
}

// In LDR every type choice offers "jpg" and "tga"; each choice selects the type its option names,
// as the cube choice does with "tga".
TEST_F(ExportPanelTest, DynamicRangeDecidesTheImageTypes) {
    options.hdrExport = false;
    options.strings[NephoraOptions::CubeMapImageType] = "tga";
    MakePanel();
    auto* range = Control<wxRadioBox>(10103);
    auto* cubeType = Control<wxChoice>(10100);
    const std::vector<wxString> ldr = {"jpg", "tga"};
    EXPECT_EQ(range->GetSelection(), 0);
    for (int id : {10100, 10101, 10110})
        EXPECT_EQ(Entries(Control<wxChoice>(id)), ldr) << id;
    EXPECT_EQ(cubeType->GetStringSelection(), "tga");
    // The gradient's type option was left alone, and it shows "jpg".
    EXPECT_EQ(Control<wxChoice>(10101)->GetStringSelection(), "jpg");
    EXPECT_FALSE(Control(10111)->IsEnabled()) << "Apply Exposure belongs to HDR mode";

    Choose(cubeType, 0);
    EXPECT_EQ(options.strings[NephoraOptions::CubeMapImageType], "jpg");
    Choose(Control<wxChoice>(10110), 1);
    EXPECT_EQ(options.strings[NephoraOptions::ScreenshotImageType], "tga");

    // Choosing HDR sets 16 bits whatever was there before, which here was 32.
    options.hdrBits = 32;
    ChooseRange(range, 1);
    EXPECT_TRUE(options.hdrExport);
    EXPECT_EQ(options.hdrBits, 16) << "choosing HDR means 16 bits";
    for (int id : {10100, 10101, 10110}) {
        EXPECT_EQ(Entries(Control<wxChoice>(id)), std::vector<wxString>{"hdr"}) << id;
        EXPECT_EQ(Control<wxChoice>(id)->GetSelection(), 0) << id;
    }
    EXPECT_TRUE(Control(10111)->IsEnabled());
    // In HDR the only entry is "hdr", and choosing it leaves the type option as it was.
    Choose(cubeType, 0);
    EXPECT_EQ(options.strings[NephoraOptions::CubeMapImageType], "jpg") << "selections are ignored in HDR mode";

    ChooseRange(range, 0);
    EXPECT_FALSE(options.hdrExport);
    // Back in LDR the choices are refilled and show the types the options still hold.
    EXPECT_EQ(cubeType->GetStringSelection(), "jpg");
    EXPECT_FALSE(Control(10111)->IsEnabled());
}

TEST_F(ExportPanelTest, FillingShowsTheRangeAndKeepsOnly16Or32Bits) {
    MakePanel();
    struct Case {
        bool hdr;
        unsigned char bits;
        unsigned char shown;
    };
    // HDR with 32 or 16 bits keeps them; HDR with 8, or LDR with 0, comes out as 16.
    for (const Case& c : {Case{true, 32, 32}, Case{true, 16, 16}, Case{true, 8, 16}, Case{false, 0, 16}}) {
        SCOPED_TRACE(int(c.bits));
        options.hdrExport = c.hdr;
        options.hdrBits = c.bits;
        m_Panel->FillFromOptions();
        EXPECT_EQ(Control<wxRadioBox>(10103)->GetSelection(), c.hdr ? 1 : 0);
        EXPECT_EQ(options.hdrBits, c.shown);
    }
}

TEST_F(ExportPanelTest, LocateButtonAndHelpLink) {
    MakePanel();
    ASSERT_TRUE(Click(10094));
    // The locate dialog is offered the current tool path, by default the bare name
    // "nephora-cubemap".
    EXPECT_EQ(offeredTools, std::vector<std::string>{"nephora-cubemap"});
    EXPECT_EQ(options.strings[NephoraOptions::CubeMapToolPath], "nephora-cubemap") << "Cancel keeps the path";
    toolAnswer = "/opt/tools/nephora-cubemap";
    ASSERT_TRUE(Click(10094));
    EXPECT_EQ(options.strings[NephoraOptions::CubeMapToolPath], "/opt/tools/nephora-cubemap");

    // SendEvent emits the link's own click event, which the pane answers by calling
    // showAssemblerHelp.
    AllOfKind<wxHyperlinkCtrl>(m_Panel).at(0)->SendEvent(); // as GTK reports a click on the link
    EXPECT_EQ(helpShown, 1);
}

TEST_F(ExportPanelTest, WithoutAViewTheExportsDoNothing) {
    // Assembly is asked for and no tool is known, yet without a view not even the tool dialog
    // opens.
    options.makeCubeDDS = true;
    options.strings[NephoraOptions::CubeMapToolPath].clear();
    MakePanel();
    for (int save : {10091, 10097, 10109})
        ASSERT_TRUE(Click(save)) << save;
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(offeredTools.empty());
    // Nothing at all is written to the workspace, not even a folder.
    EXPECT_TRUE(fs::is_empty(m_Workspace.Path()));
}

// ---------------------------------------------------------------------------------------------
// Exports through a real view

TEST_F(ExportPanelTest, SkyGradientGoesWhereItsFolderAndTypeSay) {
    StartView();
    options.hdrExport = false;
    // An empty folder means the workspace itself.
    options.strings[NephoraOptions::SkyGradientDirectory] = "";
    // The type replaces only the last extension: "dawn.sky.png" becomes "dawn.sky.jpg".
    options.strings[NephoraOptions::SkyGradientBaseName] = "dawn.sky.png";
    MakePanel();
    // Height 16 and width 32; identify prints width first, hence "32 16".
    Control<wxTextCtrl>(10098)->SetValue("16");
    Control<wxTextCtrl>(10099)->SetValue("32");

    ASSERT_TRUE(Click(10091));
    EXPECT_TRUE(failures.empty()) << failures.front().Message();
    EXPECT_EQ(Identify("dawn.sky.jpg"), "32 16 JPEG") << "an empty folder is the workspace";

    fs::create_directory("gradients");
    options.strings[NephoraOptions::SkyGradientDirectory] = "gradients";
    Choose(Control<wxChoice>(10101), 1);
    ASSERT_TRUE(Click(10091));
    EXPECT_EQ(Identify("gradients/dawn.sky.tga"), "32 16 TGA");

    // In HDR the one entry, index 0, is "hdr".
    ChooseRange(Control<wxRadioBox>(10103), 1);
    Choose(Control<wxChoice>(10101), 0);
    ASSERT_TRUE(Click(10091));
    EXPECT_EQ(Identify("gradients/dawn.sky.hdr"), "32 16 HDR");
    EXPECT_TRUE(failures.empty());

    // Sizes that are no sizes are refused with a message, and nothing is written.
    fs::remove_all("gradients");
    fs::create_directory("gradients");
    // Empty, non-numeric, zero, negative, fractional and oversized widths are each refused with
    // one failure that names the target file and mentions the width, while the height stays 16.
    for (const char* size : {"", "abc", "0", "-16", "12.5", "99999"}) {
        SCOPED_TRACE(size);
        failures.clear();
        Control<wxTextCtrl>(10099)->SetValue(size);
        ASSERT_TRUE(Click(10091));
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].GetFile(), "gradients/dawn.sky.hdr");
        EXPECT_NE(failures[0].GetReason().find("width"), std::string::npos) << failures[0].Message();
        // The folder was emptied beforehand, so any file written by a refused export would show
        // here.
        EXPECT_TRUE(fs::is_empty("gradients"));
    }
}

TEST_F(ExportPanelTest, ScreenshotsNeverOverwrite) {
    StartView();
    options.hdrExport = false;
    options.strings[NephoraOptions::ScreenshotImageType] = "jpg";
    options.strings[NephoraOptions::ScreenshotBaseName] = "shot";
    fs::create_directory("Saved Skies");
    MakePanel();

    // Two saves under the same name: the second gets "1" appended rather than replacing the first.
    ASSERT_TRUE(Click(10109));
    ASSERT_TRUE(Click(10109));
    EXPECT_TRUE(failures.empty()) << failures.front().Message();
    const wxSize size = m_ViewPanel->GetClientSize();
    const std::string expected = std::to_string(size.GetWidth()) + " " + std::to_string(size.GetHeight()) + " JPEG";
    EXPECT_EQ(Identify("Saved Skies/shot.jpg"), expected);
    EXPECT_EQ(Identify("Saved Skies/shot1.jpg"), expected);

    // In HDR mode every export ends in ".hdr", whatever the type option says.
    ChooseRange(Control<wxRadioBox>(10103), 1);
    ASSERT_TRUE(Click(10109));
    EXPECT_EQ(Identify("Saved Skies/shot.hdr"),
              std::to_string(size.GetWidth()) + " " + std::to_string(size.GetHeight()) + " HDR");
    // Three files: the two JPEGs and the HDR, nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator("Saved Skies"), fs::directory_iterator()), 3);
}

TEST_F(ExportPanelTest, CubeMapFacesInLDRAndHDRWithTheViewsSwitchesPutBack) {
    OgreViewNode& view = StartView();
    // Both switches are turned on before the export, so the checks after it show that they were
    // put back.
    view.SetCloudRaytrace(true);
    view.SetRealTimeClouds(true);
    options.hdrExport = false;
    options.includeSkyColour = false; // the render switches ray tracing off too
    fs::create_directory("Saved Skies");
    MakePanel();

    struct Case {
        int range;
        const char* extension;
        const char* format;
    };
    for (const Case& c : {Case{0, "tga", "TGA"}, Case{1, "hdr", "HDR"}}) {
        SCOPED_TRACE(c.extension);
        ChooseRange(Control<wxRadioBox>(10103), c.range);
        // One click writes all six faces at the 32 by 32 face size set in StartView.
        ASSERT_TRUE(Click(10097));
        EXPECT_TRUE(failures.empty()) << failures.front().Message();
        for (const char* face : FaceNames)
            EXPECT_EQ(Identify(std::string("Saved Skies/cloudcube_") + face + "." + c.extension),
                      std::string("32 32 ") + c.format)
                << face;
        EXPECT_TRUE(view.GetCloudRaytrace());
        EXPECT_TRUE(view.GetRealTimeClouds());
    }
    // The busy state ends with the export.
    EXPECT_FALSE(nephora::app::BusyScope::IsBusy());
    EXPECT_TRUE(offeredTools.empty()) << "no assembly asked for";
    // The sun file is written only when its box is ticked.
    EXPECT_FALSE(fs::exists("Saved Skies/cloudcube_sun.json")) << "the sun file is asked for";

    // With the sun file: the sun as a light beside the faces.
    Tick(Control<wxCheckBox>(ExportPanel::SunFileId), true);
    ASSERT_TRUE(Click(10097));
    EXPECT_TRUE(failures.empty()) << failures.front().Message();
    std::ifstream sunFile("Saved Skies/cloudcube_sun.json");
    const std::string text((std::istreambuf_iterator<char>(sunFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"direction_to_sun\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"illuminance_lux\""), std::string::npos) << text;
}

TEST_F(ExportPanelTest, AnOddCubeNameGivesFilesOfThatNameAndNoCommand) {
    StartView();
    options.hdrExport = false;
    options.makeCubeDDS = true;
    options.strings[NephoraOptions::CubeMapToolPath] = StandIn();
    // Quotes, semicolons and $(...) in the base name; the test checks that the faces and the
    // assembler's arguments carry it unchanged and that no command in it takes effect.
    const std::string odd = "a b\"; touch PWNED; $(touch PWNED2)";
    options.strings[NephoraOptions::CubeMapBaseName] = odd;
    fs::create_directory("Saved Skies");
    MakePanel();

    ASSERT_TRUE(Click(10097));
    EXPECT_TRUE(failures.empty()) << failures.front().Message();
    for (const char* face : FaceNames)
        EXPECT_TRUE(fs::exists("Saved Skies/" + odd + "_" + face + ".tga")) << face;
    const std::vector<std::string> record = StandInRecord();
    ASSERT_EQ(record.size(), 13u) << "one run: its folder, eleven arguments and the end mark";
    // The assembler runs inside the cube folder, so its arguments name the faces without a folder.
    EXPECT_EQ(record[0], (m_Workspace.Path() / "Saved Skies").string());
    EXPECT_EQ(record[1], "-importFaceZNeg:" + odd + "_bottom.tga");
    EXPECT_EQ(record[8], "-exportFilename:" + odd + ".dds");
    // No file of either name exists anywhere in the workspace, so the text in the name was never
    // run.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_Workspace.Path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name != "PWNED" && name != "PWNED2") << entry.path();
    }

    // A name with a folder in it is refused before anything is rendered.
    options.strings[NephoraOptions::CubeMapBaseName] = "sub/cube";
    ASSERT_TRUE(Click(10097));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].GetFile(), "sub/cube");
    EXPECT_EQ(StandInRecord().size(), 13u);
}

TEST_F(ExportPanelTest, CubeMapAssemblyAsksForAMissingToolAndReportsAFailingOne) {
    OgreViewNode& view = StartView();
    view.SetRealTimeClouds(true);
    options.hdrExport = false;
    options.makeCubeDDS = true;
    options.makeCubeCross = true;
    // Cross and .DDS are both asked for, with no tool known.
    options.strings[NephoraOptions::CubeMapToolPath].clear();
    fs::create_directory("Saved Skies");
    MakePanel();

    // No tool known: asked for before the first command; Cancel ends the export.
    ASSERT_TRUE(Click(10097));
    // The dialog is offered the empty current path; its Cancel ends the export without a failure,
    // the faces already written.
    EXPECT_EQ(offeredTools, std::vector<std::string>{""});
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(fs::exists("Saved Skies/cloudcube_back.tga")) << "the faces are written before";

    // Located: both commands run, and the path is remembered.
    toolAnswer = StandIn();
    // With the tool located, the cross and the .DDS each run once, making two runs.
    ASSERT_TRUE(Click(10097));
    EXPECT_EQ(options.strings[NephoraOptions::CubeMapToolPath], toolAnswer);
    EXPECT_EQ(StandInRecord().size(), 26u) << "two runs";
    EXPECT_TRUE(failures.empty());

    // A tool that fails: its error line in the message.
    StandIn(3, "cannot read cloudcube_top.tga");
    offeredTools.clear();
    ASSERT_TRUE(Click(10097));
    ASSERT_EQ(failures.size(), 1u);
    // The failure names the tool, its reason holds the tool's error line, and the path is known,
    // so no dialog opens.
    EXPECT_EQ(failures[0].GetFile(), toolAnswer);
    EXPECT_NE(failures[0].GetReason().find("cannot read cloudcube_top.tga"), std::string::npos)
        << failures[0].Message();
    EXPECT_TRUE(offeredTools.empty());
    EXPECT_TRUE(view.GetRealTimeClouds());
}

TEST_F(ExportPanelTest, AFailedCubeExportIsShownAndTheViewsSwitchesPutBack) {
    OgreViewNode& view = StartView();
    view.SetCloudRaytrace(true);
    view.SetRealTimeClouds(true);
    options.hdrExport = false;
    options.includeSkyColour = false;
    options.makeCubeDDS = true;
    // A folder that does not exist: the first face, "bottom", cannot be written.
    options.strings[NephoraOptions::CubeMapDirectory] = "no such folder";
    MakePanel();

    ASSERT_TRUE(Click(10097));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].GetFile(), "no such folder/cloudcube_bottom.tga");
    EXPECT_FALSE(failures[0].GetReason().empty());
    // The view's switches are put back even when the export fails.
    EXPECT_TRUE(view.GetCloudRaytrace());
    EXPECT_TRUE(view.GetRealTimeClouds());
    EXPECT_TRUE(offeredTools.empty()) << "no assembly without faces";
    EXPECT_FALSE(nephora::app::BusyScope::IsBusy());
}

} // namespace
