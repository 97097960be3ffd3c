#include "app/GraphProgressDialog.h"

#include "ToolkitTestSupport.h"
#include "base/SmartPtr.h"
#include "clouds/CellularCloudNode.h"
#include "clouds/CloudSamples.h"
#include "graph/meta/Group.h"
#include "graph/meta/Resource.h"

#include <wx/frame.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using velk::base::SmartPtr;
using velk::graph::meta::Group;
using velk::graph::meta::Node;
using velk::graph::meta::ResourceUser;
using velk::graph::standardnodes::ShowProgressInterface;

// A node that does long work and accepts the progress service.
struct Worker : Node, ResourceUser<ShowProgressInterface> {
    ShowProgressInterface* Service() { return GetResourceInterface(); }
};

// The dialog as the frame makes it, under a shown frame; the dialog goes before the frame.
class GraphProgressDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Frame = new wxFrame(nullptr, wxID_ANY, "Nephora");
        m_Frame->Show();
    }
    void TearDown() override {
        delete m_Dialog;
        delete m_Frame;
    }
    template <class Dialog = GraphProgressDialog> Dialog& MakeDialog() {
        auto* dialog = new Dialog(m_Frame);
        m_Dialog = dialog;
        return *dialog;
    }
    bool PressCancel() { return nephora::tests::ClickButton(*m_Dialog, wxID_CANCEL); }

    nephora::tests::ToolkitAssertsFail m_Asserts;
    wxFrame* m_Frame = nullptr;
    GraphProgressDialog* m_Dialog = nullptr;
};

// What a caller can see of the dialog.
struct Seen {
    Node* owner;
    std::string text;
    int gauge;
    wxString message;
    bool shown;
    bool operator==(const Seen&) const = default;
};
std::ostream& operator<<(std::ostream& stream, const Seen& seen) {
    return stream << "owner " << seen.owner << ", text \"" << seen.text << "\", gauge " << seen.gauge << ", message \""
                  << seen.message << "\", shown " << seen.shown;
}
Seen SeenOf(GraphProgressDialog& dialog) {
    return {dialog.GetOwner(), dialog.GetText(), dialog.GetValue(), dialog.GetMessage(), dialog.IsShown()};
}

// ---------------------------------------------------------------------------------------------
// Shape and state

TEST_F(GraphProgressDialogTest, StartsHiddenIdleAndCancellable) {
    GraphProgressDialog& dialog = MakeDialog();
    EXPECT_EQ(dialog.GetTitle(), "Progress");
    EXPECT_EQ(dialog.GetRange(), 100);
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.GetOwner(), nullptr);
    EXPECT_TRUE(m_Frame->IsEnabled());
    EXPECT_NE(dialog.FindWindow(wxID_CANCEL), nullptr);
}

// trunc(fraction × 100): nothing rounds up to the finished value; out-of-range fractions stay on
// the gauge. The finished value hides the dialog (it hides itself at its maximum).
TEST_F(GraphProgressDialogTest, TheGaugeShowsTheTruncatedPercentage) {
    GraphProgressDialog& dialog = MakeDialog();
    SmartPtr<Worker> a(new Worker);
    const struct {
        float fraction;
        int gauge;
    } cases[] = {{0.0f, 0}, {0.5f, 50}, {0.999f, 99}, {1.0f, 100}, {1.5f, 100}, {-0.25f, 0}};
    for (const auto& c : cases) {
        dialog.StartProgress(a.get(), "work");
        dialog.SetProgress(a.get(), c.fraction);
        EXPECT_EQ(dialog.GetValue(), c.gauge) << c.fraction;
        EXPECT_EQ(dialog.IsShown(), c.gauge != 100) << c.fraction;
        EXPECT_EQ(dialog.GetOwner(), a.get()) << c.fraction;
        dialog.EndProgress(a.get());
        EXPECT_FALSE(dialog.IsShown());
        EXPECT_EQ(dialog.GetOwner(), nullptr);
    }
}

