/*
 * Presents sky settings as slider rows driven by one table, in which each SkySlider entry gives a
 * row's range and texts and the mappings between slider position, sky value and label. The
 * constructor makes every table row through MakeSliderRow, keeps the rows in m_Rows by id and
 * binds all of them to OnSlider. OnSlider maps the position to a value, sets it on the bound sky
 * and relabels the row. Fill goes the other way for the rows its flags name, then sets the ground
 * box and the calendar. The ground box also enables the albedo slider, a calendar pick sets the
 * sky's day of the year, and with no sky bound the handlers leave the model alone.
 */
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
    // Both parts are truncated: 13.75 gives 13 and 45 minutes, "13:45", while 12.999 gives 12 and
    // 59.94 minutes, "12:59".
    const int wholeHours = static_cast<int>(hours);
    const int minutes = static_cast<int>((hours - static_cast<float>(wholeHours)) * 60.0f);
    return wxString::Format("%02d:%02d", wholeHours, minutes);
}

// Longitude in degrees, east positive; nothing on the prime meridian.
wxString LongitudeLabel(float degrees) {
    // %2.2g keeps two significant digits, so 45 shows as "45 East" and 120 as "1.2e+02 East".
    if (degrees > 0.0f)
        return wxString::Format("%2.2g East", static_cast<double>(degrees));
    if (degrees < 0.0f)
        return wxString::Format("%2.2g West", static_cast<double>(-degrees));
    return wxString();
}

// Time zone in hours, east of Greenwich positive.
wxString TimezoneLabel(float hours) {
    // %2g drops trailing zeros: 5.5 gives "GMT+5.5", -3 gives "GMT-3", and 0 gives "GMT".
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
    // Passed as it stands to MakeSliderRow. The entries read as starting position, minimum and
    // maximum, each starting position matching its initial label (albedo 25 of 100 against 0.25).
    nephora::app::SliderRange range;
    // Shown until the first move or Fill; an empty text leaves the label blank.
    const char* initialLabel;
    const char* help;
    float (*get)(const Sky&);
    void (*set)(Sky&, float);
    // The maximum is the slider's GetMax, so mappings written as fractions follow the slider's
    // range; the others ignore it.
    float (*toValue)(int v, float maximum);
    float (*toPosition)(float value, float maximum);
    // Called either on the sky's value or on the freshly mapped one, as labelShowsTheSky chooses.
    wxString (*label)(float value);
    // The label after a move shows the value as the sky holds it after clamping; else as set.
    bool labelShowsTheSky;
    // Fill writes the slider, and the label, from the sky; else they keep what they show until
    // the slider moves.
    bool filledSlider;
    bool filledLabel;
};

// Position over maximum: 25 of 100 gives 0.25.
float Fraction(int v, float maximum) { return static_cast<float>(v) / maximum; }

