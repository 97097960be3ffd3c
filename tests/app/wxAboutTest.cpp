/*
 * Checks the about dialog, which takes its pictures from a folder given to it: the version text,
 * the order, placement and fit of its texts, links and pictures, what happens when picture files
 * are missing, damaged or misnamed, and how it closes from the keyboard. Each test makes a new
 * temporary folder with PictureFolder, fills it as the case needs, and builds the dialog as a
 * local on the frame that SetUp shows. The fixture's ToolkitAssertsFail member turns toolkit
 * assertions into test failures for the whole test. The dialog goes out of scope when the test
 * body ends, before TearDown deletes its parent frame.
 */
#include "app/wxAbout.h"

#include "ToolkitTestSupport.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/quantize.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

using nephora::tests::ChildrenOfKind;

// Collects what the toolkit logs while it is the active log target.
class CapturedLog : public wxLog {
public:
    // Making itself the active target in the initialiser keeps the previous target, which the
    // destructor puts back. Nested captures therefore have to end in reverse order.
    CapturedLog() : m_Previous(wxLog::SetActiveTarget(this)) {}
    ~CapturedLog() override { wxLog::SetActiveTarget(m_Previous); }
    std::vector<std::string> messages;

protected:
    // Every logged text arrives here. The test flushes the active log before reading `messages`,
    // so nothing is still waiting to be delivered.
    void DoLogTextAtLevel(wxLogLevel, const wxString& message) override { messages.push_back(message.utf8_string()); }

private:
    wxLog* m_Previous;
};

// A folder of its own for the pictures of one test.
class PictureFolder {
public:
    PictureFolder() {
        // mkdtemp replaces the trailing X's of the pattern in place, so it is given the string's
        // own buffer; if the call fails, the path stays empty.
        std::string pattern = (std::filesystem::temp_directory_path() / "nephora-about-XXXXXX").string();
        m_Path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~PictureFolder() { std::filesystem::remove_all(m_Path); }
    const std::string& Path() const { return m_Path; }

    // A plain picture of the given size in the given format.
    void Draw(const char* name, int width, int height, wxBitmapType type) const {
        // One solid colour fills the picture; the tests only check its size and format.
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), 40, 90, 160);
        // GIF holds palette pictures only.
        if (type == wxBITMAP_TYPE_GIF) {
            // Quantize reads a copy of the image and writes a paletted result of at most 16
            // colours back into it. ASSERT_TRUE inside a void helper returns from Draw only, but
            // the fatal failure is still recorded against the test.
            ASSERT_TRUE(wxQuantize::Quantize(wxImage(image), image, 16));
        }
        ASSERT_TRUE(image.SaveFile(m_Path + "/" + name, type)) << name;
    }
    // Leaves a file under the picture's name that exists but cannot be decoded as an image.
    void Damage(const char* name) const { std::ofstream(m_Path + "/" + name) << "not a picture"; }

private:
    std::string m_Path;
};

// Only direct children are searched, and the first label whose beginning matches `start` wins;
// rfind at position 0 compares nothing but the prefix.
wxStaticText* TextStartingWith(wxWindow& dialog, const std::string& start) {
    for (wxStaticText* text : ChildrenOfKind<wxStaticText>(dialog))
        if (text->GetLabel().utf8_string().rfind(start, 0) == 0)
            return text;
    return nullptr;
}

// The tests rely on each picture window being named after its file. The result is null when no
// window has that name or the window is not a static bitmap.
wxStaticBitmap* Picture(wxWindow& dialog, const char* name) {
    return dynamic_cast<wxStaticBitmap*>(wxWindow::FindWindowByName(name, &dialog));
}

class wxAboutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The JPEG and GIF handlers must be registered both for Draw to save the test pictures and
        // for the dialog to load them.
        wxInitAllImageHandlers();
        m_Frame = new wxFrame(nullptr, wxID_ANY, "Nephora");
        m_Frame->Show();
    }
    void TearDown() override { delete m_Frame; }

    nephora::tests::ToolkitAssertsFail m_Asserts;
    wxFrame* m_Frame = nullptr;
};

