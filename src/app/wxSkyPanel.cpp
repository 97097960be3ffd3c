#include "app/wxSkyPanel.h"

#include "app/SliderRow.h"

#include "math/Angles.h"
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

float DegreesOf(float radians) { return radians * 180.0f / velk::math::Pi; }

using velk::sky::Sky;

// One slider of the panel: its range and texts, the sky value it edits, the mapping both ways
// between the slider's position v (of its maximum) and the value, and the label of a value.
struct SkySlider {
    int id;
    const char* caption;
    nephora::app::SliderRange range;
    const char* initialLabel;
    const char* help;
    float (*get)(const Sky&);
    void (*set)(Sky&, float);
    float (*toValue)(int v, float maximum);
    float (*toPosition)(float value, float maximum);
    wxString (*label)(float value);
    // The label after a move shows the value as the sky holds it after clamping; else as set.
    bool labelShowsTheSky;
    // Fill writes the slider, and the label, from the sky; else they keep what they show until
    // the slider moves.
    bool filledSlider;
    bool filledLabel;
};

float Fraction(int v, float maximum) { return static_cast<float>(v) / maximum; }

const SkySlider SkySliders[] = {
    {wxSkyPanel::TimeId,
     "Time",
     {1200, 0, 2400},
     "12:00",
     "Time of day from midnight to midnight.",
     [](const Sky& sky) { return sky.GetHourOfTheDay(); },
     [](Sky& sky, float v) { sky.SetHourOfTheDay(v); },
     [](int v, float) { return static_cast<float>(v) / 100.0f; },
     [](float hours, float) { return hours * 100.0f; },
     TimeLabel,
     false,
     true,
     false},
    {wxSkyPanel::LongitudeId,
     "Longitude",
     {0, -180, 180},
     "0",
     "",
     [](const Sky& sky) { return sky.GetLongitude(); },
     [](Sky& sky, float v) { sky.SetLongitude(v); },
     [](int v, float) { return static_cast<float>(v) * velk::math::Pi / 180.0f; },
     [](float radians, float) { return DegreesOf(radians); },
     [](float radians) { return LongitudeLabel(DegreesOf(radians)); },
     true,
     true,
     false},
    {wxSkyPanel::TimezoneId,
     "Timezone",
     {24, 0, 47},
     "GMT",
     "",
     [](const Sky& sky) { return sky.GetTimezone(); },
     [](Sky& sky, float v) { sky.SetTimezone(v); },
     [](int v, float) { return static_cast<float>(v) * 0.5f - 12.0f; },
     [](float hours, float) { return (hours + 12.0f) * 2.0f; },
     TimezoneLabel,
     false,
     true,
     false},
    {wxSkyPanel::LatitudeId,
     "Latitude",
     {0, -90, 90},
     "0",
     "",
     [](const Sky& sky) { return sky.GetLatitude(); },
     [](Sky& sky, float v) { sky.SetLatitude(v); },
     [](int v, float) { return static_cast<float>(v) * velk::math::Pi / 180.0f; },
     [](float radians, float) { return DegreesOf(radians); },
     [](float radians) { return NumberLabel(DegreesOf(radians)); },
     true,
     true,
     true},
    {wxSkyPanel::AirDensityId,
     "Air Density",
     {100, 0, 1000},
     "",
     "Density of the atmosphere - 1 at sea level.",
     [](const Sky& sky) { return sky.GetDensity(); },
     [](Sky& sky, float v) { sky.SetDensity(v); },
     [](int v, float maximum) { return Fraction(v, maximum) * 10.0f; },
     [](float density, float maximum) { return density / 10.0f * maximum; },
     NumberLabel,
     false,
     false,
     false},
    {wxSkyPanel::SkyHazeDensityId,
     "Sky Haze Density",
     {100, 0, 1000},
     "",
     "Density of atmospheric haze.",
     [](const Sky& sky) { return sky.GetHaze(); },
     [](Sky& sky, float v) { sky.SetHaze(v); },
     [](int v, float maximum) { return Fraction(v, maximum) * 50.0f; },
     [](float haze, float maximum) { return haze / 50.0f * maximum; },
     NumberLabel,
     true,
     true,
     true},
    {wxSkyPanel::HazeEccentricityId,
     "Haze Eccentricity",
     {10, -100, 100},
     "",
     "Eccentricity - closer to 1 (more usual) gives forward scattering, -1 gives back-scatter.",
     [](const Sky& sky) { return sky.GetMieEccentricity(); },
     [](Sky& sky, float v) { sky.SetMieEccentricity(v); },
     Fraction,
     [](float eccentricity, float maximum) { return eccentricity * maximum; },
     NumberLabel,
     true,
     true,
     true},
    {wxSkyPanel::OzoneId,
     "Ozone",
     {10, 0, 100},
     "",
     "Ozone absorption",
     [](const Sky& sky) { return sky.GetOzoneLevel(); },
     [](Sky& sky, float v) { sky.SetOzoneLevel(v); },
     [](int v, float maximum) { return Fraction(v, maximum) * 4.0f; },
     [](float level, float maximum) { return level * maximum / 4.0f; },
     NumberLabel,
     true,
     true,
     true},
    {wxSkyPanel::GroundAlbedoId,
     "Ground Albedo",
     {25, 0, 100},
     "0.25",
     "Share of the light falling on the ground that it reflects.",
     [](const Sky& sky) { return sky.GetGroundAlbedo(); },
     [](Sky& sky, float v) { sky.SetGroundAlbedo(v); },
     Fraction,
     [](float albedo, float maximum) { return albedo * maximum; },
     NumberLabel,
     true,
     true,
     true},
    {wxSkyPanel::GroundHazeDensityId,
     "Ground Haze Density",
     {100, 0, 1000},
     "",
     "Density of low-level haze.",
     [](const Sky& sky) { return sky.GetLowLevelHaze(); },
     [](Sky& sky, float v) { sky.SetLowLevelHaze(v); },
     [](int v, float maximum) { return Fraction(v, maximum) * 50.0f; },
     [](float haze, float maximum) { return haze / 50.0f * maximum; },
     NumberLabel,
     true,
     true,
     true},
    {wxSkyPanel::GroundHazeEccentricityId,
     "Ground Haze Eccentricity",
     {100, -1000, 1000},
     "",
     "Eccentricity of ground haze (Mie scattering)",
     [](const Sky& sky) { return sky.GetGroundHazeEccentricity(); },
     [](Sky& sky, float v) { sky.SetGroundHazeEccentricity(v); },
     Fraction,
     [](float eccentricity, float maximum) { return eccentricity * maximum; },
     NumberLabel,
     true,
     true,
     true},
    // The unit scale is shown and edits nothing.
    {wxSkyPanel::ScaleId,
     "Scale",
     {0, -24, 24},
     "1",
     "Scale of unit distance for 3D objects - 0.001 means metres, 1 means km.",
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     false,
     false,
     false},
};

