/*
 * Turns a key event of the window toolkit into the value the 3D view's keyboard handler takes.
 * Escape is withheld, a printable character passes as itself, and the keys without a character
 * that appear in the table below map to their OIS codes; any other key gives 0.
 */
#include "app/ViewKeys.h"

#include <gdk/gdkkeysyms.h>
#include <ois/OISKeyboard.h>

namespace nephora::app {

namespace {

struct KeyCode {
    unsigned keysym;
    OIS::KeyCode code;
};

// The keys without a character the view or its keyboard nodes can react to.
constexpr KeyCode KeyCodes[] = {
    {GDK_KEY_Shift_L, OIS::KC_LSHIFT},
    {GDK_KEY_Shift_R, OIS::KC_RSHIFT},
    {GDK_KEY_Control_L, OIS::KC_LCONTROL},
    {GDK_KEY_Control_R, OIS::KC_RCONTROL},
    {GDK_KEY_Alt_L, OIS::KC_LMENU},
    {GDK_KEY_Alt_R, OIS::KC_RMENU},
    {GDK_KEY_Up, OIS::KC_UP},
    {GDK_KEY_Down, OIS::KC_DOWN},
    {GDK_KEY_Left, OIS::KC_LEFT},
    {GDK_KEY_Right, OIS::KC_RIGHT},
    {GDK_KEY_Page_Up, OIS::KC_PGUP},
    {GDK_KEY_Page_Down, OIS::KC_PGDOWN},
    {GDK_KEY_Home, OIS::KC_HOME},
    {GDK_KEY_End, OIS::KC_END},
    {GDK_KEY_Insert, OIS::KC_INSERT},
    {GDK_KEY_Delete, OIS::KC_DELETE},
    {GDK_KEY_Return, OIS::KC_RETURN},
    {GDK_KEY_KP_Enter, OIS::KC_NUMPADENTER},
    {GDK_KEY_Tab, OIS::KC_TAB},
    {GDK_KEY_BackSpace, OIS::KC_BACK},
    {GDK_KEY_F1, OIS::KC_F1},
    {GDK_KEY_F2, OIS::KC_F2},
    {GDK_KEY_F3, OIS::KC_F3},
    {GDK_KEY_F4, OIS::KC_F4},
    {GDK_KEY_F5, OIS::KC_F5},
    {GDK_KEY_F6, OIS::KC_F6},
    {GDK_KEY_F7, OIS::KC_F7},
    {GDK_KEY_F8, OIS::KC_F8},
    {GDK_KEY_F9, OIS::KC_F9},
    {GDK_KEY_F10, OIS::KC_F10},
    {GDK_KEY_F11, OIS::KC_F11},
    {GDK_KEY_F12, OIS::KC_F12},
};

} // namespace

int ViewKeyOf(unsigned keysym, unsigned character) {
    if (keysym == GDK_KEY_Escape)
        return 0;
    // Printable means space (0x20) and above, except delete (0x7F). It is checked before the
    // table, so Shift+a gives 'A' (65). Return types 0x0D, which is below 0x20, so it falls
    // through to the table and gives KC_RETURN.
    if (character >= 0x20 && character != 0x7F)
        return static_cast<int>(character);
    // A linear search; the first entry with a matching symbol wins.
    for (const KeyCode& key : KeyCodes)
        if (key.keysym == keysym)
            return key.code;
    return 0;
}

} // namespace nephora::app
