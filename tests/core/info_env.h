#pragma once
// The shared form on a fresh data folder: settings in memory, a fake clock,
// every trapped error recorded (and answered with Leave unless a test says
// otherwise), and small writers for the rows a test needs.
#include "core_env.h"
#include "datafolder.h"

#include "core/info.h"
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QEvent>

namespace coretest {

class InfoEnv : public CoreEnv {
protected:
    explicit InfoEnv(bool withSample = false) : folder(withSample) {}

    void SetUp() override
    {
        CoreEnv::SetUp();
        ASSERT_NO_FATAL_FAILURE(useDataFolder(folder));
        lm::setErrorPolicy([this](const lm::RuntimeError& e) {
            errors << QStringLiteral("%1 %2").arg(e.number()).arg(e.description());
            return answer;
        });
        mainDb = lm::Database::open(folder.mainDb());
        sysDb = lm::Database::open(folder.sysDb());
    }
    void TearDown() override
    {
        lm::Unload<frmInfo>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mainDb.reset();
        sysDb.reset();
        CoreEnv::TearDown();
    }

    frmInfo* info() { return lm::Form<frmInfo>(); }

    void exec(const QString& sql, const QVariantList& params = {}) { mainDb->execute(sql, params); }
    void execSys(const QString& sql, const QVariantList& params = {}) { sysDb->execute(sql, params); }
    QVariant scalar(const QString& sql, const QVariantList& params = {}) { return mainDb->scalar(sql, params); }
    int count(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }

    void addCompany(int id, const QString& name)
    {
        exec(QStringLiteral("Insert Into [Company] ([Co_ID], [Name], [State]) Values (?, ?, 'MO')"), {id, name});
    }
    // A deal of a company; returns its number.
    int addDeal(int company, const QString& stock, int pending, const QVariant& delivery = {})
    {
        exec(QStringLiteral("Insert Into [DealInfo] ([Co_Link], [Stock#], [Pending], [DeliveryDate]) Values (?, ?, ?, ?)"),
             {company, stock, pending, delivery});
        return int(mainDb->lastInsertId());
    }
    void addVehicle(int company, const QString& stock, const QVariant& delDate = {})
    {
        exec(QStringLiteral("Insert Into [Inventory] ([Co_Link], [StkNum], [DelDate]) Values (?, ?, ?)"),
             {company, stock, delDate});
    }

    lmtest::DataFolder folder;
    lm::DatabasePtr mainDb;
    lm::DatabasePtr sysDb;
    QStringList errors;
    lm::ErrorAnswer answer = lm::ErrorAnswer::Leave;
};

} // namespace coretest
