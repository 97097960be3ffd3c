#include "app/wxSkyPanel.h"

#include "app/ToolkitTestSupport.h"
#include "sky/Sky.h"

#include <wx/calctrl.h>
#include <wx/checkbox.h>
#include <wx/cshelp.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using velk::sky::Sky;

namespace {

constexpr float kPi = 3.1415927f;

// Every stored value of the sky (definition and state), to see whether anything changed.
std::string Snapshot(const Sky& sky) {
    std::ostringstream stream;
    sky.StreamOutAutoPropertiesDefinition(stream);
    sky.StreamOutAutoPropertiesState(stream);
    return stream.str();
}

std::string Text(const wxString& text) { return std::string(text.utf8_str()); }

void CollectBoxLabels(wxWindow* window, std::vector<std::string>& labels) {
    for (wxWindow* child : window->GetChildren()) {
        if (auto* box = dynamic_cast<wxStaticBox*>(child))
            labels.push_back(Text(box->GetLabel()));
        CollectBoxLabels(child, labels);
    }
}

// The panel in a frame of its own, with a help provider so that context help can be read back,
// and a record of the slider and calendar events that reach the frame.
class SkyPanelTest : public ::testing::Test {
protected:
    SkyPanelTest() : m_PreviousHelp(wxHelpProvider::Set(new wxSimpleHelpProvider)) {
        frame = new wxFrame(nullptr, wxID_ANY, "wxSkyPanel", wxPoint(0, 0), wxSize(700, 1000));
        panel = new wxSkyPanel(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Layout();
        frame->Bind(wxEVT_SLIDER, [this](wxCommandEvent& event) { arrived.push_back(event.GetId()); });
        frame->Bind(wxEVT_CALENDAR_SEL_CHANGED, [this](wxCalendarEvent& event) { arrived.push_back(event.GetId()); });
    }
    ~SkyPanelTest() override {
        frame->Destroy();
        delete wxHelpProvider::Set(m_PreviousHelp);
    }

    wxSlider* Slider(int id) const { return panel->GetSlider(id); }
    std::string Label(int id) const { return Text(panel->GetValueLabel(id)->GetLabel()); }

    // The events a user's hand makes the toolkit send, from the control itself.
    void MoveSlider(int id, int position) const { nephora::tests::MoveSlider(*Slider(id), position); }
    void ChooseDate(const wxDateTime& date) const {
        wxCalendarCtrl* calendar = panel->GetCalendar();
        calendar->SetDate(date);
        wxCalendarEvent event(calendar, date, wxEVT_CALENDAR_SEL_CHANGED);
        calendar->ProcessWindowEvent(event);
    }

    static constexpr int kSliderIds[] = {
        wxSkyPanel::TimeId,
        wxSkyPanel::LatitudeId,
        wxSkyPanel::LongitudeId,
        wxSkyPanel::TimezoneId,
        wxSkyPanel::AirDensityId,
        wxSkyPanel::SkyHazeDensityId,
        wxSkyPanel::HazeEccentricityId,
        wxSkyPanel::OzoneId,
        wxSkyPanel::GroundHazeDensityId,
        wxSkyPanel::GroundHazeEccentricityId,
        wxSkyPanel::ScaleId,
        wxSkyPanel::GroundAlbedoId,
    };

    nephora::tests::ToolkitAssertsFail asserts;
    Sky sky;
    wxFrame* frame = nullptr;
    wxSkyPanel* panel = nullptr;
    std::vector<int> arrived; // identifiers of the events that reached the frame

private:
    wxHelpProvider* m_PreviousHelp;
};

TEST_F(SkyPanelTest, ControlsStartAsDesigned) {
    EXPECT_EQ(panel->GetId(), 10088);
    EXPECT_EQ(Text(panel->GetName()), "SkyPanel");

    struct Case {
        int id;
        int value, minimum, maximum;
        const char* caption;
        const char* label;
        const char* help;
    };
    const Case cases[] = {
        {30012, 1200, 0, 2400, "Time", "12:00", "Time of day from midnight to midnight."},
        {30005, 0, -90, 90, "Latitude", "0", ""},
        {30014, 0, -180, 180, "Longitude", "0", ""},
        {30011, 24, 0, 47, "Timezone", "GMT", ""},
        {30006, 100, 0, 1000, "Air Density", "", "Density of the atmosphere - 1 at sea level."},
        {30009, 100, 0, 1000, "Sky Haze Density", "", "Density of atmospheric haze."},
        {30000, 10, -100, 100, "Haze Eccentricity", "",
         "Eccentricity - closer to 1 (more usual) gives forward scattering, -1 gives back-scatter."},
        {30013, 10, 0, 100, "Ozone", "", "Ozone absorption"},
        {30007, 100, 0, 1000, "Ground Haze Density", "", "Density of low-level haze."},
        {30008, 100, -1000, 1000, "Ground Haze Eccentricity", "", "Eccentricity of ground haze (Mie scattering)"},
        {30001, 0, -24, 24, "Scale", "1", "Scale of unit distance for 3D objects - 0.001 means metres, 1 means km."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        wxSlider* slider = dynamic_cast<wxSlider*>(panel->FindWindow(c.id));
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider, Slider(c.id));
        EXPECT_EQ(slider->GetValue(), c.value);
        EXPECT_EQ(slider->GetMin(), c.minimum);
        EXPECT_EQ(slider->GetMax(), c.maximum);
        EXPECT_EQ(Text(panel->GetCaption(c.id)->GetLabel()), c.caption);
        EXPECT_EQ(Label(c.id), c.label);
        EXPECT_EQ(Text(slider->GetToolTipText()), c.help);
        EXPECT_EQ(Text(slider->GetHelpText()), c.help);
        EXPECT_EQ(slider->HasFlag(wxSL_VERTICAL), c.id == wxSkyPanel::LatitudeId);
    }
    EXPECT_TRUE(Slider(wxSkyPanel::TimezoneId)->HasFlag(wxSL_AUTOTICKS));

    std::vector<std::string> boxes;
    CollectBoxLabels(panel, boxes);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Time and Place", "Atmosphere"}));

    // The ground rows live in the "Ground" panel, which a single step can hide.
    wxWindow* ground = panel->FindWindow(wxSkyPanel::GroundPanelId);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground, panel->GetGroundPanel());
    for (int id : {wxSkyPanel::GroundHazeDensityId, wxSkyPanel::GroundHazeEccentricityId, wxSkyPanel::ScaleId})
        EXPECT_EQ(Slider(id)->GetParent(), ground) << id;