// Worked mappings: time position 1350 gives 13.5 hours and the label 13:30, and longitude 90 gives
// pi/2 radians. Time zone 24 gives 0, 47 gives 11.5 and 0 gives -12, in half-hour steps. Air
// density 100 of 1000 gives 1, sky haze 100 of 1000 gives 5, and ozone 10 of 100 gives 0.4. Haze
// eccentricity 10 of 100 gives 0.1 and -100 gives -1. Each toPosition given inverts its toValue,
// so Fill puts a sky value back at the position that would have set it.
const SkySlider SkySliders[] = {
    {.id = wxSkyPanel::TimeId,
     .caption = "Time",
     .range = {1200, 0, 2400},
     .initialLabel = "12:00",
     .help = "Time of day from midnight to midnight.",
     .get = [](const Sky& sky) { return sky.GetHourOfTheDay(); },
     .set = [](Sky& sky, float v) { sky.SetHourOfTheDay(v); },
     .toValue = [](int v, float) { return static_cast<float>(v) / 100.0f; },
     .toPosition = [](float hours, float) { return hours * 100.0f; },
     .label = TimeLabel,
     .labelShowsTheSky = false,
     .filledSlider = true,
     .filledLabel = false},
    {.id = wxSkyPanel::LongitudeId,
     .caption = "Longitude",
     .range = {0, -180, 180},
     .initialLabel = "0",
     .help = "",
     .get = [](const Sky& sky) { return sky.GetLongitude(); },
     .set = [](Sky& sky, float v) { sky.SetLongitude(v); },
     .toValue = [](int v, float) { return static_cast<float>(v) * velk::math::Pi / 180.0f; },
     .toPosition = [](float radians, float) { return DegreesOf(radians); },
     .label = [](float radians) { return LongitudeLabel(DegreesOf(radians)); },
     .labelShowsTheSky = true,
     .filledSlider = true,
     .filledLabel = false},
    {.id = wxSkyPanel::TimezoneId,
     .caption = "Timezone",
     .range = {24, 0, 47},
     .initialLabel = "GMT",
     .help = "",
     .get = [](const Sky& sky) { return sky.GetTimezone(); },
     .set = [](Sky& sky, float v) { sky.SetTimezone(v); },
     .toValue = [](int v, float) { return static_cast<float>(v) * 0.5f - 12.0f; },
     .toPosition = [](float hours, float) { return (hours + 12.0f) * 2.0f; },
     .label = TimezoneLabel,
     .labelShowsTheSky = false,
     .filledSlider = true,
     .filledLabel = false},
    {.id = wxSkyPanel::LatitudeId,
     .caption = "Latitude",
     .range = {0, -90, 90},
     .initialLabel = "0",
     .help = "",
     .get = [](const Sky& sky) { return sky.GetLatitude(); },
     .set = [](Sky& sky, float v) { sky.SetLatitude(v); },
     .toValue = [](int v, float) { return static_cast<float>(v) * velk::math::Pi / 180.0f; },
     .toPosition = [](float radians, float) { return DegreesOf(radians); },
     .label = [](float radians) { return NumberLabel(DegreesOf(radians)); },
     .labelShowsTheSky = true,
     .filledSlider = true,
     .filledLabel = true},
    {.id = wxSkyPanel::AirDensityId,
     .caption = "Air Density",
     .range = {100, 0, 1000},
     .initialLabel = "",
     .help = "Density of the atmosphere - 1 at sea level.",
     .get = [](const Sky& sky) { return sky.GetDensity(); },
     .set = [](Sky& sky, float v) { sky.SetDensity(v); },
     .toValue = [](int v, float maximum) { return Fraction(v, maximum) * 10.0f; },
     .toPosition = [](float density, float maximum) { return density / 10.0f * maximum; },
     .label = NumberLabel,
     .labelShowsTheSky = false,
     .filledSlider = false,
     .filledLabel = false},
    {.id = wxSkyPanel::SkyHazeDensityId,
     .caption = "Sky Haze Density",
     .range = {100, 0, 1000},
     .initialLabel = "",
     .help = "Density of atmospheric haze.",
     .get = [](const Sky& sky) { return sky.GetHaze(); },
     .set = [](Sky& sky, float v) { sky.SetHaze(v); },
     .toValue = [](int v, float maximum) { return Fraction(v, maximum) * 50.0f; },
     .toPosition = [](float haze, float maximum) { return haze / 50.0f * maximum; },
     .label = NumberLabel,
     .labelShowsTheSky = true,
     .filledSlider = true,
     .filledLabel = true},
    {.id = wxSkyPanel::HazeEccentricityId,
     .caption = "Haze Eccentricity",
     .range = {10, -100, 100},
     .initialLabel = "",
     .help = "Eccentricity - closer to 1 (more usual) gives forward scattering, -1 gives back-scatter.",
     .get = [](const Sky& sky) { return sky.GetMieEccentricity(); },
     .set = [](Sky& sky, float v) { sky.SetMieEccentricity(v); },
     .toValue = Fraction,
     .toPosition = [](float eccentricity, float maximum) { return eccentricity * maximum; },
     .label = NumberLabel,
     .labelShowsTheSky = true,
     .filledSlider = true,
     .filledLabel = true},
    {.id = wxSkyPanel::OzoneId,
     .caption = "Ozone",
     .range = {10, 0, 100},
     .initialLabel = "",
     .help = "Ozone absorption",
     .get = [](const Sky& sky) { return sky.GetOzoneLevel(); },
     .set = [](Sky& sky, float v) { sky.SetOzoneLevel(v); },
     .toValue = [](int v, float maximum) { return Fraction(v, maximum) * 4.0f; },
     .toPosition = [](float level, float maximum) { return level * maximum / 4.0f; },
     .label = NumberLabel,
     .labelShowsTheSky = true,
     .filledSlider = true,
     .filledLabel = true},
    {.id = wxSkyPanel::GroundAlbedoId,
     .caption = "Ground Albedo",
     .range = {25, 0, 100},
     .initialLabel = "0.25",
     .help = "Share of the light falling on the ground that it reflects.",
     .get = [](const Sky& sky) { return sky.GetGroundAlbedo(); },
     .set = [](Sky& sky, float v) { sky.SetGroundAlbedo(v); },
     .toValue = Fraction,
     .toPosition = [](float albedo, float maximum) { return albedo * maximum; },
     .label = NumberLabel,
     .labelShowsTheSky = true,
     .filledSlider = true,
     .filledLabel = true},
    {.id = wxSkyPanel::GroundHazeDensityId,
     .caption = "Ground Haze Density",
     .range = {100, 0, 1000},
     .initialLabel = "",
     .help = "Density of low-level haze.",
     .get = [](const Sky& sky) { return sky.GetLowLevelHaze(); },
     .set = [](Sky& sky, float v) { sky.SetLowLevelHaze(v); },
     .toValue = [](int v, float maximum) { return Fraction(v, maximum) * 50.0f; },
     .toPosition = [](float haze, float maximum) { return haze / 50.0f * maximum; },
     .label = NumberLabel,
     .labelShowsTheSky = true,
     .filledSlider = true,
     .filledLabel = true},
    {.id = wxSkyPanel::GroundHazeEccentricityId,
     .caption = "Ground Haze Eccentricity",
     .range = {100, -1000, 1000},
     .initialLabel = "",
     .help = "Eccentricity of ground haze (Mie scattering)",
     .get = [](const Sky& sky) { return sky.GetGroundHazeEccentricity(); },
     .set = [](Sky& sky, float v) { sky.SetGroundHazeEccentricity(v); },
     .toValue = Fraction,
     .toPosition = [](float eccentricity, float maximum) { return eccentricity * maximum; },
     .label = NumberLabel,
     .labelShowsTheSky = true,
     .filledSlider = true,
     .filledLabel = true},
    // The unit scale is shown and edits nothing.
    {.id = wxSkyPanel::ScaleId,
     .caption = "Scale",
     .range = {0, -24, 24},
     .initialLabel = "1",
     .help = "Scale of unit distance for 3D objects - 0.001 means metres, 1 means km.",
     .get = nullptr,
     .set = nullptr,
     .toValue = nullptr,
     .toPosition = nullptr,
     .label = nullptr,
     .labelShowsTheSky = false,
     .filledSlider = false,
     .filledLabel = false},
};