// The part after the second dot is dropped, so "12.34.5" shows as "12.34", while "snapshot" has no
// dot and is shown as it is.
TEST_F(wxAboutTest, VersionTextIsMajorDotMinor) {
    const struct {
        const char* projectVersion;
        const char* shown;
    } cases[] = {{"0.1.0", "0.1"}, {"1.4", "1.4"}, {"12.34.5", "12.34"}, {"snapshot", "snapshot"}};
    for (const auto& c : cases)
        EXPECT_EQ(wxAbout::VersionText(c.projectVersion), c.shown) << c.projectVersion;
}

// Top to bottom as designed, the version and build lines in their forms, the links where stated,
// nothing clipped.
TEST_F(wxAboutTest, ContentOrderTextsAndLinks) {
    // An empty folder: the layout must hold up even with no pictures at all.
    PictureFolder folder;
    wxAbout dialog(m_Frame, "About Nephora", wxSize(400, 300), folder.Path());
    EXPECT_EQ(dialog.GetId(), 10036);
    EXPECT_EQ(dialog.GetName(), "dialog");
    EXPECT_EQ(dialog.GetTitle(), "About Nephora");
    // The requested size is a minimum only; the dialog may grow to fit its content.
    EXPECT_GE(dialog.GetSize().x, 400);
    EXPECT_GE(dialog.GetSize().y, 300);

    wxStaticText* heading = TextStartingWith(dialog, wxAbout::MakerName);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->GetFont().GetFaceName(), "Times New Roman");
    wxStaticText* version = TextStartingWith(dialog, "Version ");
    wxStaticText* built = TextStartingWith(dialog, "Built ");
    ASSERT_NE(version, nullptr);
    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(std::regex_match(version->GetLabel().utf8_string(), std::regex(R"(Version \d+\.\d+)")))
        << version->GetLabel();
    // The compiler's date: "Mmm dd yyyy", a day below 10 padded with a space.
    EXPECT_TRUE(
        std::regex_match(built->GetLabel().utf8_string(),
                         std::regex(R"(Built (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123]\d \d{4})")))
        << built->GetLabel();

    // ChildrenOfKind keeps creation order, so links[0] and links[1] follow the order in which the
    // dialog built them.
    const std::vector<wxHyperlinkCtrl*> links = ChildrenOfKind<wxHyperlinkCtrl>(dialog);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]->GetURL(), "https://www.ogre3d.org");
    EXPECT_EQ(links[1]->GetURL(), "https://www.wxwidgets.org");
    EXPECT_EQ(links[1]->GetLabel(), "wxWidgets");

    // A lookup that finds nothing puts null in the list; the loop below stops on it before any
    // GetPosition call.
    const std::vector<wxWindow*> topToBottom = {heading,
                                                Picture(dialog, "Nephora.jpg"),
                                                version,
                                                built,
                                                TextStartingWith(dialog, "Updates"),
                                                TextStartingWith(dialog, "For support"),
                                                TextStartingWith(dialog, "Rendering by"),
                                                links[0],
                                                TextStartingWith(dialog, "Interface by")};
    for (std::size_t i = 0; i < topToBottom.size(); ++i) {
        ASSERT_NE(topToBottom[i], nullptr) << "item " << i;
        if (i > 0) {
            // Each item must lie strictly below the one before it, so two items on the same line
            // fail the check.
            EXPECT_GT(topToBottom[i]->GetPosition().y, topToBottom[i - 1]->GetPosition().y) << "item " << i;
        }
    }
    EXPECT_GT(Picture(dialog, "link_to_ogre.gif")->GetPosition().x,
              TextStartingWith(dialog, "Rendering by")->GetPosition().x);
    EXPECT_GT(links[1]->GetPosition().x, Picture(dialog, "wx_widgets.jpg")->GetPosition().x);

    // A rectangle built from a size starts at the origin, which matches child rectangles given
    // relative to the client area.
    const wxRect client(dialog.GetClientSize());
    for (wxWindow* child : dialog.GetChildren())
        EXPECT_TRUE(client.Contains(child->GetRect())) << child->GetLabel() << " is cut off";
}

