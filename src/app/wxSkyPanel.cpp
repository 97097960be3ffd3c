#include "app/wxSkyPanel.h"

#include "app/SliderPosition.h"

#include "sky/Sky.h"

#include <wx/calctrl.h>
#include <wx/checkbox.h>
#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

// π as the panel converts between degrees on the sliders and radians in the sky model.
constexpr float kPi = 3.1415927f;

// The value labels, in the formats the panel has always shown.
wxString NumberLabel(float value) { return wxString::Format("%2.2g", static_cast<double>(value)); }

// Clock time from hours: whole hours and the whole minutes of the rest, both truncated.
wxString TimeLabel(float hours) {
    const int wholeHours = static_cast<int>(hours);
    const int minutes = static_cast<int>((hours - static_cast<float>(wholeHours)) * 60.0f);
    return wxString::Format("%02d:%02d", wholeHours, minutes);
}

// Longitude in degrees, east positive; nothing on the prime meridian.
wxString LongitudeLabel(float degrees) {
    if (degrees > 0.0f)
        return wxString::Format("%2.2g East", static_cast<double>(degrees));
    if (degrees < 0.0f)
        return wxString::Format("%2.2g West", static_cast<double>(-degrees));
    return wxString();
}

// Time zone in hours, east of Greenwich positive.
wxString TimezoneLabel(float hours) {
    if (hours > 0.0f)
        return wxString::Format("GMT+%2g", static_cast<double>(hours));
    if (hours < 0.0f)
        return wxString::Format("GMT-%2g", static_cast<double>(-hours));
    return "GMT";
}

float DegreesOf(float radians) { return radians * 180.0f / kPi; }

} // namespace

