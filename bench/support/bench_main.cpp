// The main of the benches that use the window system: it ends with the benchmarks,
// before the process's static objects (Qt's among them) go. Ended by a static
// destructor instead, a shown window or Qt's X connection crashes the exit.

#include <benchmark/benchmark.h>

#include "user_interface.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    support::CloseUserInterface();
    return 0;
}
