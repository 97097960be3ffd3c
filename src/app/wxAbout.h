#pragma once

#include <wx/dialog.h>

#include <string>

// The About box, shown modally by the frame's About command and then destroyed. Top to bottom: the
// maker's name as a heading, the program's picture, the version, the build date, where updates and
// support come from, and the credits of the two libraries the program is built on, each with its
// picture and a link to its web site.
//
// The pictures ("Nephora.jpg", "link_to_ogre.gif", "wx_widgets.jpg") are read from the program's
// data folder by their exact file names. A picture that is missing or unreadable leaves its place
// empty, without a message: the box is worth showing without it.
class wxAbout : public wxDialog {
public:
    enum { DialogId = 10036 };

    static constexpr const char* MakerName = "The Nephora developers";
    static constexpr const char* OgreSite = "https://www.ogre3d.org";
    static constexpr const char* WxWidgetsSite = "https://www.wxwidgets.org";

    // The caller gives the title (the frame: _("About Nephora")). pictureDirectory is the folder
    // of the pictures, without a trailing separator; empty means the program's data folder.
    wxAbout(wxWindow* parent, const wxString& title, const wxSize& size = wxSize(400, 300),
            const std::string& pictureDirectory = std::string());

    // "major.minor" of a version text such as CMake's PROJECT_VERSION ("0.1.0" gives "0.1"); a
    // text that does not start with two numbers is shown as it is.
    static wxString VersionText(const char* projectVersion);
};
