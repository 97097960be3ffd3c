#pragma once

#include "base/Result.h"

#include <string>
#include <string_view>

// "perspective.txt": the docking library's text for the layout of the panes, written when the
// program ends and read at its start. It is
//
//   layout2|name=N;caption=C;state=S;dir=D;layer=L;row=R;pos=P;prop=Q;bestw=..;besth=..;minw=..;
//   minh=..;maxw=..;maxh=..;floatx=..;floaty=..;floatw=..;floath=..|...|dock_size(D,L,R)=SIZE|
//
// with "\|" and "\;" for the delimiters inside names and captions. The library takes any text and
// stops at a debugging assertion on a key it does not know, and it takes any number: a pane millions
// of pixels wide or a dock of an unknown side is handed to the windowing system as it stands.
// CheckPerspective is the gate before it: the keys it knows, each number within what a screen can
// show. A text it refuses is not read (the panes keep their default layout).
namespace nephora::settings {

velk::base::Result CheckPerspective(std::string_view text);

// Reads the layout file as the program does: `layout` is its text when it passes the check, empty
// when the file is missing or empty. A file longer than any layout, or refused by the check, is a
// failure naming why (`layout` empty).
velk::base::Result ReadPerspective(const std::string& path, std::string& layout);

} // namespace nephora::settings
