#pragma once
// The inventory's files on a fresh data folder with the sample company 0,
// the main program's state (scripted prompts, fake clock, settings in
// memory) and small writers for the rows a test adds. Company 7 is a second
// company that shares stock numbers with the sample one.
#include "datafolder.h"
#include "program_env.h"

#include "core/info.h"
#include "inventory/vehiclefiles.h"
#include "platform/db/database.h"
#include "platform/forms.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <initializer_list>

namespace invtest {

// Runs `step` once the named screen is shown modal (its event loop runs).
inline void WhenShown(const QString& form, std::function<void()> step)
{
    QTimer::singleShot(0, [form, step] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->objectName() == form && w->isVisible())
            step();
        else
            WhenShown(form, step);
    });
}

// Unloads the named screens that are loaded and lets them go.
inline void UnloadForms(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        for (QWidget* w : lm::LoadedForms())
            if (w->objectName() == QLatin1String(name))
                lm::Unload(w);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class InventoryEnv : public lmtest::ProgramEnv {
protected:
    static constexpr int kOther = 7;

    void SetUp() override
    {
        ProgramEnv::SetUp();
        ASSERT_NO_FATAL_FAILURE(useDataFolder(folder));
        main = lm::Database::open(folder.mainDb());
        sys = lm::Database::open(folder.sysDb());
        features = lm::Database::open(folder.featuresDb());
    }
    void TearDown() override
    {
        // A test that went through the shared form leaves it loaded.
        if (lm::IsLoaded<frmInfo>()) {
            lm::Unload<frmInfo>();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        main.reset();
        sys.reset();
        features.reset();
        ProgramEnv::TearDown();
    }

    inventory::VehicleFiles files(int company = 0) { return {main, sys, QVariant(company)}; }

    void addVehicle(int company, const QString& stock, int status = inventory::InStock,
                    const QVariantMap& more = {})
    {
        QStringList names{"[Co_Link]", "[StkNum]", "[InventType]"};
        QVariantList values{company, stock, status};
        for (auto it = more.begin(); it != more.end(); ++it) {
            names << QLatin1Char('[') + it.key() + QLatin1Char(']');
            values << it.value();
        }
        main->execute(QStringLiteral("Insert Into [Inventory] (%1) Values (%2)")
                          .arg(names.join(", "), QStringList(names.size(), "?").join(", ")),
                      values);
    }
    int addDeal(int company, const QVariantMap& fields)
    {
        QStringList names{"[Co_Link]"};
        QVariantList values{company};
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            names << QLatin1Char('[') + it.key() + QLatin1Char(']');
            values << it.value();
        }
        main->execute(QStringLiteral("Insert Into [DealInfo] (%1) Values (%2)")
                          .arg(names.join(", "), QStringList(names.size(), "?").join(", ")),
                      values);
        return int(main->lastInsertId());
    }
    void addExpense(int company, const QString& stock, const QVariant& amount)
    {
        main->execute("Insert Into [VehicleHistory] ([Co_Link], [StkNum], [Amount]) Values (?, ?, ?)",
                      {company, stock, amount});
    }
    QVariant vehicleField(int company, const QString& stock, const QString& field)
    {
        return main->scalar(QStringLiteral("Select [%1] From [Inventory] Where [Co_Link] = ? And [StkNum] = ?").arg(field),
                            {company, stock});
    }
    // The amounts of a vehicle's expense entries as stored, in the order made.
    QList<double> expenseAmounts(const QString& stock, int company = 0)
    {
        QList<double> out;
        for (const auto& row : main->query("Select [Amount] From [VehicleHistory] Where [Co_Link] = ? And [StkNum] = ? "
                                           "Order By rowid",
                                           {company, stock})
                                   .rows)
            out << row.value(0).toDouble();
        return out;
    }
    int countMain(const QString& sql, const QVariantList& params = {}) { return main->scalar(sql, params).toInt(); }
    int countSys(const QString& sql, const QVariantList& params = {}) { return sys->scalar(sql, params).toInt(); }

    lmtest::DataFolder folder{true};
    lm::DatabasePtr main, sys, features;
};

} // namespace invtest
