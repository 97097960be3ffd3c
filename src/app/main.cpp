// nephora [--workspace DIR] [DOCUMENT]: the desktop program.
#include "app/NativeWindow.h"
#include "app/NephoraApp.h"

int main(int argc, char** argv) {
    // The 3D view's GL render system draws into X windows.
    nephora::app::UseX11Backend();
    return wxEntry(argc, argv);
}
