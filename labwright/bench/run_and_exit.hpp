// The end of a widget benchmark program's main: runs the benchmarks the command line names, then
// leaves at once, so that no static destructor runs after the application's window services.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <benchmark/benchmark.h>

[[noreturn]] inline void run_benchmarks_and_exit(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The fast exit skips the static destructors, and with them the flush of a piped stdout.
    std::cout.flush();
    std::fflush(stdout);
    std::_Exit(0);
}