    auto* calendar = dynamic_cast<wxCalendarCtrl*>(panel->FindWindow(wxSkyPanel::CalendarId));
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->GetDate().IsSameDate(wxDateTime::Today()));
}

// North is up: a click near the top of the latitude slider's track (which moves the thumb there)
// gives a northern latitude, one near the bottom a southern one.
TEST_F(SkyPanelTest, TheLatitudeSliderHasNorthAtTheTop) {
    frame->Show();
    frame->Raise();
    for (int i = 0; i < 300 && !frame->IsShownOnScreen(); ++i) {
        wxYield();
        wxMilliSleep(10);
    }
    for (int i = 0; i < 20; ++i) { // a moment for the window system to map and lay out
        wxYield();
        wxMilliSleep(10);
    }
    wxSlider* latitude = Slider(wxSkyPanel::LatitudeId);
    const wxRect rect = latitude->GetScreenRect();
    ASSERT_GT(rect.GetHeight(), 100);
    wxUIActionSimulator simulator;
    const auto clickAt = [&](int y) {
        simulator.MouseMove(rect.GetX() + rect.GetWidth() / 2, y);
        wxYield();
        simulator.MouseClick();
        for (int i = 0; i < 10; ++i) {
            wxYield();
            wxMilliSleep(10);
        }
        return latitude->GetValue();
    };
    EXPECT_GT(clickAt(rect.GetY() + rect.GetHeight() / 8), 45);
    EXPECT_LT(clickAt(rect.GetBottom() - rect.GetHeight() / 8), -45);
}

