// The in-process tests of the application layer: a toolkit application object is started once for
// the whole program (windows need it), on the X11 back-end as the program itself uses, and the
// tests run inside it. CMake runs every test in a virtual X server of its own.
#include "app/NativeWindow.h"

#include <wx/app.h>
#include <wx/init.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    nephora::app::UseX11Backend();
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "the window toolkit could not start (is there a display?)\n");
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