// Layout: "Time and Place" holds the time, longitude and time zone rows with the calendar below
// them, and the vertical latitude slider beside it all; "Atmosphere" and the "Ground" panel hold
// plain rows.
wxSkyPanel::wxSkyPanel(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "SkyPanel") {
    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* timeAndPlace = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Time and Place"));
    wxWindow* box = timeAndPlace->GetStaticBox();
    auto* timeColumn = new wxBoxSizer(wxVERTICAL);
    auto* timeGrid = new wxFlexGridSizer(3, wxSize(5, 2));
    timeGrid->AddGrowableCol(1);
    AddToGrid(timeGrid, MakeSliderRow(box, TimeId, _("Time"), 1200, 0, 2400, "12:00",
                                      _("Time of day from midnight to midnight."), wxSL_HORIZONTAL));
    AddToGrid(timeGrid, MakeSliderRow(box, LongitudeId, _("Longitude"), 0, -180, 180, "0", "", wxSL_HORIZONTAL));
    // One tick per hour: the slider steps in half hours.
    const SliderRow& timezone =
        MakeSliderRow(box, TimezoneId, _("Timezone"), 24, 0, 47, "GMT", "", wxSL_HORIZONTAL | wxSL_AUTOTICKS);
    timezone.slider->SetTickFreq(2);
    AddToGrid(timeGrid, timezone);
    timeColumn->Add(timeGrid, wxSizerFlags().Expand());
    m_Calendar = new wxCalendarCtrl(box, CalendarId, wxDefaultDateTime);
    timeColumn->Add(m_Calendar, wxSizerFlags().Border(wxTOP, 5));
    timeAndPlace->Add(timeColumn, wxSizerFlags(1).Expand().Border(wxALL, 5));

    // North at the top: a toolkit's vertical slider puts its minimum there unless inverted.
    const SliderRow& latitude =
        MakeSliderRow(box, LatitudeId, _("Latitude"), 0, -90, 90, "0", "", wxSL_VERTICAL | wxSL_INVERSE);
    latitude.slider->SetMinSize(wxSize(-1, 180));
    auto* latitudeColumn = new wxBoxSizer(wxVERTICAL);
    latitudeColumn->Add(latitude.caption, wxSizerFlags().Center());
    latitudeColumn->Add(latitude.slider, wxSizerFlags(1).Center());
    latitudeColumn->Add(latitude.label, wxSizerFlags().Center());
    timeAndPlace->Add(latitudeColumn, wxSizerFlags().Expand().Border(wxALL, 5));
    column->Add(timeAndPlace, wxSizerFlags().Expand().Border(wxALL, 5));

    auto* atmosphere = new wxStaticBoxSizer(wxVERTICAL, this, _("Atmosphere"));
    box = atmosphere->GetStaticBox();
    auto* atmosphereGrid = new wxFlexGridSizer(3, wxSize(5, 2));
    atmosphereGrid->AddGrowableCol(1);
    AddToGrid(atmosphereGrid, MakeSliderRow(box, AirDensityId, _("Air Density"), 100, 0, 1000, "",
                                            _("Density of the atmosphere - 1 at sea level."), wxSL_HORIZONTAL));
    AddToGrid(atmosphereGrid, MakeSliderRow(box, SkyHazeDensityId, _("Sky Haze Density"), 100, 0, 1000, "",
                                            _("Density of atmospheric haze."), wxSL_HORIZONTAL));
    AddToGrid(
        atmosphereGrid,
        MakeSliderRow(box, HazeEccentricityId, _("Haze Eccentricity"), 10, -100, 100, "",
                      _("Eccentricity - closer to 1 (more usual) gives forward scattering, -1 gives back-scatter."),
                      wxSL_HORIZONTAL));
    AddToGrid(atmosphereGrid,
              MakeSliderRow(box, OzoneId, _("Ozone"), 10, 0, 100, "", _("Ozone absorption"), wxSL_HORIZONTAL));
    m_Ground = new wxCheckBox(box, GroundId, _("Ground"));
    m_Ground->SetToolTip(_("Show a flat, diffuse ground below the horizon, lit by the sun and the sky."));
    atmosphereGrid->Add(m_Ground, wxSizerFlags().CenterVertical());
    atmosphereGrid->AddSpacer(0);
    atmosphereGrid->AddSpacer(0);
    AddToGrid(atmosphereGrid,
              MakeSliderRow(box, GroundAlbedoId, _("Ground Albedo"), 25, 0, 100, "0.25",
                            _("Share of the light falling on the ground that it reflects."), wxSL_HORIZONTAL));
    atmosphere->Add(atmosphereGrid, wxSizerFlags().Expand().Border(wxALL, 5));
    column->Add(atmosphere, wxSizerFlags().Expand().Border(wxALL, 5));

    m_GroundPanel = new wxPanel(this, GroundPanelId);
    auto* groundGrid = new wxFlexGridSizer(3, wxSize(5, 2));
    groundGrid->AddGrowableCol(1);
    AddToGrid(groundGrid, MakeSliderRow(m_GroundPanel, GroundHazeDensityId, _("Ground Haze Density"), 100, 0, 1000, "",
                                        _("Density of low-level haze."), wxSL_HORIZONTAL));
    AddToGrid(groundGrid,
              MakeSliderRow(m_GroundPanel, GroundHazeEccentricityId, _("Ground Haze Eccentricity"), 100, -1000, 1000,
                            "", _("Eccentricity of ground haze (Mie scattering)"), wxSL_HORIZONTAL));
    AddToGrid(groundGrid, MakeSliderRow(m_GroundPanel, ScaleId, _("Scale"), 0, -24, 24, "1",
                                        _("Scale of unit distance for 3D objects - 0.001 means metres, 1 means km."),
                                        wxSL_HORIZONTAL));
    m_GroundPanel->SetSizer(groundGrid);
    column->Add(m_GroundPanel, wxSizerFlags().Expand().Border(wxALL, 10));

    SetSizer(column);
    Layout();

    for (const auto& [sliderId, row] : m_Rows)
        Bind(wxEVT_SLIDER, &wxSkyPanel::OnSlider, this, sliderId);
    Bind(wxEVT_CALENDAR_SEL_CHANGED, &wxSkyPanel::OnDateChanged, this, CalendarId);
    Bind(wxEVT_CHECKBOX, &wxSkyPanel::OnGround, this, GroundId);
}

wxSkyPanel::SliderRow& wxSkyPanel::MakeSliderRow(wxWindow* parent, int id, const wxString& caption, int value,
                                                 int minimum, int maximum, const wxString& label, const wxString& help,
                                                 long style) {
    SliderRow& row = m_Rows[id];
    row.caption = new wxStaticText(parent, wxID_ANY, caption);
    row.slider = new wxSlider(parent, id, value, minimum, maximum, wxDefaultPosition, wxDefaultSize, style);
    // Wide enough for the longest texts ("-1.2e+02 West"), so that the row does not jump.
    row.label = new wxStaticText(parent, wxID_ANY, label, wxDefaultPosition, wxSize(100, -1));
    if (!help.empty()) {
        row.slider->SetToolTip(help);
        row.slider->SetHelpText(help);
    }
    return row;
}

