// The application's benchmarks run inside a started window toolkit (on its X11 back-end, as the
// program runs), under the virtual display run-bench starts.
#include "Ratios.h"

#include "app/NativeWindow.h"

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>

int main(int argc, char** argv) {
    nephora::app::UseX11Backend();
    wxApp::SetInstance(new wxApp);
    int toolkitArgc = 1;
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "the window toolkit could not start (is there a display?)\n");
        return 1;
    }
    const int status = nephora::bench::RunBenchmarks(argc, argv);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
