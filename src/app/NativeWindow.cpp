#include "app/NativeWindow.h"

#include <wx/window.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdlib>

namespace nephora::app {

unsigned long NativeWindowHandle(wxWindow& window) {
    auto* widget = static_cast<GtkWidget*>(window.GetHandle());
    if (!widget)
        return 0;
    gtk_widget_realize(widget);
    GdkWindow* drawing = window.GTKGetDrawingWindow();
    if (!drawing)
        drawing = gtk_widget_get_window(widget);
    if (!drawing || !GDK_IS_X11_WINDOW(drawing))
        return 0;
    gdk_window_ensure_native(drawing);
    return GDK_WINDOW_XID(drawing);
}

void UseX11Backend() { setenv("GDK_BACKEND", "x11", 1); }

} // namespace nephora::app
