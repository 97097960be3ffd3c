/*
 * Tests wxViewPanel placed in a 600 by 800 frame whose vertical sizer stretches it. The fixture
 * builds a bare OgreViewNode with one unsaved ShaderOptions child, creates the panel, and destroys
 * the frame afterwards. One test checks the windows the panel builds: a scrolled window holding
 * two labelled static boxes, with the node edit panel in the first and the shader panel in the
 * second. The other binds the view node with SetViewNode, checks that the shader panel shows the
 * child options and that the node edit panel lists the node's own rows, then binds nullptr and
 * checks that both sub-panels are emptied.
 */
#include "app/wxViewPanel.h"

#include "app/ToolkitTestSupport.h"
#include "app/wxNodeEditPanel.h"
#include "app/wxShaderPanel.h"
#include "base/SmartPtr.h"
#include "visual/ogreimplementation/OgreViewNode.h"
#include "visual/representation/ShaderOptions.h"

#include <wx/frame.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velk::base::SmartPtr;
using velk::visual::ogreimplementation::OgreViewNode;
using velk::visual::representation::ShaderOptions;

namespace {

// Converts through UTF-8 so that labels and control values can be compared as std::string.
std::string Text(const wxString& text) { return std::string(text.utf8_str()); }

// A view node without engine objects (as the node factory makes one), with its shader options
// below it, never saved to a file.
class ViewPanelTest : public ::testing::Test {
protected:
    ViewPanelTest() {
        // Members are initialised in declaration order, so view and options already exist when the
        // constructor body runs.
        options->SetFilePath("");
        // Making the options a child of the view is what lets SetViewNode find them; from here on
        // the view owns them.
        view->AddChild(options);
        // A top-level frame with no parent; the panel and sizer belong to it, so destroying the
        // frame in the destructor takes them along.
        frame = new wxFrame(nullptr, wxID_ANY, "wxViewPanel", wxPoint(0, 0), wxSize(600, 800));
        panel = new wxViewPanel(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(sizer);
        // Lays out the sizer so the panel has its size before any test inspects its windows.
        frame->Layout();
    }
    // Destroy rather than delete, because wxWidgets deletes a destroyed top-level window itself.
    ~ViewPanelTest() override { frame->Destroy(); }

    // Declared first, so it is in place before the frame is built in the constructor body and it
    // outlives the frame.
    nephora::tests::ToolkitAssertsFail asserts;
    SmartPtr<OgreViewNode> view{new OgreViewNode};
    ShaderOptions* options = new ShaderOptions("wxViewPanelTest-unsaved"); // owned by the view
    wxFrame* frame = nullptr;
    wxViewPanel* panel = nullptr;
};

TEST_F(ViewPanelTest, AScrolledWindowHoldsTheViewAndShaderGroups) {
    EXPECT_EQ(panel->GetId(), 10112);
    // FindWindow looks the scrolled window up among the panel's descendants by its fixed id.
    auto* scrolled = dynamic_cast<wxScrolledWindow*>(panel->FindWindow(10013));
    ASSERT_NE(scrolled, nullptr);
    const auto boxes = nephora::tests::ChildrenOfKind<wxStaticBox>(*scrolled);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(Text(boxes[0]->GetLabel()), "View Properties");
    EXPECT_EQ(Text(boxes[1]->GetLabel()), "Shader Properties");
    EXPECT_EQ(panel->GetNodeEditPanel()->GetParent(), boxes[0]);
    EXPECT_EQ(panel->GetShaderPanel()->GetParent(), boxes[1]);
    EXPECT_EQ(panel->GetShaderPanel()->GetId(), 10011);
    EXPECT_FALSE(panel->GetNodeEditPanel()->IsScrolled()) << "the scrolled window scrolls both groups";
}

TEST_F(ViewPanelTest, BindingShowsTheViewNodeAndItsShaderOptions) {
    // Set before binding, so any value seen in the text control must have been read during
    // SetViewNode.
    options->SetHDRDivisor(21.0f);
    panel->SetViewNode(view.get());

    EXPECT_EQ(panel->GetShaderPanel()->GetShaderOptions(), options);
    auto* divisor = dynamic_cast<wxTextCtrl*>(panel->GetShaderPanel()->FindWindow(wxShaderPanel::LightMultiplierId));
    ASSERT_NE(divisor, nullptr);
    // The control shows the divisor with a leading space: 21.0f appears as " 21".
    EXPECT_EQ(Text(divisor->GetValue()), " 21");

    wxNodeEditPanel* rows = panel->GetNodeEditPanel();
    // FindRow gives a negative result for a missing row, so a result of zero or more means the row
    // is present.
    EXPECT_GE(rows->FindRow("velk::visual::ogreimplementation::OgreViewNode"), 0);
    EXPECT_GE(rows->FindRow("Property-HDR"), 0);
    EXPECT_LT(rows->FindRow("velk::graph::meta::Group"), 0) << "only the view node's own class is listed";

    // Binding nullptr must clear both sub-panels, leaving no options, no interface and no rows.
    panel->SetViewNode(nullptr);
    EXPECT_EQ(panel->GetShaderPanel()->GetShaderOptions(), nullptr);
    EXPECT_EQ(rows->GetInterface(), nullptr);
    EXPECT_EQ(rows->GetNumRows(), 0);
}

} // namespace
