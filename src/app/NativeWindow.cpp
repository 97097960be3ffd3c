/*
 * Connects the toolkit's windows to GTK, GDK and X11 for the 3D view and for shutdown. It turns a
 * window into the X id of a native drawing window and forces the X11 back-end through the
 * environment. It also cancels visible modal dialogs, and routes SIGTERM and SIGINT through GLib
 * main-loop signal sources to one stored callback.
 */
#include "app/NativeWindow.h"

#include <wx/window.h>

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdlib>
#include <utility>

namespace nephora::app {

unsigned long NativeWindowHandle(wxWindow& window) {
    auto* widget = static_cast<GtkWidget*>(window.GetHandle());
    if (!widget)
        return 0;
    // An unrealized widget has no GdkWindow yet, so both lookups below would find nothing.
    gtk_widget_realize(widget);
    GdkWindow* drawing = window.GTKGetDrawingWindow();
    if (!drawing)
        drawing = gtk_widget_get_window(widget);
    // Under any other GDK back-end, 0 tells the caller there is no X window to draw into.
    if (!drawing || !GDK_IS_X11_WINDOW(drawing))
        return 0;
    gdk_window_ensure_native(drawing);
    // The engine talks to the X server over a connection of its own: the window must exist there
    // before its handle is handed on.
    gdk_display_sync(gdk_window_get_display(drawing));
    return GDK_WINDOW_XID(drawing);
}

void UseX11Backend() { setenv("GDK_BACKEND", "x11", 1); }

void CancelModalDialogs() {
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        if (GTK_IS_DIALOG(window) && gtk_window_get_modal(window) && gtk_widget_get_visible(GTK_WIDGET(window)))
            gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
    }
    // Frees only the list; GTK keeps the windows themselves.
    g_list_free(windows);
}

void CallOnTerminationSignals(std::function<void()> close) {
    // Static, because the GLib callback is a captureless lambda passed as a plain function
    // pointer. A second call replaces the stored function but adds two more sources.
    static std::function<void()> onSignal;
    onSignal = std::move(close);
    const auto callback = [](gpointer) -> gboolean {
        if (onSignal)
            onSignal();
        // Keeps the source, so a later signal calls the function again.
        return G_SOURCE_CONTINUE;
    };
    g_unix_signal_add(SIGTERM, callback, nullptr);
    g_unix_signal_add(SIGINT, callback, nullptr);
}

} // namespace nephora::app
