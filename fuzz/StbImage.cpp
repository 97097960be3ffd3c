// stb's image readers built into the fuzz programs themselves (the system's copy is a shared library
// without coverage instrumentation or sanitizers), from the same header; the program's own
// definitions take precedence over the library's.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
