/*
 * Tests the options dialog against a NephoraOptions record: its identifiers, labels and layout
 * order, how its three check boxes are filled from the record, and what OK, Cancel and the close
 * box leave in the record and return. Records are compared by the bytes Write produces, so a
 * change to any field shows as a difference, not only a change to the three shown ones. Each
 * dialog is built on the stack with the fixture's frame as parent, so it is gone before TearDown
 * deletes that frame.
 */
#include "app/wxOptions.h"

#include "ToolkitTestSupport.h"
#include "settings/NephoraOptions.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using nephora::tests::ClickButton;
using nephora::tests::ShowModalAndDo;

// Serialises the whole record through Write, so two records compare as strings and fields the
// dialog never shows, such as hdrBits and strings, take part in the comparison.
std::string Bytes(const NephoraOptions& options) {
    std::ostringstream stream;
    options.Write(stream);
    return stream.str();
}

// Callers pass only the three check box identifiers, 10000, 10001 and 10011; the first test
// confirms each of them exists.
wxCheckBox& Box(wxOptions& dialog, int id) { return *dynamic_cast<wxCheckBox*>(dialog.FindWindow(id)); }

class wxOptionsTest : public ::testing::Test {
protected:
    // Each test gets a fresh frame that is shown, so the dialog has a visible parent when it is
    // run modally.
    void SetUp() override {
        m_Frame = new wxFrame(nullptr, wxID_ANY, "Nephora");
        m_Frame->Show();
    }
    void TearDown() override { delete m_Frame; }

    nephora::tests::ToolkitAssertsFail m_Asserts;
    wxFrame* m_Frame = nullptr;
};

TEST_F(wxOptionsTest, ControlsInTheirOrderWithTheirIdentifiers) {
    NephoraOptions options;
    wxOptions dialog(m_Frame, &options, "Nephora Options");
    EXPECT_EQ(dialog.GetId(), 10009);
    EXPECT_EQ(dialog.GetName(), "dialog");
    EXPECT_EQ(dialog.GetTitle(), "Nephora Options");
    EXPECT_EQ(dialog.GetSize(), wxSize(400, 300));

    const struct {
        int id;
        const char* label;
    } controls[] = {
        {10000, "Show ToolTips"}, {10001, "Log Errors"}, {10011, "Log Messages"}, {10044, "OK"}, {10045, "Cancel"}};
    // Starting at -1 lets the first control pass the downward check at any position; after that,
    // each control must sit lower than the one before it.
    int previousY = -1;
    for (const auto& c : controls) {
        wxWindow* control = dialog.FindWindow(c.id);
        ASSERT_NE(control, nullptr) << c.label;
        EXPECT_EQ(control->GetLabel(), c.label);
        if (c.id != 10045) { // Cancel stands beside OK
            EXPECT_GT(control->GetPosition().y, previousY) << c.label;
        }
        previousY = control->GetPosition().y;
    }
    wxWindow* ok = dialog.FindWindow(10044);
    wxWindow* cancel = dialog.FindWindow(10045);
    EXPECT_EQ(cancel->GetPosition().y, ok->GetPosition().y);
    EXPECT_GT(cancel->GetPosition().x, ok->GetPosition().x);
    EXPECT_EQ(dialog.GetDefaultItem(), ok);
}

// Each check box shows its own field (a swap of two fields would show here).
TEST_F(wxOptionsTest, TheCheckBoxesShowTheRecord) {
    const struct {
        bool toolTips, errors, messages;
    } records[] = {{true, false, false}, {false, true, false}, {false, false, true}, {true, true, true}};
    for (const auto& r : records) {
        NephoraOptions options;
        options.showToolTips = r.toolTips;
        options.logErrors = r.errors;
        options.logMessages = r.messages;
        wxOptions dialog(m_Frame, &options, "Nephora Options");
        EXPECT_EQ(Box(dialog, 10000).GetValue(), r.toolTips);
        EXPECT_EQ(Box(dialog, 10001).GetValue(), r.errors);
        EXPECT_EQ(Box(dialog, 10011).GetValue(), r.messages);
    }
}

// The user flips each box on the shown dialog and presses OK: each field gets its own box, the
// rest of the record is untouched, and the frame is told to apply (result 1).
TEST_F(wxOptionsTest, OkStoresTheThreeFieldsAndEndsWithOne) {
    const struct {
        int id;
        bool NephoraOptions::*field;
    } boxes[] = {{10000, &NephoraOptions::showToolTips},
                 {10001, &NephoraOptions::logErrors},
                 {10011, &NephoraOptions::logMessages}};
    for (const auto& flipped : boxes) {
        // hdrBits and the screenshot name get values other than the defaults, so a dialog that
        // rebuilt the whole record from defaults on OK would change bytes outside the three boxes.
        NephoraOptions options;
        options.hdrBits = 32;
        options.strings[NephoraOptions::ScreenshotBaseName] = "shot";
        NephoraOptions expected = options;
        // Only the flipped box's field differs between expected and options; the other two must
        // come out as they went in.
        expected.*flipped.field = !(options.*flipped.field);

        wxOptions dialog(m_Frame, &options, "Nephora Options");
        // The lambda runs while the dialog is modal; clicking OK (10044) ends it, and result
        // receives the dialog's end code.
        const int result = ShowModalAndDo(dialog, [&](wxDialog&) {
            wxCheckBox& box = Box(dialog, flipped.id);
            box.SetValue(!box.GetValue());
            EXPECT_TRUE(ClickButton(dialog, 10044));
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Bytes(options), Bytes(expected)) << "box " << flipped.id;
    }
}

// Cancel, Escape's path and the close box all end with 0 and store nothing, whatever was changed.
TEST_F(wxOptionsTest, CancelStoresNothingAndEndsWithZero) {
    const struct {
        const char* what;
        void (*close)(wxDialog&);
    } ways[] = {
        {"Cancel", [](wxDialog& d) { EXPECT_TRUE(ClickButton(d, 10045)); }},
        {"close box", [](wxDialog& d) { d.Close(); }},
    };
    for (const auto& way : ways) {
        NephoraOptions options;
        // The snapshot is taken before the dialog exists, so anything the dialog writes at any
        // point, even on construction, would show.
        const std::string before = Bytes(options);
        wxOptions dialog(m_Frame, &options, "Nephora Options");
        const int result = ShowModalAndDo(dialog, [&](wxDialog&) {
            // All three boxes are flipped before closing, so storing any one of them would change
            // the bytes compared below.
            for (int id : {10000, 10001, 10011})
                Box(dialog, id).SetValue(!Box(dialog, id).GetValue());
            way.close(dialog);
        });
        EXPECT_EQ(result, 0) << way.what;
        EXPECT_EQ(Bytes(options), before) << way.what;
    }
}

} // namespace
