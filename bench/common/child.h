#pragma once
// A benchmark that measures a whole process (start-up time, peak memory)
// starts its own executable again with a flag; the work of that child is
// registered here and run by the common main instead of the benchmarks.

#include <QStringList>

namespace lmbench {

using ChildMain = int (*)(const QStringList& arguments); // arguments after the flag

// Registers at static initialisation; returns true so it can seed a constant.
bool RegisterChild(const char* flag, ChildMain main);

// The child's work for `flag`, or nullptr.
ChildMain FindChild(const QString& flag);

} // namespace lmbench