const SkySlider& SkySliderOf(int id) {
    return *std::find_if(std::begin(SkySliders), std::end(SkySliders),
                         [id](const SkySlider& slider) { return slider.id == id; });
}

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
    AddToGrid(timeGrid, MakeSliderRow(box, TimeId));
    AddToGrid(timeGrid, MakeSliderRow(box, LongitudeId));
    // One tick per hour: the slider steps in half hours.
    const SliderRow& timezone = MakeSliderRow(box, TimezoneId, wxSL_HORIZONTAL | wxSL_AUTOTICKS);
    timezone.slider->SetTickFreq(2);
    AddToGrid(timeGrid, timezone);
    timeColumn->Add(timeGrid, wxSizerFlags().Expand());
    m_Calendar = new wxCalendarCtrl(box, CalendarId, wxDefaultDateTime);
    timeColumn->Add(m_Calendar, wxSizerFlags().Border(wxTOP, 5));
    timeAndPlace->Add(timeColumn, wxSizerFlags(1).Expand().Border(wxALL, 5));

    // North at the top: a toolkit's vertical slider puts its minimum there unless inverted.
    const SliderRow& latitude = MakeSliderRow(box, LatitudeId, wxSL_VERTICAL | wxSL_INVERSE);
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
    for (int sliderId : {AirDensityId, SkyHazeDensityId, HazeEccentricityId, OzoneId})
        AddToGrid(atmosphereGrid, MakeSliderRow(box, sliderId));
    m_Ground = new wxCheckBox(box, GroundId, _("Ground"));
    m_Ground->SetToolTip(_("Show a flat, diffuse ground below the horizon, lit by the sun and the sky."));
    atmosphereGrid->Add(m_Ground, wxSizerFlags().CenterVertical());
    atmosphereGrid->AddSpacer(0);
    atmosphereGrid->AddSpacer(0);
    AddToGrid(atmosphereGrid, MakeSliderRow(box, GroundAlbedoId));
    atmosphere->Add(atmosphereGrid, wxSizerFlags().Expand().Border(wxALL, 5));
    column->Add(atmosphere, wxSizerFlags().Expand().Border(wxALL, 5));

    m_GroundPanel = new wxPanel(this, GroundPanelId);
    auto* groundGrid = new wxFlexGridSizer(3, wxSize(5, 2));
    groundGrid->AddGrowableCol(1);
    for (int sliderId : {GroundHazeDensityId, GroundHazeEccentricityId, ScaleId})
        AddToGrid(groundGrid, MakeSliderRow(m_GroundPanel, sliderId));
    m_GroundPanel->SetSizer(groundGrid);
    column->Add(m_GroundPanel, wxSizerFlags().Expand().Border(wxALL, 10));

    SetSizer(column);
    Layout();

    for (const auto& [sliderId, row] : m_Rows)
        Bind(wxEVT_SLIDER, &wxSkyPanel::OnSlider, this, sliderId);
    Bind(wxEVT_CALENDAR_SEL_CHANGED, &wxSkyPanel::OnDateChanged, this, CalendarId);
    Bind(wxEVT_CHECKBOX, &wxSkyPanel::OnGround, this, GroundId);
}