// A holder whose gauge reached 100 (and hid the dialog) and reports again brings it back.
TEST_F(GraphProgressDialogTest, SetProgressShowsTheDialogAgainAndTakesAnIdleOne) {
    GraphProgressDialog& dialog = MakeDialog();
    SmartPtr<Worker> a(new Worker);
    dialog.SetProgress(a.get(), 0.25f); // no Start: an idle dialog is taken all the same
    EXPECT_EQ(SeenOf(dialog), (Seen{a.get(), "", 25, "", true}));
    dialog.StartProgress(a.get(), "Lighting");
    dialog.SetProgress(a.get(), 1.0f);
    EXPECT_FALSE(dialog.IsShown());
    dialog.SetProgress(a.get(), 0.5f);
    EXPECT_EQ(SeenOf(dialog), (Seen{a.get(), "Lighting", 50, "Lighting", true}));
}

// ---------------------------------------------------------------------------------------------
// One holder at a time

TEST_F(GraphProgressDialogTest, AnotherNodeChangesNothingWhileOneHoldsIt) {
    GraphProgressDialog& dialog = MakeDialog();
    SmartPtr<Worker> a(new Worker), b(new Worker);
    dialog.StartProgress(a.get(), "A's work");
    dialog.SetProgress(a.get(), 0.3f);
    const Seen held = SeenOf(dialog);
    EXPECT_EQ(held, (Seen{a.get(), "A's work", 30, "A's work", true}));

    dialog.StartProgress(b.get(), "B's work");
    EXPECT_EQ(SeenOf(dialog), held);
    dialog.SetProgress(b.get(), 0.8f);
    EXPECT_EQ(SeenOf(dialog), held);
    dialog.EndProgress(b.get());
    EXPECT_EQ(SeenOf(dialog), held);

    ASSERT_TRUE(PressCancel());
    dialog.SetProgress(a.get(), 0.4f); // the update after the click sees it
    EXPECT_TRUE(dialog.IsCancelled(a.get()));
    EXPECT_FALSE(dialog.IsCancelled(b.get()));
    dialog.SetProgress(b.get(), 0.9f);
    EXPECT_TRUE(dialog.IsCancelled(a.get()));
    EXPECT_FALSE(dialog.IsCancelled(b.get()));
}

// The next run starts clean whoever starts it: neither our flag nor the toolkit's own cancel state
// (which would refuse every later update) survives, and Cancel can be pressed again.
TEST_F(GraphProgressDialogTest, AStartAfterACancelledRunClearsBothCancelStates) {
    GraphProgressDialog& dialog = MakeDialog();
    SmartPtr<Worker> a(new Worker), b(new Worker);
    for (Worker* next : {a.get(), b.get()}) {
        dialog.StartProgress(a.get(), "first");
        ASSERT_TRUE(PressCancel());
        EXPECT_FALSE(nephora::tests::ClickButton(dialog, wxID_CANCEL)) << "Cancel stays pressed";
        dialog.SetProgress(a.get(), 0.5f);
        ASSERT_TRUE(dialog.IsCancelled(a.get()));
        ASSERT_TRUE(dialog.WasCancelled());
        dialog.EndProgress(a.get());

        dialog.StartProgress(next, "second");
        EXPECT_FALSE(dialog.IsCancelled(next));
        EXPECT_FALSE(dialog.WasCancelled());
        dialog.SetProgress(next, 0.6f);
        EXPECT_FALSE(dialog.IsCancelled(next));
        EXPECT_EQ(SeenOf(dialog), (Seen{next, "second", 60, "second", true}));
        EXPECT_TRUE(PressCancel()) << "Cancel can be pressed again";
        dialog.SetProgress(next, 0.7f);
        EXPECT_TRUE(dialog.IsCancelled(next));
        dialog.EndProgress(next);
    }
}

// ---------------------------------------------------------------------------------------------
// The dialog as a resource group

