#pragma once

// One main() for the Google Benchmark programs that paint: Qt needs its application object
// (offscreen, so benchmarks run without a display) before the first QImage or QFont is made.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QtGlobal>

template<typename Application>
int runQtBenchmarks(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
