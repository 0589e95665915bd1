#pragma once
// While one lives, every statement prepared on any database (but for
// transaction control) fails as a damaged database (3049): what a screen
// closed on a damaged database still runs as it closes (saving its record,
// refreshing its caller) reads and writes nothing.

namespace lm {

class ShutFiles {
public:
    ShutFiles();
    ~ShutFiles();
    ShutFiles(const ShutFiles&) = delete;
    ShutFiles& operator=(const ShutFiles&) = delete;
};

} // namespace lm