// Each slider writes its value into the sky at once and shows the value in its label: the value
// it set (time, time zone, air density) or the one the sky holds after clamping.
TEST_F(SkyPanelTest, SlidersSetTheSkyAndWriteTheirLabels) {
    panel->SetSky(&sky);
    using Getter = std::function<float(const Sky&)>;
    const Getter hour = &Sky::GetHourOfTheDay, latitude = &Sky::GetLatitude, longitude = &Sky::GetLongitude,
                 timezone = &Sky::GetTimezone, density = &Sky::GetDensity, haze = &Sky::GetHaze,
                 mie = &Sky::GetMieEccentricity, ozone = &Sky::GetOzoneLevel, lowHaze = &Sky::GetLowLevelHaze,
                 groundMie = &Sky::GetGroundHazeEccentricity;
    struct Case {
        int id;
        int position;
        Getter value;
        float expected;
        const char* label;
    };
    const Case cases[] = {
        {wxSkyPanel::TimeId, 1250, hour, 12.5f, "12:30"},
        {wxSkyPanel::TimeId, 2400, hour, 24.0f, "24:00"},
        {wxSkyPanel::TimeId, 0, hour, 0.0f, "00:00"},
        {wxSkyPanel::TimeId, 1233, hour, 12.33f, "12:19"}, // 19.8 minutes, truncated
        {wxSkyPanel::LatitudeId, -30, latitude, -30 * kPi / 180, "-30"},
        {wxSkyPanel::LatitudeId, 90, latitude, 1.57f, "90"}, // clamped to 1.57 rad, 89.95°
        {wxSkyPanel::LongitudeId, -10, longitude, -10 * kPi / 180, "10 West"},
        {wxSkyPanel::LongitudeId, 0, longitude, 0.0f, ""},
        {wxSkyPanel::LongitudeId, 45, longitude, 45 * kPi / 180, "45 East"},
        {wxSkyPanel::LongitudeId, 180, longitude, 3.14159f, "1.8e+02 East"},
        {wxSkyPanel::TimezoneId, 0, timezone, -12.0f, "GMT-12"},
        {wxSkyPanel::TimezoneId, 24, timezone, 0.0f, "GMT"},
        {wxSkyPanel::TimezoneId, 47, timezone, 11.5f, "GMT+11.5"},
        {wxSkyPanel::TimezoneId, 26, timezone, 1.0f, "GMT+ 1"},
        {wxSkyPanel::AirDensityId, 500, density, 5.0f, " 5"},
        {wxSkyPanel::SkyHazeDensityId, 1000, haze, 50.0f, "50"},
        {wxSkyPanel::SkyHazeDensityId, 30, haze, 1.5f, "1.5"},
        {wxSkyPanel::HazeEccentricityId, -50, mie, -0.5f, "-0.5"},
        {wxSkyPanel::HazeEccentricityId, 100, mie, 0.99f, "0.99"}, // clamped
        {wxSkyPanel::OzoneId, 100, ozone, 0.04f, "0.04"},          // 4, clamped
        {wxSkyPanel::OzoneId, 0, ozone, 0.005f, "0.005"},          // 0, clamped
        {wxSkyPanel::GroundHazeDensityId, 300, lowHaze, 15.0f, "15"},
        {wxSkyPanel::GroundHazeEccentricityId, 500, groundMie, 0.5f, "0.5"},
        {wxSkyPanel::GroundHazeEccentricityId, -1000, groundMie, -0.99f, "-0.99"}, // clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slider " << c.id << " at " << c.position);
        MoveSlider(c.id, c.position);
        EXPECT_FLOAT_EQ(c.value(sky), c.expected);
        EXPECT_EQ(Label(c.id), c.label);
    }
}

