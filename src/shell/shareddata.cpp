/*
 * Gives the shell frmInfo's active company and General counters as plain values. LoadShared
 * creates the form and then refreshes a main menu already loaded. The counter getters read
 * frmInfo's boxes as integers through Val and CInt, creating the form when needed. The setter
 * writes its box and saves the row through Data2.
 */
#include "shell/shareddata.h"
#include "core/activecompany.h"

#include "core/info.h"
#include "core/lmbas.h"
#include "platform/basic.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "platform/errorkit.h"
#include "shell/mainmenu.h"

#include <QLineEdit>

using namespace lmbas;

namespace shell {

namespace {

int boxValue(QLineEdit* box)
{
    return lm::CInt(lm::Val(box->text()));
}

} // namespace

void LoadShared()
{
    lm::Form<frmInfo>(); // its Load positions on the active company
    // The menu heard of the company while the form was still being loaded.
    if (lm::IsLoaded<frmMain>())
        frmMain::Update_ActiveDlr();
}

void OpenSharedFirst()
{
    if (!lm::IsLoaded<frmInfo>())
        LoadShared();
}

ActiveCompany Company()
{
    if (!core::SharedForm())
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
    // The box is set first, so the saved row carries the new value.
    info->Data2->UpdateRecord();
}

} // namespace shell
