#pragma once
// The system file attached to the main file's connection as "sysdb" for one
// action that spans both files (a deal's status change or deletion, a
// vehicle's transfer), so both commit or roll back together; detached again
// at the end of the scope, so no copy of it stays open.
#include "platform/db/damagetold.h"
#include "platform/db/database.h"

namespace lmbas {

class SystemAttached {
public:
    // Within an action that has attached it already (one action made of
    // several), the file stays attached and the outer scope detaches it.
    SystemAttached(lm::Database& main, const lm::Database& sys) : main_(main)
    {
        owner_ = main_.scalar(QStringLiteral("Select 1 From pragma_database_list Where [name] = 'sysdb'")).isNull();
        if (owner_)
            main_.attach(sys.path(), QStringLiteral("sysdb"));
    }
    ~SystemAttached()
    {
        if (!owner_)
            return;
        try {
            main_.detach(QStringLiteral("sysdb"));
        } catch (const std::exception& e) {
            lm::DamageOfCleanUpToPolicy(e);
        }
    }
    SystemAttached(const SystemAttached&) = delete;
    SystemAttached& operator=(const SystemAttached&) = delete;

private:
    lm::Database& main_;
    bool owner_ = true;
};

} // namespace lmbas