// The scene root is added below the dialog: nodes already in it and nodes added to it later get
// the service; they lose it when they leave, and when the dialog itself goes before them.
TEST_F(GraphProgressDialogTest, NodesBelowTheDialogHoldTheServiceWhileThere) {
    GraphProgressDialog& dialog = MakeDialog();
    ShowProgressInterface* service = &dialog;
    SmartPtr<Group> root(new Group);
    SmartPtr<Worker> early(new Worker), late(new Worker);
    root->AddChild(early.get());
    dialog.AddChild(root.get());
    root->AddChild(late.get());
    EXPECT_EQ(early->Service(), service);
    EXPECT_EQ(late->Service(), service);

    dialog.RemoveChild(root.get());
    EXPECT_EQ(early->Service(), nullptr);
    EXPECT_EQ(late->Service(), nullptr);

    dialog.AddChild(root.get());
    ASSERT_EQ(late->Service(), service);
    delete m_Dialog;
    m_Dialog = nullptr;
    EXPECT_EQ(early->Service(), nullptr);
    EXPECT_EQ(late->Service(), nullptr);
    EXPECT_EQ(root->GetNumParents(), 0u);
}

// The window toolkit owns the dialog: counting it as a node for a moment must not delete it.
TEST_F(GraphProgressDialogTest, ANodeReferenceNeverDeletesTheDialog) {
    GraphProgressDialog& dialog = MakeDialog();
    const int before = dialog.referenceCount();
    { SmartPtr<Node> counted(&dialog); }
    EXPECT_EQ(dialog.referenceCount(), before);
    EXPECT_EQ(dialog.GetTitle(), "Progress");
}

// Removing the holder from below the dialog (by itself, or with the subtree it is in) ends its
// run and frees the dialog; removing another node does not.
TEST_F(GraphProgressDialogTest, RemovingTheHolderHidesAndFreesTheDialog) {
    const struct {
        const char* what;
        bool belowRoot;
    } cases[] = {{"a child of the dialog", false}, {"below the root", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        delete m_Dialog;
        GraphProgressDialog& dialog = MakeDialog();
        SmartPtr<Group> root(new Group);
        SmartPtr<Worker> a(new Worker), b(new Worker);
        Group& parent = c.belowRoot ? *root : static_cast<Group&>(dialog);
        parent.AddChild(a.get());
        dialog.AddChild(b.get());
        if (c.belowRoot)
            dialog.AddChild(root.get());

        dialog.StartProgress(a.get(), "A's work");
        ASSERT_TRUE(PressCancel());
        dialog.SetProgress(a.get(), 0.2f);
        ASSERT_TRUE(dialog.IsCancelled(a.get()));

        dialog.RemoveChild(b.get());
        EXPECT_EQ(dialog.GetOwner(), a.get()) << "another node's removal keeps the holder";
        EXPECT_TRUE(dialog.IsShown());

        if (c.belowRoot)
            dialog.RemoveChild(root.get());
        else
            dialog.RemoveChild(a.get());
        EXPECT_FALSE(dialog.IsShown());
        EXPECT_EQ(dialog.GetOwner(), nullptr);
        EXPECT_FALSE(dialog.GetCancelled());
        EXPECT_EQ(a->Service(), nullptr);

        dialog.StartProgress(b.get(), "B's work");
        EXPECT_EQ(dialog.GetOwner(), b.get());
        EXPECT_FALSE(dialog.IsCancelled(b.get()));
        dialog.EndProgress(b.get());
    }
}

// Application-modal on every run, not only on the first showing: while a run shows, the frame
// takes no clicks (they would be handled inside the operation's progress updates).
TEST_F(GraphProgressDialogTest, TheFrameIsDisabledExactlyWhileARunShows) {
    GraphProgressDialog& dialog = MakeDialog();
    SmartPtr<Worker> a(new Worker);
    for (int run = 0; run < 2; ++run) {
        dialog.StartProgress(a.get(), "work");
        EXPECT_FALSE(m_Frame->IsEnabled()) << "run " << run;
        dialog.SetProgress(a.get(), 1.0f); // hides itself
        EXPECT_TRUE(m_Frame->IsEnabled()) << "run " << run;
        dialog.SetProgress(a.get(), 0.5f); // shown again
        EXPECT_FALSE(m_Frame->IsEnabled()) << "run " << run;
        dialog.EndProgress(a.get());
        EXPECT_TRUE(m_Frame->IsEnabled()) << "run " << run;
    }
}

// ---------------------------------------------------------------------------------------------
// A real long operation: a cloud generated below the dialog

// The real dialog, recording every update the operation causes and, at one of them, pressing
// Cancel as a user would while that update processes its window events.
class RecordingDialog : public GraphProgressDialog {
public:
    using GraphProgressDialog::GraphProgressDialog;
    using GraphProgressDialog::Update;
    bool Update(int value, const wxString& message = wxEmptyString, bool* skip = nullptr) override {
        updates.emplace_back(value, message.utf8_string());
        if (message == cancelAtMessage && ++seenOfMessage == cancelAtCount) {
            EXPECT_TRUE(nephora::tests::ClickButton(*this, wxID_CANCEL));
        }
        return GraphProgressDialog::Update(value, message, skip);
    }
    std::vector<int> ValuesOf(const std::string& message) const {
        std::vector<int> values;
        for (const auto& [value, text] : updates)
            if (text == message)
                values.push_back(value);
        return values;
    }

    std::vector<std::pair<int, std::string>> updates;
    wxString cancelAtMessage;
    int cancelAtCount = 0;
    int seenOfMessage = 0;
};

std::vector<std::uint32_t> CloudCells(const velk::clouds::CellularCloudNode& cloud) {
    const auto words = cloud.GetPlaneWords(velk::clouds::CellularCloudGrid::Plane::Cloud);
    return {words.begin(), words.end()};
}

// MakeCloud (clouds/CloudSamples.h): 64 × 16 × 8 cells, 12 march steps.
TEST_F(GraphProgressDialogTest, ACloudGenerationReportsThroughTheDialog) {
    auto& dialog = MakeDialog<RecordingDialog>();
    SmartPtr<Group> root(new Group);
    dialog.AddChild(root.get());
    SmartPtr<velk::clouds::CellularCloudNode> cloud = velk::clouds::tests::MakeCloud();
    root->AddChild(cloud.get());
    ASSERT_EQ(cloud->GetProgressService(), static_cast<ShowProgressInterface*>(&dialog));

    EXPECT_TRUE(cloud->Generate());
    ASSERT_FALSE(dialog.updates.empty());
    EXPECT_EQ(dialog.updates.front(), (std::pair<int, std::string>{0, "Initializing"}));
    // The gauge is updated when its value changes (reports of the same value in quick succession
    // leave the toolkit alone): no two updates in a row show the same value.
    const std::vector<int> initializing = dialog.ValuesOf("Initializing");
    EXPECT_GT(initializing.size(), 8u);
    EXPECT_EQ(std::adjacent_find(initializing.begin(), initializing.end()), initializing.end());
    // The start, then step / 11 for the twelve steps (step 0 shows the start's 0 again).
    EXPECT_EQ(dialog.ValuesOf("Marching"), (std::vector<int>{0, 9, 18, 27, 36, 45, 54, 63, 72, 81, 90, 100}));
    EXPECT_EQ(dialog.updates.back().second, "Marching");
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.GetOwner(), nullptr);
    EXPECT_FALSE(cloud->NeedsRecalculation());
}

