#pragma once
// The shared form's deal routines on a data folder holding the sample company
// and two companies of their own, 3 (active) and 4, so every test can show
// that another company's rows stay as they were.
#include "core/info.h"
#include "core/lmbas.h"
#include "datafolder.h"
#include "platform/db/database.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/settings.h"
#include "program_env.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMap>
#include <gtest/gtest.h>

namespace dealtest {

class DealFilesEnv : public lmtest::ProgramEnv {
protected:
    void SetUp() override
    {
        ProgramEnv::SetUp();
        ASSERT_NO_FATAL_FAILURE(useDataFolder(folder));
        main = lm::Database::open(folder.mainDb());
        sys = lm::Database::open(folder.sysDb());
        main->execute("Insert Into [Company] ([Co_ID], [Name], [State], [AdminFees], [Exp2]) "
                      "Values (3, 'THREE', 'TX', 150, 75.5), (4, 'FOUR', 'OH', 0, 0)");
        lm::SaveSetting(lmbas::AppName, "SysData", "Active Company", "3");
        // A failed step is recorded and left, as the program's kit would leave it.
        lm::setErrorPolicy([this](const lm::RuntimeError& e) {
            errors << e.description();
            return lm::ErrorAnswer::Leave;
        });
    }
    void TearDown() override
    {
        unloadScreens();
        main.reset();
        sys.reset();
        ProgramEnv::TearDown();
    }

    frmInfo* info() { return lm::Form<frmInfo>(); }

    // Every table of both files with its rows, in rowid order: what a test
    // compares to show that nothing else changed.
    QMap<QString, QString> everything()
    {
        QMap<QString, QString> all;
        for (const auto& [prefix, db] : {std::pair{QStringLiteral("main."), main}, std::pair{QStringLiteral("sys."), sys}}) {
            for (const QString& table : db->tableNames()) {
                const lm::QueryResult r
                    = db->query(QStringLiteral("Select * From %1 Order By rowid").arg(lm::Database::quoteName(table)));
                QString text;
                for (const QVariantList& row : r.rows) {
                    for (const QVariant& v : row)
                        text += v.toString() + u'|';
                    text += u'\n';
                }
                all.insert(prefix + table, text);
            }
        }
        return all;
    }

    // Names the tables that differ from `before`.
    ::testing::AssertionResult unchangedSince(const QMap<QString, QString>& before)
    {
        const auto now = everything();
        QStringList changed;
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (now.value(it.key()) != it.value())
                changed << it.key();
        if (changed.isEmpty() && now.size() == before.size())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "changed: " << changed.join(", ").toStdString();
    }

    lmtest::DataFolder folder{true};
    lm::DatabasePtr main, sys;
    QStringList errors;
};

} // namespace dealtest