// The ground: the check box shows it (and lets its albedo be set), the slider sets the albedo at
// once, as the other sky controls do, and binding a sky shows its ground.
TEST_F(SkyPanelTest, TheGroundCheckBoxAndAlbedoSliderSetTheSkysGround) {
    panel->SetSky(&sky);
    wxCheckBox& ground = *panel->GetGroundCheckBox();
    EXPECT_FALSE(ground.GetValue());
    EXPECT_FALSE(Slider(wxSkyPanel::GroundAlbedoId)->IsEnabled());
    EXPECT_EQ(Label(wxSkyPanel::GroundAlbedoId), "0.25");

    nephora::tests::ClickCheckBox(ground, true);
    EXPECT_TRUE(sky.GetGround());
    EXPECT_TRUE(Slider(wxSkyPanel::GroundAlbedoId)->IsEnabled());
    MoveSlider(wxSkyPanel::GroundAlbedoId, 60);
    EXPECT_FLOAT_EQ(sky.GetGroundAlbedo(), 0.6f);
    EXPECT_EQ(Label(wxSkyPanel::GroundAlbedoId), "0.6");
    nephora::tests::ClickCheckBox(ground, false);
    EXPECT_FALSE(sky.GetGround());
    EXPECT_FLOAT_EQ(sky.GetGroundAlbedo(), 0.6f); // kept for the next time it is shown

    Sky other;
    other.SetGround(true);
    other.SetGroundAlbedo(0.1f);
    panel->SetSky(&other);
    EXPECT_TRUE(ground.GetValue());
    EXPECT_EQ(Slider(wxSkyPanel::GroundAlbedoId)->GetValue(), 10);
    EXPECT_EQ(Label(wxSkyPanel::GroundAlbedoId), "0.1");
}

TEST_F(SkyPanelTest, TheScaleSliderChangesNothing) {
    panel->SetSky(&sky);
    const std::string before = Snapshot(sky);
    MoveSlider(wxSkyPanel::ScaleId, -12);
    EXPECT_EQ(Snapshot(sky), before);
    EXPECT_EQ(Label(wxSkyPanel::ScaleId), "1");
}

// The day number within the year counts from 1; the sky holds at most 364.
TEST_F(SkyPanelTest, AChosenDateSetsTheDayOfTheYear) {
    panel->SetSky(&sky);
    struct Case {
        wxDateTime date;
        int day;
    };
    const Case cases[] = {
        {wxDateTime(1, wxDateTime::Jan, 2023), 1},    {wxDateTime(1, wxDateTime::Mar, 2023), 60},
        {wxDateTime(1, wxDateTime::Mar, 2024), 61},   {wxDateTime(30, wxDateTime::Dec, 2023), 364},
        {wxDateTime(31, wxDateTime::Dec, 2023), 364}, {wxDateTime(31, wxDateTime::Dec, 2024), 364},
    };
    for (const Case& c : cases) {
        ChooseDate(c.date);
        EXPECT_EQ(sky.GetDayOfTheYear(), c.day) << Text(c.date.FormatISODate());
    }
}

// Binding writes the sliders (truncated toward zero) and the labels of the values the sky holds;
// the air density slider and the time, longitude and time zone labels stay as they were, and
// nothing flows back into the sky.
TEST_F(SkyPanelTest, BindingFillsTheControlsFromTheSky) {
    sky.SetHaze(12.34f);
    sky.SetMieEccentricity(-0.5555f);
    sky.SetLowLevelHaze(37.7f);
    sky.SetGroundHazeEccentricity(-0.25f);
    sky.SetOzoneLevel(0.03f);
    sky.SetHourOfTheDay(7.259f);
    sky.SetTimezone(-5.5f);
    sky.SetLatitude(-0.6f);
    sky.SetLongitude(2.0f);
    sky.SetDensity(3.0f);
    sky.SetDayOfTheYear(45);
    const std::string before = Snapshot(sky);

    panel->SetSky(&sky);
    EXPECT_EQ(panel->GetSky(), &sky);
    EXPECT_EQ(Snapshot(sky), before);
    EXPECT_TRUE(arrived.empty()) << "filling sent events";

    struct Case {
        int id;
        int position;
        const char* label;
    };
    const Case cases[] = {
        {wxSkyPanel::SkyHazeDensityId, 246, "12"},      // 246.8
        {wxSkyPanel::HazeEccentricityId, -55, "-0.56"}, // -55.55
        {wxSkyPanel::GroundHazeDensityId, 754, "38"},   // 37.7 / 50 × 1000
        {wxSkyPanel::GroundHazeEccentricityId, -250, "-0.25"},
        {wxSkyPanel::OzoneId, 0, "0.03"},   // 0.75
        {wxSkyPanel::TimeId, 725, "12:00"}, // 725.9
        {wxSkyPanel::TimezoneId, 13, "GMT"},
        {wxSkyPanel::LatitudeId, -34, "-34"}, // -34.4°
        {wxSkyPanel::LongitudeId, 114, "0"},  // 114.6°
        {wxSkyPanel::AirDensityId, 100, ""},
        {wxSkyPanel::ScaleId, 0, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(panel->GetCaption(c.id)->GetLabel()));
        EXPECT_EQ(Slider(c.id)->GetValue(), c.position);
        EXPECT_EQ(Label(c.id), c.label);
    }
    const wxDateTime shown = panel->GetCalendar()->GetDate();
    EXPECT_EQ(shown.GetDayOfYear(), 45);
    EXPECT_EQ(shown.GetYear(), wxDateTime::Today().GetYear());
}