void wxSkyPanel::AddToGrid(wxSizer* grid, const SliderRow& row) {
    grid->Add(row.caption, wxSizerFlags().CenterVertical());
    grid->Add(row.slider, wxSizerFlags().Expand().CenterVertical());
    grid->Add(row.label, wxSizerFlags().CenterVertical());
}

wxSlider* wxSkyPanel::GetSlider(int sliderId) const {
    const auto found = m_Rows.find(sliderId);
    return found == m_Rows.end() ? nullptr : found->second.slider;
}

wxStaticText* wxSkyPanel::GetCaption(int sliderId) const {
    const auto found = m_Rows.find(sliderId);
    return found == m_Rows.end() ? nullptr : found->second.caption;
}

wxStaticText* wxSkyPanel::GetValueLabel(int sliderId) const {
    const auto found = m_Rows.find(sliderId);
    return found == m_Rows.end() ? nullptr : found->second.label;
}

void wxSkyPanel::SetSky(velk::sky::Sky* sky) {
    m_Sky = sky;
    if (m_Sky)
        Fill();
}

void wxSkyPanel::HideUnusedRows() {
    m_GroundPanel->Hide();
    Layout();
    for (int sliderId : {AirDensityId, OzoneId}) {
        const SliderRow& row = m_Rows.at(sliderId);
        row.caption->Hide();
        row.slider->Hide();
        row.label->Hide();
    }
    Layout();
}

void wxSkyPanel::WriteSlider(int sliderId, float value) {
    wxSlider* slider = m_Rows.at(sliderId).slider;
    slider->SetValue(TruncatedSliderPosition(*slider, value));
}

void wxSkyPanel::WriteLabel(int sliderId, const wxString& text) { m_Rows.at(sliderId).label->SetLabel(text); }

// The sliders from the model, then the calendar, then the labels that show model values. The air
// density slider and the time, longitude and time zone labels keep what they show until their
// sliders move.
void wxSkyPanel::Fill() {
    const velk::sky::Sky& sky = *m_Sky;
    const auto max = [this](int sliderId) { return static_cast<float>(m_Rows.at(sliderId).slider->GetMax()); };
    WriteSlider(OzoneId, sky.GetOzoneLevel() * max(OzoneId) / 4.0f);
    WriteSlider(HazeEccentricityId, sky.GetMieEccentricity() * max(HazeEccentricityId));
    WriteSlider(SkyHazeDensityId, sky.GetHaze() / 50.0f * max(SkyHazeDensityId));
    WriteSlider(GroundHazeDensityId, sky.GetLowLevelHaze() / 50.0f * max(GroundHazeDensityId));
    WriteSlider(GroundHazeEccentricityId, sky.GetGroundHazeEccentricity() * max(GroundHazeEccentricityId));
    WriteSlider(TimeId, sky.GetHourOfTheDay() * 100.0f);
    WriteSlider(TimezoneId, (sky.GetTimezone() + 12.0f) * 2.0f);
    WriteSlider(LatitudeId, DegreesOf(sky.GetLatitude()));
    WriteSlider(LongitudeId, DegreesOf(sky.GetLongitude()));
    WriteSlider(GroundAlbedoId, sky.GetGroundAlbedo() * max(GroundAlbedoId));
    m_Ground->SetValue(sky.GetGround());
    m_Rows.at(GroundAlbedoId).slider->Enable(sky.GetGround());

    // The calendar numbers the days of a year from 1 (1 January), the model from 0, so the model's
    // day 0 has no date of its own here. It shows as 1 January, the nearest date, and the day the
    // model's own calendar calls day 0. A whole hour past 23 (the model's hour reaches 24, and
    // grows beyond it as time passes) stays on the same date.
    wxDateTime date = wxDateTime::Now();
    date.SetToYearDay(static_cast<wxDateTime::wxDateTime_t>(std::clamp(sky.GetDayOfTheYear(), 1, 365)));
    const float hour = sky.GetHourOfTheDay();
    date.SetHour(hour > 0.0f ? static_cast<wxDateTime::wxDateTime_t>(std::min(hour, 23.0f)) : 0);
    m_Calendar->SetDate(date);

    WriteLabel(SkyHazeDensityId, NumberLabel(sky.GetHaze()));
    WriteLabel(GroundHazeDensityId, NumberLabel(sky.GetLowLevelHaze()));
    WriteLabel(GroundHazeEccentricityId, NumberLabel(sky.GetGroundHazeEccentricity()));
    WriteLabel(HazeEccentricityId, NumberLabel(sky.GetMieEccentricity()));
    WriteLabel(LatitudeId, NumberLabel(DegreesOf(sky.GetLatitude())));
    WriteLabel(OzoneId, NumberLabel(sky.GetOzoneLevel()));
    WriteLabel(GroundAlbedoId, NumberLabel(sky.GetGroundAlbedo()));
}

