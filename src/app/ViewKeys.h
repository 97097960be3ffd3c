#pragma once

// The keys of the window toolkit as the 3D view's keyboard handler expects them: what the view's
// own input devices would have delivered.
namespace nephora::app {

// For a key with the X key symbol `keysym` that types the character `character` (0 for none):
// the character when it is a printable one, otherwise the OIS key code of the key; 0 for a key
// the view is not given (Escape, which the view's own input keeps for itself, and keys OIS has no
// code for).
int ViewKeyOf(unsigned keysym, unsigned character);

} // namespace nephora::app
