#include "shell/shareddata.h"

#include "core/info.h"
#include "core/lmbas.h"
#include "platform/basic.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "platform/errorkit.h"
#include "shell/mainmenu.h"

#include <QHash>
#include <QLineEdit>

using namespace lmbas;

namespace shell {

namespace {

QHash<QString, Task>& tasks()
{
    static QHash<QString, Task> t;
    return t;
}

int boxValue(QLineEdit* box)
{
    return lm::CInt(lm::Val(box->text()));
}

} // namespace

void LoadShared()
{
    frmInfo::RegisterTasks(RegisterTask);
    lm::Form<frmInfo>(); // its Load positions on the active company
    // The menu heard of the company while the form was still being loaded.
    if (lm::IsLoaded<frmMain>())
        frmMain::Update_ActiveDlr();
}

bool SharedLoaded()
{
    return lm::IsLoaded<frmInfo>();
}

void UnloadShared()
{
    lm::Unload<frmInfo>();
}

void SetDealer()
{
    lm::Form<frmInfo>()->SetDealer();
}

ActiveCompany Company()
{
    if (!lm::IsLoaded<frmInfo>())
        return {};
    frmInfo* info = lm::Form<frmInfo>();
    return {info->txtDlrNum->text(), info->txtDlrName->text(), info->txtDlrState->text(), info->txtDlrPhone->text()};
}

int GeneralTasks() { return boxValue(lm::Form<frmInfo>()->txtTask); }
int GeneralProgRuns() { return boxValue(lm::Form<frmInfo>()->txtPRuns); }
int GeneralCompactRuns() { return boxValue(lm::Form<frmInfo>()->txtCompact); }
int GeneralPlaceScreen() { return boxValue(lm::Form<frmInfo>()->txtDepth); }

void SetGeneralPlaceScreen(int value)
{
    frmInfo* info = lm::Form<frmInfo>();
    info->txtDepth->setText(QString::number(value));
    info->Data2->UpdateRecord();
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
    if (task)
        tasks().insert(name, std::move(task));
    else
        tasks().remove(name);
}

void RunTask(const QString& name)
{
    const Task task = tasks().value(name);
    if (task)
        task();
}

} // namespace shell
