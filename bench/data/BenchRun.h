#pragma once

// Runs the benchmarks of the program the way every benchmark's main() does:
// an offscreen QApplication, then Google Benchmark with the command line.
int runBenchmarks(int argc, char **argv);
