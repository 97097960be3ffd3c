#include "app/wxAbout.h"

#include "visual/ogreimplementation/OgreEngine.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/font.h>
#include <wx/hyperlink.h>
#include <wx/image.h>
#include <wx/imaggif.h>
#include <wx/imagjpeg.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdio>

#ifndef NEPHORA_VERSION
#error "NEPHORA_VERSION (the project's version, \"major.minor.patch\") must be defined by the build"
#endif

namespace {

// The image handlers the pictures need, added once for the whole program if nobody has yet.
void EnsureImageHandlers() {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF))
        wxImage::AddHandler(new wxGIFHandler);
}

// The picture `name` of the folder, or an empty bitmap; the toolkit's complaints about a missing or
// damaged file are silenced.
wxBitmap LoadPicture(const std::string& directory, const char* name, wxBitmapType type) {
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(directory + "/" + name), type) || !image.IsOk())
        return wxBitmap();
    return wxBitmap(image);
}

// A picture in its place, named after its file so that it can be found; empty when unreadable.
wxStaticBitmap* AddPicture(wxWindow* parent, wxSizer* sizer, const std::string& directory, const char* name,
                           wxBitmapType type, const wxSizerFlags& flags) {
    auto* picture = new wxStaticBitmap(parent, wxID_ANY, LoadPicture(directory, name, type), wxDefaultPosition,
                                       wxDefaultSize, 0, name);
    sizer->Add(picture, flags);
    return picture;
}

} // namespace

wxString wxAbout::VersionText(const char* projectVersion) {
    int major = 0, minor = 0;
    if (std::sscanf(projectVersion, "%d.%d", &major, &minor) == 2)
        return wxString::Format("%d.%d", major, minor);
    return wxString::FromUTF8(projectVersion);
}

wxAbout::wxAbout(wxWindow* parent, const wxString& title, const wxSize& size, const std::string& pictureDirectory)
    : wxDialog(parent, DialogId, title, wxDefaultPosition, size, wxDEFAULT_DIALOG_STYLE, "dialog") {
    EnsureImageHandlers();
    const std::string pictures = pictureDirectory.empty()
                                     ? velk::visual::ogreimplementation::OgreEngine::DefaultDataDirectory()
                                     : pictureDirectory;
    const wxSizerFlags line = wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, 6);
    const wxSizerFlags inRow = wxSizerFlags().Align(wxALIGN_CENTER_VERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);

    // Where the face is not installed the font system substitutes a serif face of its own choice.
    auto* heading = new wxStaticText(this, wxID_ANY, _(MakerName));
    heading->SetFont(wxFont(wxFontInfo(16).Family(wxFONTFAMILY_ROMAN).FaceName("Times New Roman").Bold()));
    column->Add(heading, wxSizerFlags(line).Center());
    AddPicture(this, column, pictures, "Nephora.jpg", wxBITMAP_TYPE_JPEG, wxSizerFlags(line).Center());

    column->Add(new wxStaticText(this, wxID_ANY, _("Version ") + VersionText(NEPHORA_VERSION)), line);
    column->Add(new wxStaticText(this, wxID_ANY, _("Built ") + __DATE__), line);
    // The program has no web site and no mail address of its own: say where updates and help come
    // from instead of naming an address that does not exist.
    column->Add(new wxStaticText(this, wxID_ANY, _("Updates are built from the source repository.")), line);
    column->Add(new wxStaticText(this, wxID_ANY, _("For support, see the Help menu's Support page.")), line);

    auto* rendering = new wxBoxSizer(wxHORIZONTAL);
    rendering->Add(new wxStaticText(this, wxID_ANY, _("Rendering by ")), inRow);
    AddPicture(this, rendering, pictures, "link_to_ogre.gif", wxBITMAP_TYPE_GIF, inRow);
    column->Add(rendering, line);
    auto* ogre = new wxBoxSizer(wxHORIZONTAL);
    ogre->Add(new wxStaticText(this, wxID_ANY, _(" Visit ")), inRow);
    ogre->Add(new wxHyperlinkCtrl(this, wxID_ANY, "www.ogre3d.org", OgreSite), inRow);
    ogre->Add(new wxStaticText(this, wxID_ANY, _(" for information and source code")), inRow);
    column->Add(ogre, line);

    auto* toolkit = new wxBoxSizer(wxHORIZONTAL);
    toolkit->Add(new wxStaticText(this, wxID_ANY, _("Interface by ")), inRow);
    AddPicture(this, toolkit, pictures, "wx_widgets.jpg", wxBITMAP_TYPE_JPEG, inRow);
    toolkit->Add(new wxHyperlinkCtrl(this, wxID_ANY, "wxWidgets", WxWidgetsSite),
                 wxSizerFlags(inRow).Border(wxLEFT, 6));
    column->Add(toolkit, wxSizerFlags().Border(wxALL, 6));

    // Closed by its button, by Return (the default button) or by Escape.
    auto* close = new wxButton(this, wxID_CLOSE, _("Close"));
    close->SetDefault();
    close->SetFocus();
    SetAffirmativeId(wxID_CLOSE);
    SetEscapeId(wxID_CLOSE);
    column->Add(close, wxSizerFlags().Border(wxALL, 6).Right());

    // The designed size, grown where the content (large pictures, long translations) needs more.
    SetSizer(column);
    const wxSize needed = column->ComputeFittingWindowSize(this);
    SetSize(wxSize(std::max(size.x, needed.x), std::max(size.y, needed.y)));
    Layout();
    CentreOnParent();
}
