#include <QApplication>
#include <benchmark/benchmark.h>

// Every benchmark runs inside one QApplication, offscreen unless a platform is
// named, so sockets, timers and painting behave as they do in the programs.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