// Present pictures show at their size; a missing or damaged one leaves its place empty and the
// toolkit says nothing about it (no message box for a picture).
TEST_F(wxAboutTest, PicturesShowWhenPresentAndLeaveAnEmptyPlaceOtherwise) {
    const struct {
        const char* name;
        int width, height;
        wxBitmapType type;
    } pictures[] = {{"Nephora.jpg", 120, 90, wxBITMAP_TYPE_JPEG},
                    {"link_to_ogre.gif", 88, 31, wxBITMAP_TYPE_GIF},
                    {"wx_widgets.jpg", 50, 40, wxBITMAP_TYPE_JPEG}};
    enum class State { Present, Missing, Damaged };
    // Each state gets a new folder and a new dialog. SCOPED_TRACE shows the state as 0, 1 or 2 on
    // any failure.
    for (State state : {State::Present, State::Missing, State::Damaged}) {
        SCOPED_TRACE(static_cast<int>(state));
        PictureFolder folder;
        for (const auto& p : pictures) {
            if (state == State::Present)
                folder.Draw(p.name, p.width, p.height, p.type);
            else if (state == State::Damaged)
                folder.Damage(p.name);
        }
        CapturedLog log;
        wxAbout dialog(m_Frame, "About Nephora", wxSize(400, 300), folder.Path());
        // Flushing before the check makes sure any message the dialog logged while loading
        // pictures has reached the capture.
        wxLog::FlushActive();
        EXPECT_TRUE(log.messages.empty()) << (log.messages.empty() ? "" : log.messages.front());
        for (const auto& p : pictures) {
            wxStaticBitmap* picture = Picture(dialog, p.name);
            ASSERT_NE(picture, nullptr) << p.name;
            if (state == State::Present) {
                EXPECT_EQ(picture->GetBitmap().GetSize(), wxSize(p.width, p.height)) << p.name;
            } else {
                // An empty bitmap in the picture's place is how a missing or damaged file shows.
                EXPECT_FALSE(picture->GetBitmap().IsOk()) << p.name;
            }
        }
        const wxRect client(dialog.GetClientSize());
        for (wxWindow* child : dialog.GetChildren())
            EXPECT_TRUE(client.Contains(child->GetRect())) << child->GetLabel() << " is cut off";
    }
}

// Pictures are found by their exact names only.
TEST_F(wxAboutTest, APictureUnderAnotherNameIsNotUsed) {
    PictureFolder folder;
    // Neither a lower-case first letter nor the ".jpeg" extension matches, so the picture named
    // "Nephora.jpg" must stay empty.
    folder.Draw("nephora.jpg", 30, 30, wxBITMAP_TYPE_JPEG);
    folder.Draw("Nephora.jpeg", 30, 30, wxBITMAP_TYPE_JPEG);
    wxAbout dialog(m_Frame, "About Nephora", wxSize(400, 300), folder.Path());
    EXPECT_FALSE(Picture(dialog, "Nephora.jpg")->GetBitmap().IsOk());
}

// The dialog closes from the keyboard: Escape, and Return on its default button, "Close".
TEST_F(wxAboutTest, CloseIsTheDefaultButtonAndEscapeCloses) {
    PictureFolder folder;
    wxAbout dialog(m_Frame, "About Nephora", wxSize(400, 300), folder.Path());
    auto* close = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_CLOSE));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetLabel(), "Close");
    EXPECT_EQ(dialog.GetDefaultItem(), close);

    // Escape is sent as a char-hook event to the shown dialog, which is how the dialog sees a key
    // before any control does.
    const int escaped = nephora::tests::ShowModalAndDo(dialog, [](wxDialog& shown) {
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(&shown);
        shown.ProcessWindowEvent(escape);
    });
    EXPECT_EQ(escaped, wxID_CLOSE);
    // The same dialog is shown a second time, after the Escape run has ended its first modal loop.
    const int clicked = nephora::tests::ShowModalAndDo(
        dialog, [](wxDialog& shown) { EXPECT_TRUE(nephora::tests::ClickButton(shown, wxID_CLOSE)); });
    EXPECT_EQ(clicked, wxID_CLOSE);
}

} // namespace