// Callers pass only ids that have a table entry: the constructor's row ids and the slider events
// bound to them.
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
    // The rows inside a static box are made as children of its box window, which wxStaticBoxSizer
    // expects.
    wxWindow* box = timeAndPlace->GetStaticBox();
    auto* timeColumn = new wxBoxSizer(wxVERTICAL);
    // Three columns, for caption, slider and value label, as AddToGrid fills them; only the slider
    // column grows.
    auto* timeGrid = new wxFlexGridSizer(3, wxSize(5, 2));
    timeGrid->AddGrowableCol(1);
    AddToGrid(timeGrid, MakeSliderRow(box, TimeId));
    AddToGrid(timeGrid, MakeSliderRow(box, LongitudeId));
    // One tick per hour: the slider steps in half hours.
    const SliderRow& timezone = MakeSliderRow(box, TimezoneId, wxSL_HORIZONTAL | wxSL_AUTOTICKS);
    timezone.slider->SetTickFreq(2);
    AddToGrid(timeGrid, timezone);
    timeColumn->Add(timeGrid, wxSizerFlags().Expand());
    // wxDefaultDateTime leaves the calendar on today's date until Fill sets it.
    m_Calendar = new wxCalendarCtrl(box, CalendarId, wxDefaultDateTime);
    timeColumn->Add(m_Calendar, wxSizerFlags().Border(wxTOP, 5));
    timeAndPlace->Add(timeColumn, wxSizerFlags(1).Expand().Border(wxALL, 5));

    // North at the top: a toolkit's vertical slider puts its minimum there unless inverted.
    const SliderRow& latitude = MakeSliderRow(box, LatitudeId, wxSL_VERTICAL | wxSL_INVERSE);
    // Gives the vertical slider at least 180 pixels of length; the proportion below lets it grow
    // past that.
    latitude.slider->SetMinSize(wxSize(-1, 180));
    auto* latitudeColumn = new wxBoxSizer(wxVERTICAL);
    // The latitude row is stacked in its own column instead of going into the grid, with the
    // caption above and the label below.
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
    // The box takes the caption cell of a grid row. The two spacers fill its slider and label
    // cells, so that the albedo row below starts in the first column.
    atmosphereGrid->Add(m_Ground, wxSizerFlags().CenterVertical());
    atmosphereGrid->AddSpacer(0);
    atmosphereGrid->AddSpacer(0);
    AddToGrid(atmosphereGrid, MakeSliderRow(box, GroundAlbedoId));
    atmosphere->Add(atmosphereGrid, wxSizerFlags().Expand().Border(wxALL, 5));
    column->Add(atmosphere, wxSizerFlags().Expand().Border(wxALL, 5));

    // The ground haze and scale rows live on one panel, so that HideUnusedRows can hide them
    // together.
    m_GroundPanel = new wxPanel(this, GroundPanelId);
    auto* groundGrid = new wxFlexGridSizer(3, wxSize(5, 2));
    groundGrid->AddGrowableCol(1);
    for (int sliderId : {GroundHazeDensityId, GroundHazeEccentricityId, ScaleId})
        AddToGrid(groundGrid, MakeSliderRow(m_GroundPanel, sliderId));
    m_GroundPanel->SetSizer(groundGrid);
    column->Add(m_GroundPanel, wxSizerFlags().Expand().Border(wxALL, 10));

    SetSizer(column);
    Layout();

    // Bound after all twelve rows exist, with one binding per row id. Fill and OnSlider use
    // m_Rows.at, which needs a row for every table entry, as built above.
    for (const auto& [sliderId, row] : m_Rows)
        Bind(wxEVT_SLIDER, &wxSkyPanel::OnSlider, this, sliderId);
    Bind(wxEVT_CALENDAR_SEL_CHANGED, &wxSkyPanel::OnDateChanged, this, CalendarId);
    Bind(wxEVT_CHECKBOX, &wxSkyPanel::OnGround, this, GroundId);
}

