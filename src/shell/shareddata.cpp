#include "shell/shareddata.h"

#include "core/info.h"
#include "core/lmbas.h"
#include "core/schema_db.h"
#include "platform/basic.h"
#include "platform/errorkit.h"
#include "platform/settings.h"
#include "shell/mainmenu.h"

#include <QComboBox>
#include <QHash>
#include <QListWidget>

using namespace lmbas;

namespace shell {

namespace {

bool g_loaded = false;
ActiveCompany g_company;

QHash<QString, Task>& tasks()
{
    static QHash<QString, Task> t;
    return t;
}

QString mainDb()
{
    return MainDBPath.isEmpty() ? GetFilePath(QStringLiteral("\\lotmark.mdb")) : MainDBPath;
}

QString sysDb()
{
    return SysDBPath.isEmpty() ? GetFilePath(QStringLiteral("\\lotmark1.mdb")) : SysDBPath;
}

int general(const char* field)
{
    lm::schema::SchemaDb db(sysDb(), false);
    if (!db.isOpen())
        lm::Raise(3044, db.lastError(), QStringLiteral("Database"));
    const auto rows = db.rows(QStringLiteral("SELECT [%1] FROM [General] LIMIT 1").arg(QLatin1String(field)));
    if (rows.isEmpty())
        lm::Raise(3021, QStringLiteral("No current record."), QStringLiteral("Database"));
    return rows.first().value(0).toInt();
}

void addToGeneral(const char* field, int delta)
{
    lm::schema::SchemaDb db(sysDb(), false);
    if (!db.isOpen())
        lm::Raise(3044, db.lastError(), QStringLiteral("Database"));
    if (!db.exec(QStringLiteral("UPDATE [General] SET [%1] = COALESCE([%1], 0) + ?").arg(QLatin1String(field)),
                 {delta}))
        lm::Raise(3027, db.lastError(), QStringLiteral("Database"));
}

} // namespace

void LoadShared()
{
    g_loaded = true;
    frmInfo::RegisterTasks(RegisterTask);
    SetDealer();
}

bool SharedLoaded()
{
    return g_loaded;
}

void UnloadShared()
{
    g_loaded = false;
    lm::Unload<frmInfo>();
}

void SetDealer()
{
    lm::Skip([] {
        const QString wanted =
            lm::GetSetting(AppName, QStringLiteral("SysData"), QStringLiteral("Active Company"), QStringLiteral("0"));
        lm::schema::SchemaDb db(mainDb(), false);
        if (!db.isOpen())
            return;
        auto rows = db.rows(QStringLiteral("SELECT [Co_ID], [Name], [State], [Phone] FROM [Company] WHERE [Co_ID] = ?"),
                            {QVariant(lm::CLng(lm::Val(wanted)))});
        if (rows.isEmpty())
            rows = db.rows(QStringLiteral("SELECT [Co_ID], [Name], [State], [Phone] FROM [Company] ORDER BY [Co_ID] LIMIT 1"));
        g_company = {};
        if (rows.isEmpty())
            return;
        const QVariantList& r = rows.first();
        g_company = {r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString()};
    });
    lm::Skip([] { frmMain::Update_ActiveDlr(); });
}

const ActiveCompany& Company()
{
    return g_company;
}

int GeneralTasks() { return general("Tasks"); }
int GeneralProgRuns() { return general("ProgRuns"); }
int GeneralCompactRuns() { return general("CompactRuns"); }
int GeneralPlaceScreen() { return general("PlaceScreen"); }

void SetGeneralPlaceScreen(int value)
{
    lm::schema::SchemaDb db(sysDb(), false);
    if (!db.exec(QStringLiteral("UPDATE [General] SET [PlaceScreen] = ?"), {value}))
        lm::Raise(3027, db.lastError(), QStringLiteral("Database"));
}

void Task_Add() { addToGeneral("Tasks", 1); }
void UpdateRuns() { addToGeneral("ProgRuns", 1); }
void CompactRuns() { addToGeneral("CompactRuns", 1); }

void Get_Companies(const QString& excludedId, QComboBox* combo, QListWidget* list)
{
    lm::ProcScope scope("INFO.FRM", "Get_Companies");
    combo->clear();
    list->clear();
    lm::schema::SchemaDb db(mainDb(), false);
    if (!db.isOpen())
        lm::Raise(3044, db.lastError(), QStringLiteral("Database"));
    const auto rows = db.rows(QStringLiteral("SELECT [Co_ID], [Name] FROM [Company] ORDER BY [Name] ASC"));
    for (const QVariantList& r : rows) {
        if (r.value(0).toString() == excludedId)
            continue;
        combo->addItem(r.value(1).toString());
        list->addItem(r.value(0).toString());
    }
}

void Get_Employees(QComboBox* combo)
{
    const QString kept = combo->currentText();
    combo->clear();
    combo->setEditText(kept);
    combo->addItem(QStringLiteral("OWNER"));
    combo->setEditText(kept);
    lm::Skip([combo] {
        lm::schema::SchemaDb db(mainDb(), false);
        if (!db.isOpen())
            return;
        const auto rows = db.rows(
            QStringLiteral("SELECT [FName], [LName], [TermDate] FROM [Employees] WHERE [Co_Link] = ? ORDER BY [FName] ASC"),
            {QVariant(lm::CLng(lm::Val(g_company.id)))});
        for (const QVariantList& r : rows) {
            if (!r.value(2).isNull() && !r.value(2).toString().trimmed().isEmpty())
                continue; // has left
            QString name;
            if (!r.value(0).isNull())
                name = r.value(0).toString().trimmed();
            if (!r.value(1).isNull())
                name += QLatin1Char(' ') + r.value(1).toString().trimmed();
            name = name.trimmed();
            if (!name.isEmpty())
                combo->addItem(name);
        }
    });
    combo->setEditText(kept);
}

void RegisterTask(const QString& name, Task task)
{
    tasks().insert(name, std::move(task));
}

void RunTask(const QString& name)
{
    const Task task = tasks().value(name);
    if (task)
        task();
}

} // namespace shell