nephora::app::SliderRow& wxSkyPanel::MakeSliderRow(wxWindow* parent, int sliderId, long style) {
    const SkySlider& row = SkySliderOf(sliderId);
    // Wide enough for the longest texts ("-1.2e+02 West"), so that the row does not jump.
    return m_Rows[sliderId] =
               nephora::app::MakeSliderRow(parent, sliderId, wxGetTranslation(row.caption), row.range, row.initialLabel,
                                           *row.help ? wxGetTranslation(row.help) : "", style, wxDefaultSize, 100);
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

// The sliders and labels from the model (those the table fills), then the ground and the calendar.
void wxSkyPanel::Fill() {
    const Sky& sky = *m_Sky;
    for (const SkySlider& row : SkySliders) {
        const nephora::app::SliderRow& controls = m_Rows.at(row.id);
        if (row.filledSlider)
            controls.slider->SetValue(nephora::app::TruncatedSliderPosition(
                *controls.slider, row.toPosition(row.get(sky), static_cast<float>(controls.slider->GetMax()))));
        if (row.filledLabel)
            controls.label->SetLabel(row.label(row.get(sky)));
    }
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
}

void wxSkyPanel::OnSlider(wxCommandEvent& event) {
    event.Skip();
    const SkySlider& row = SkySliderOf(event.GetId());
    if (!m_Sky || !row.set)
        return;
    const nephora::app::SliderRow& controls = m_Rows.at(row.id);
    const float value = row.toValue(controls.slider->GetValue(), static_cast<float>(controls.slider->GetMax()));
    row.set(*m_Sky, value);
    controls.label->SetLabel(row.label(row.labelShowsTheSky ? row.get(*m_Sky) : value));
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
