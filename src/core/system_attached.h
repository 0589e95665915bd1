#pragma once
// The system file attached to the main file's connection as "sysdb" for one
// action that spans both files (a deal's status change or deletion, a
// vehicle's transfer), so both commit or roll back together; detached again
// at the end of the scope, so no copy of it stays open.
#include "platform/db/database.h"

namespace lmbas {

class SystemAttached {
public:
    SystemAttached(lm::Database& main, const lm::Database& sys) : main_(main)
    {
        main_.attach(sys.path(), QStringLiteral("sysdb"));
    }
    ~SystemAttached()
    {
        try {
            main_.detach(QStringLiteral("sysdb"));
        } catch (const std::exception&) {
        }
    }
    SystemAttached(const SystemAttached&) = delete;
    SystemAttached& operator=(const SystemAttached&) = delete;

private:
    lm::Database& main_;
};

} // namespace lmbas
