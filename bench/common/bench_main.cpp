#include "child.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <map>
#include <string>

namespace lmbench {

namespace {
std::map<std::string, ChildMain>& children()
{
    static std::map<std::string, ChildMain> c;
    return c;
}
} // namespace

bool RegisterChild(const char* flag, ChildMain main)
{
    children()[flag] = main;
    return true;
}

ChildMain FindChild(const QString& flag)
{
    const auto it = children().find(flag.toStdString());
    return it == children().end() ? nullptr : it->second;
}

} // namespace lmbench

// Every benchmark runs inside one QApplication, offscreen unless a platform is
// named, so sockets, timers and painting behave as they do in the programs.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() >= 2)
        if (lmbench::ChildMain child = lmbench::FindChild(args.at(1)))
            return child(args.mid(2));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