// The sky's day 0 has no date counted from 1: the calendar shows 1 January and the sky keeps 0.
// The hour 24 (end of the day) keeps its date.
TEST_F(SkyPanelTest, DayZeroShowsAsTheFirstOfJanuary) {
    struct Case {
        int day;
        float hour;
        int shownDay;
    };
    for (const Case& c : {Case{0, 12.0f, 1}, Case{364, 24.0f, 364}, Case{100, 0.0f, 100}}) {
        sky.SetDayOfTheYear(c.day);
        sky.SetHourOfTheDay(c.hour);
        panel->SetSky(&sky);
        EXPECT_EQ(panel->GetCalendar()->GetDate().GetDayOfYear(), c.shownDay) << c.day;
        EXPECT_EQ(sky.GetDayOfTheYear(), c.day);
    }
}

TEST_F(SkyPanelTest, HidingTheUnusedRowsHidesTheGroundPanelAndTheAirDensityAndOzoneRows) {
    panel->HideUnusedRows();
    EXPECT_FALSE(panel->GetGroundPanel()->IsShown());
    for (int id : kSliderIds) {
        const bool hidden = id == wxSkyPanel::AirDensityId || id == wxSkyPanel::OzoneId;
        for (wxWindow* part : {static_cast<wxWindow*>(panel->GetCaption(id)), static_cast<wxWindow*>(Slider(id)),
                               static_cast<wxWindow*>(panel->GetValueLabel(id))})
            EXPECT_EQ(part->IsShown(), !hidden) << id;
    }
    EXPECT_TRUE(panel->GetCalendar()->IsShown());
}

// Unbound (never bound, or bound and then unbound), the controls change no sky and no label; in
// every case their events travel on to the frame.
TEST_F(SkyPanelTest, UnboundTheControlsChangeNothingAndEveryEventTravelsOn) {
    const auto moveEverything = [this] {
        for (int id : kSliderIds)
            MoveSlider(id, Slider(id)->GetMin());
        ChooseDate(wxDateTime(1, wxDateTime::Jan, 2023));
    };
    const auto labels = [this] {
        std::vector<std::string> texts;
        for (int id : kSliderIds)
            texts.push_back(Label(id));
        return texts;
    };
    std::vector<int> expected(std::begin(kSliderIds), std::end(kSliderIds));
    expected.push_back(wxSkyPanel::CalendarId);

    const std::string before = Snapshot(sky);
    const std::vector<std::string> initialLabels = labels();
    moveEverything();
    EXPECT_EQ(labels(), initialLabels);
    EXPECT_EQ(arrived, expected);

    panel->SetSky(&sky);
    panel->SetSky(nullptr);
    const std::string bound = Snapshot(sky);
    const std::vector<std::string> boundLabels = labels();
    arrived.clear();
    for (int id : kSliderIds)
        MoveSlider(id, Slider(id)->GetMax());
    ChooseDate(wxDateTime(31, wxDateTime::Dec, 2023));
    EXPECT_EQ(Snapshot(sky), bound);
    EXPECT_EQ(Snapshot(sky), before) << "binding alone changed the sky";
    EXPECT_EQ(labels(), boundLabels);
    EXPECT_EQ(arrived, expected);

    panel->SetSky(&sky);
    arrived.clear();
    moveEverything();
    EXPECT_NE(Snapshot(sky), before);
    EXPECT_EQ(arrived, expected) << "bound, the events travel on as well";
}

} // namespace
