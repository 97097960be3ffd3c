// nephora: the desktop program.
#include "app/NativeWindow.h"

int main() {
    nephora::app::UseX11Backend();
    return 0;
}