// Cancel pressed during the third march step: that step completes, no further one runs, and the
// cloud is the one three steps make. The next generation runs to its end again.
TEST_F(GraphProgressDialogTest, CancellingStopsAGenerationAfterTheCurrentStep) {
    auto& dialog = MakeDialog<RecordingDialog>();
    dialog.cancelAtMessage = "Marching";
    dialog.cancelAtCount = 3; // the start's update, then steps 1 and 2 (step 0 shows the same 0)
    SmartPtr<velk::clouds::CellularCloudNode> cloud = velk::clouds::tests::MakeCloud();
    dialog.AddChild(cloud.get());

    EXPECT_TRUE(cloud->Generate());
    EXPECT_EQ(dialog.ValuesOf("Marching"), (std::vector<int>{0, 9, 18}));
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.GetOwner(), nullptr);

    SmartPtr<velk::clouds::CellularCloudNode> threeSteps = velk::clouds::tests::MakeCloud();
    threeSteps->SetMarchSteps(3);
    threeSteps->Generate();
    EXPECT_EQ(CloudCells(*cloud), CloudCells(*threeSteps));

    dialog.updates.clear();
    cloud->SetRecalculate(true);
    EXPECT_TRUE(cloud->Generate());
    EXPECT_EQ(dialog.ValuesOf("Marching").size(), 12u);
    EXPECT_EQ(dialog.ValuesOf("Marching").back(), 100);
}

} // namespace