// Makes the row through the shared helper and stores it under its id, replacing any earlier row;
// the returned reference is the stored row. An empty help string is passed as empty rather than
// translated.
nephora::app::SliderRow& wxSkyPanel::MakeSliderRow(wxWindow* parent, int sliderId, long style) {
    const SkySlider& row = SkySliderOf(sliderId);
    // Wide enough for the longest texts ("-1.2e+02 West"), so that the row does not jump.
    return m_Rows[sliderId] =
               nephora::app::MakeSliderRow(parent, sliderId, wxGetTranslation(row.caption), row.range, row.initialLabel,
                                           *row.help ? wxGetTranslation(row.help) : "", style, wxDefaultSize, 100);
}

// Adds three cells in the grid's column order, so each row fills exactly one line of a
// three-column grid.
void wxSkyPanel::AddToGrid(wxSizer* grid, const SliderRow& row) {
    grid->Add(row.caption, wxSizerFlags().CenterVertical());
    grid->Add(row.slider, wxSizerFlags().Expand().CenterVertical());
    grid->Add(row.label, wxSizerFlags().CenterVertical());
}

// Returns null for an id without a row, such as CalendarId or GroundId.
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

// With null, the controls keep their values and no handler writes the model.
void wxSkyPanel::SetSky(velk::sky::Sky* sky) {
    m_Sky = sky;
    if (m_Sky)
        Fill();
}

