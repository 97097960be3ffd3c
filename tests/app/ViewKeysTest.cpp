#include "app/ViewKeys.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

namespace {

// The view reacts to the OIS codes of the arrow, page and shift keys (42, 54, 200 … 209); keys
// that type a character reach it as that character, Escape never.
TEST(ViewKeys, AsTheViewsOwnInputWouldDeliverThem) {
    const struct {
        unsigned keysym;
        unsigned character;
        int expected;
    } cases[] = {
        {GDK_KEY_Up, 0, 200},      {GDK_KEY_Page_Up, 0, 201},    {GDK_KEY_Left, 0, 203},   {GDK_KEY_Right, 0, 205},
        {GDK_KEY_Down, 0, 208},    {GDK_KEY_Page_Down, 0, 209},  {GDK_KEY_Shift_L, 0, 42}, {GDK_KEY_Shift_R, 0, 54},
        {GDK_KEY_F1, 0, 0x3B},     {GDK_KEY_a, 'a', 'a'},        {GDK_KEY_A, 'A', 'A'},    {GDK_KEY_space, ' ', ' '},
        {GDK_KEY_Escape, 0x1B, 0}, {GDK_KEY_Return, '\r', 0x1C}, {0x12345678, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nephora::app::ViewKeyOf(c.keysym, c.character), c.expected) << std::hex << c.keysym;
}

} // namespace
