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
        frmInfo* info = lm::Form<frmInfo>();
        info->SetDealer();
        g_company = {info->txtDlrNum->text(), info->txtDlrName->text(), info->txtDlrState->text(),
                     info->txtDlrPhone->text()};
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

void Task_Add() { lm::Form<frmInfo>()->Task_Add(); }
void UpdateRuns() { lm::Form<frmInfo>()->UpdateRuns(); }
void CompactRuns() { lm::Form<frmInfo>()->CompactRuns(); }

void Get_Companies(const QString& excludedId, QComboBox* combo, QListWidget* list)
{
    lm::Form<frmInfo>()->Get_Companies(excludedId, combo, list);
}

void Get_Employees(QComboBox* combo)
{
    lm::Form<frmInfo>()->Get_Employees(combo);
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
