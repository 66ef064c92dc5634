// main() of every benchmark: an offscreen QApplication, then Google Benchmark.
#include "BenchRun.h"

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
