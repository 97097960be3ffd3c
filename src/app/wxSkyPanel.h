#pragma once

#include "app/SliderRow.h"

#include <wx/calctrl.h> // wxCalendarCtrl names the platform's own class: no forward declaration
#include <wx/panel.h>

#include <map>

class wxCheckBox;
class wxCommandEvent;
class wxSizer;

namespace velk::sky {
class Sky;
}

// The time, place and atmosphere of the sky model as hand-made controls: a group "Time and Place"
// (clock time, calendar date, latitude, longitude, time zone), a group "Atmosphere" (air density,
// haze density and eccentricity, ozone, and the ground below the horizon: a check box that shows it
// and its albedo) and the "Ground" panel (ground haze and a unit scale).
// Every slider row is a caption, the slider and a value label. Each slider movement, also while
// the thumb is dragged, and each date chosen in the calendar goes straight into the bound sky;
// labels that show a model value show it as the sky holds it after clamping.
//
// The sky is not owned: the caller unbinds it (SetSky(nullptr)) before it goes. Unbound, the
// controls change nothing.
class wxSkyPanel : public wxPanel {
public:
    enum {
        PanelId = 10088,
        HazeEccentricityId = 30000,
        ScaleId = 30001,
        CalendarId = 30003,
        LatitudeId = 30005,
        AirDensityId = 30006,
        GroundHazeDensityId = 30007,
        GroundHazeEccentricityId = 30008,
        SkyHazeDensityId = 30009,
        GroundPanelId = 30010,
        TimezoneId = 30011,
        TimeId = 30012,
        OzoneId = 30013,
        LongitudeId = 30014,
        GroundId = 30015,
        GroundAlbedoId = 30016
    };

    explicit wxSkyPanel(wxWindow* parent, wxWindowID id = PanelId);

    // Binds the sky (not owned) and writes its values into the sliders, the calendar and the labels
    // that show model values; null unbinds.
    void SetSky(velk::sky::Sky* sky);
    velk::sky::Sky* GetSky() const { return m_Sky; }

    // Hides the controls the program does not offer: the whole "Ground" panel, then the rows of
    // "Air Density" and "Ozone", laying the panel out again after each step. Their sliders keep
    // their mappings.
    void HideUnusedRows();

    // The parts of the slider row with that slider's identifier (null for any other identifier).
    wxSlider* GetSlider(int sliderId) const;
    wxStaticText* GetCaption(int sliderId) const;
    wxStaticText* GetValueLabel(int sliderId) const;
    wxCalendarCtrl* GetCalendar() const { return m_Calendar; }
    wxCheckBox* GetGroundCheckBox() const { return m_Ground; }
    wxPanel* GetGroundPanel() const { return m_GroundPanel; }

private:
    using SliderRow = nephora::app::SliderRow;

    // Makes the row of that slider from the panel's table of rows; the caller places it.
    SliderRow& MakeSliderRow(wxWindow* parent, int sliderId, long style = wxSL_HORIZONTAL);
    // Places a row in a three-column grid: caption, slider (stretching), value label.
    static void AddToGrid(wxSizer* grid, const SliderRow& row);
    void Fill();

    void OnSlider(wxCommandEvent& event);
    void OnDateChanged(wxCalendarEvent& event);
    void OnGround(wxCommandEvent& event);

    velk::sky::Sky* m_Sky = nullptr;
    std::map<int, SliderRow> m_Rows;
    wxCalendarCtrl* m_Calendar = nullptr;
    wxCheckBox* m_Ground = nullptr;
    wxPanel* m_GroundPanel = nullptr;
};