// v is the slider's position and f = v / max. Degrees on the sliders are radians in the model.
void wxSkyPanel::OnSlider(wxCommandEvent& event) {
    event.Skip();
    if (!m_Sky)
        return;
    velk::sky::Sky& sky = *m_Sky;
    const int sliderId = event.GetId();
    const wxSlider* slider = m_Rows.at(sliderId).slider;
    const int v = slider->GetValue();
    const float f = static_cast<float>(v) / static_cast<float>(slider->GetMax());
    switch (sliderId) {
    case TimeId: {
        const float hours = static_cast<float>(v) / 100.0f;
        sky.SetHourOfTheDay(hours);
        WriteLabel(TimeId, TimeLabel(hours));
        break;
    }
    case LatitudeId:
        sky.SetLatitude(static_cast<float>(v) * kPi / 180.0f);
        WriteLabel(LatitudeId, NumberLabel(DegreesOf(sky.GetLatitude())));
        break;
    case LongitudeId:
        sky.SetLongitude(static_cast<float>(v) * kPi / 180.0f);
        WriteLabel(LongitudeId, LongitudeLabel(DegreesOf(sky.GetLongitude())));
        break;
    case TimezoneId: {
        const float hours = static_cast<float>(v) * 0.5f - 12.0f;
        sky.SetTimezone(hours);
        WriteLabel(TimezoneId, TimezoneLabel(hours));
        break;
    }
    case AirDensityId:
        sky.SetDensity(f * 10.0f);
        WriteLabel(AirDensityId, NumberLabel(f * 10.0f));
        break;
    case SkyHazeDensityId:
        sky.SetHaze(f * 50.0f);
        WriteLabel(SkyHazeDensityId, NumberLabel(sky.GetHaze()));
        break;
    case HazeEccentricityId:
        sky.SetMieEccentricity(f);
        WriteLabel(HazeEccentricityId, NumberLabel(sky.GetMieEccentricity()));
        break;
    case OzoneId:
        sky.SetOzoneLevel(f * 4.0f);
        WriteLabel(OzoneId, NumberLabel(sky.GetOzoneLevel()));
        break;
    case GroundAlbedoId:
        sky.SetGroundAlbedo(f);
        WriteLabel(GroundAlbedoId, NumberLabel(sky.GetGroundAlbedo()));
        break;
    case GroundHazeDensityId:
        sky.SetLowLevelHaze(f * 50.0f);
        WriteLabel(GroundHazeDensityId, NumberLabel(sky.GetLowLevelHaze()));
        break;
    case GroundHazeEccentricityId:
        sky.SetGroundHazeEccentricity(f);
        WriteLabel(GroundHazeEccentricityId, NumberLabel(sky.GetGroundHazeEccentricity()));
        break;
    default: // the scale slider edits nothing
        break;
    }
}

void wxSkyPanel::OnGround(wxCommandEvent& event) {
    event.Skip();
    m_Rows.at(GroundAlbedoId).slider->Enable(m_Ground->GetValue());
    if (m_Sky)
        m_Sky->SetGround(m_Ground->GetValue());
}

void wxSkyPanel::OnDateChanged(wxCalendarEvent& event) {
    event.Skip();
    const wxDateTime date = event.GetDate();
    if (m_Sky && date.IsValid())
        m_Sky->SetDayOfTheYear(date.GetDayOfYear());
}
