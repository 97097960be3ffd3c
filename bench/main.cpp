// The benchmark programs of the model and of the 3D view.
#include "Ratios.h"

int main(int argc, char** argv) { return nephora::bench::RunBenchmarks(argc, argv); }