void wxSkyPanel::HideUnusedRows() {
    // The ground panel hides as a whole. The air density and ozone rows are hidden control by
    // control, since they share the Atmosphere grid.
    m_GroundPanel->Hide();
    Layout();
    for (int sliderId : {AirDensityId, OzoneId}) {
        const SliderRow& row = m_Rows.at(sliderId);
        row.caption->Hide();
        row.slider->Hide();
        row.label->Hide();
    }
    // Layout runs again so the sizers close the gaps left by the hidden controls.
    Layout();
}

// The sliders and labels from the model (those the table fills), then the ground and the calendar.
void wxSkyPanel::Fill() {
    // Requires a bound sky; SetSky calls this only after its null check.
    const Sky& sky = *m_Sky;
    for (const SkySlider& row : SkySliders) {
        const nephora::app::SliderRow& controls = m_Rows.at(row.id);
        // Air density has filledSlider false, and the scale row has both flags false, so their
        // sliders keep their positions. A time of 13.5 hours moves the time slider to 1350.
        if (row.filledSlider)
            controls.slider->SetValue(nephora::app::TruncatedSliderPosition(
                *controls.slider, row.toPosition(row.get(sky), static_cast<float>(controls.slider->GetMax()))));
        // Rows with filledLabel false keep what they showed; a latitude of pi/4 radians relabels
        // as 45.
        if (row.filledLabel)
            controls.label->SetLabel(row.label(row.get(sky)));
    }
    m_Ground->SetValue(sky.GetGround());
    // Enables the albedo slider only with the ground on, the same rule OnGround applies.
    m_Rows.at(GroundAlbedoId).slider->Enable(sky.GetGround());

    // The calendar numbers the days of a year from 1 (1 January), the model from 0, so the model's
    // day 0 has no date of its own here. It shows as 1 January, the nearest date, and the day the
    // model's own calendar calls day 0. A whole hour past 23 (the model's hour reaches 24, and
    // grows beyond it as time passes) stays on the same date.
    wxDateTime date = wxDateTime::Now();
    // The year is the current one from Now. Day 0 clamps to 1 (1 January), and any day above 365
    // clamps to 365.
    date.SetToYearDay(static_cast<wxDateTime::wxDateTime_t>(std::clamp(sky.GetDayOfTheYear(), 1, 365)));
    const float hour = sky.GetHourOfTheDay();
    // 13.7 gives hour 13, 25.5 gives 23, and zero or a negative hour gives 0.
    date.SetHour(hour > 0.0f ? static_cast<wxDateTime::wxDateTime_t>(std::min(hour, 23.0f)) : 0);
    m_Calendar->SetDate(date);
}

void wxSkyPanel::OnSlider(wxCommandEvent& event) {
    // Skip comes first, so parents still see the event when the handler returns early.
    event.Skip();
    const SkySlider& row = SkySliderOf(event.GetId());
    if (!m_Sky || !row.set)
        return;
    const nephora::app::SliderRow& controls = m_Rows.at(row.id);
    const float value = row.toValue(controls.slider->GetValue(), static_cast<float>(controls.slider->GetMax()));
    row.set(*m_Sky, value);
    // Sky haze at 100 of 1000 sets 5 and labels whatever the sky holds afterwards. Time at 1350
    // labels the set 13.5 directly as 13:30.
    controls.label->SetLabel(row.label(row.labelShowsTheSky ? row.get(*m_Sky) : value));
}

void wxSkyPanel::OnGround(wxCommandEvent& event) {
    event.Skip();
    // The albedo slider follows the box even with no sky bound.
    m_Rows.at(GroundAlbedoId).slider->Enable(m_Ground->GetValue());
    if (m_Sky)
        m_Sky->SetGround(m_Ground->GetValue());
}

void wxSkyPanel::OnDateChanged(wxCalendarEvent& event) {
    event.Skip();
    const wxDateTime date = event.GetDate();
    // GetDayOfYear counts from 1, and the number goes to the sky unchanged, so 1 February arrives
    // as 32. An invalid date sets nothing.
    if (m_Sky && date.IsValid())
        m_Sky->SetDayOfTheYear(date.GetDayOfYear());
}
