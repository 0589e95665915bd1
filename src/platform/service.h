#pragma once
#include <utility>

// A process-wide service reached through one accessor (prompter(), clock(),
// launcher() …): the real implementation unless a test or a program installed
// another. Every service keeps its slot here, so installing, restoring and
// scoping work the same way for all of them.
namespace lm {

template <typename Service>
struct InstalledService {
    static inline Service* current = nullptr;
};

// The installed service, else the one `Real` made on first use.
template <typename Service, typename Real>
Service& installedOr()
{
    if (Service* s = InstalledService<Service>::current)
        return *s;
    static Real real;
    return real;
}

// Installs a service (not owned); nullptr restores the real one.
template <typename Service>
void installService(Service* service)
{
    InstalledService<Service>::current = service;
}

// Installs a service for the life of a scope and restores the previous one.
template <typename Service>
class ScopedService {
public:
    explicit ScopedService(Service& service)
        : previous_(std::exchange(InstalledService<Service>::current, &service))
    {
    }
    ~ScopedService() { InstalledService<Service>::current = previous_; }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    Service* previous_;
};

} // namespace lm
