// The screens that exist, and core's hooks.
//
// To add a screen the main menu or the frame opens, add one line to kScreens
// with its form name and its opener, e.g.
//     {"frmSysData", [] { lm::ShowModal<frmSysData>(); }},
// and include its header above. Its button, pop-up or frame step enables
// itself from this table; nothing else needs to change. Screens opened from
// other screens need no entry: those call each other directly.
#include "shell/screens.h"

#include "accounts/bhph.h"
#include "accounts/bureau.h"
#include "accounts/pdf.h"
#include "core/hooks.h"
#include "core/info.h"
#include "core/owneraccess.h"
#include "core/lmbas_helpers.h"
#include "deals/lahrates.h"
#include "deals/delv.h"
#include "deals/quote.h"
#include "deals/search.h"
#include "deals/wholesale.h"
#include "inventory/invent.h"
#include "inventory/wsticker.h"
#include "shell/backup.h"
#include "shell/cdemo.h"
#include "shell/install.h"
#include "shell/remove.h"
#include "shell/repairscreen.h"
#include "shell/tech.h"
#include "platform/forms.h"
#include "platform/hourglass.h"
#include "records/billing.h"
#include "records/fropts.h"
#include "records/prosp.h"
#include "records/reminder.h"
#include "records/reports.h"
#include "records/sysdata.h"
#include "inventory/webmain.h"
#include "shell/about.h"
#include "shell/email.h"
#include "shell/launch.h"
#include "shell/mainmenu.h"
#include "shell/mdilm.h"
#include "shell/messenger.h"
#include "shell/net.h"
#include "shell/prefs.h"
#include "shell/shareddata.h"
#include "shell/setup.h"
#include "shell/startcheck.h"
#include "shell/svrconfig.h"
#include "shell/svrdde.h"
#include "shell/svrmsg.h"
#include "shell/tipofday.h"
#include "shell/updates.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPointer>

namespace shell {

namespace {

// Form names as the main menu's button table and the frame's steps use them.
const std::vector<Screen> kScreens = {
    // The payment calculator is modeless: the menu stays while it is open.
    // A showing that ended its opening (damage met) has unloaded it: nothing
    // loads it again.
    {"frmQuote", [] {
         QPointer<frmQuote> quote = lm::Form<frmQuote>();
         quote->show();
         if (!quote || !lm::IsLoaded(quote.data()))
             return;
         quote->raise();
         quote->activateWindow();
     }},
    {"frmLAHRates", [] { lm::ShowModal<frmLAHRates>(); }},
    {"frmSysData", [] { lm::ShowModal<frmSysData>(); }},
    {"frmInvent", [] { lm::ShowModal<frmInvent>(); }},
    {"frmWSticker", [] { lm::ShowModal<frmWSticker>(); }},
    {"frmReports", [] { lm::ShowModal<frmReports>(); }},
    {"frmFROpts", [] { lm::ShowModal<frmFROpts>(); }},
    {"frmBilling", [] { lm::ShowModal<frmBilling>(); }},
    {"frmSearch", [] { lm::ShowModal<frmSearch>(); }},
    {"frmBHPH", [] { lm::ShowModal<frmBHPH>(); }},
    {"frmDelv", [] { lm::ShowModal<frmDelv>(); }},
    {"frmWholesale", [] { lm::ShowModal<frmWholesale>(); }},
    {"frmProspect", [] { lm::ShowModal<frmProspect>(); }},
    {"frmReminder", [] { lm::ShowModal<frmReminder>(); }},
    // Credit reports wait for a printed dealer agreement; until then the agreement dialog shows.
    {"frmBureau", [] {
         if (!accounts::AgreementPrinted()) {
             lm::ShowModal<frmPDF>();
             return;
         }
         {
             const lm::Hourglass busy;
             lm::Form<frmBureau>()->Set_Applicant(QStringLiteral("0"));
         }
         lmbas::Go_MainToBureau();
     }},
    {"frmWebMain", [] { lm::ShowModal<frmWebMain>(); }},
    // The main menu's pop-ups open over it; their items enable from this table too.
    {"mnuHelp", [] { lm::Form<frmMain>()->PopUpMenu(QStringLiteral("mnuHelp")); }},
    {"mnuUtil", [] { lm::Form<frmMain>()->PopUpMenu(QStringLiteral("mnuUtil")); }},
    {"mnuSupport", [] { lm::Form<frmMain>()->PopUpMenu(QStringLiteral("mnuSupport")); }},
    {"frmNet", [] { lm::ShowModal<frmNet>(); }},
    {"frmPref", [] { lm::ShowModal<frmPref>(); }},
    {"frmAbout", [] { lm::ShowModal<frmAbout>(); }},
    {"frmTip", [] { lm::ShowModal<frmTip>(); }},
    {"frmBackup", [] { lm::ShowModal<frmBackup>(); }},
    {"frmRepair", [] { lm::ShowModal<frmRepair>(); }},
    {"frmRemove", [] { lm::ShowModal<frmRemove>(); }},
    {"frmInstall", [] { lm::ShowModal<frmInstall>(); }},
    // ReturnCode (set by the menu item) chooses the disk set or the demo.
    {"frmCD", [] { lm::ShowModal<frmCD>(); }},
    // The toolbox shows the upgrade-task counter it may lower.
    {"frmTech", [] {
         if (!lmbas::Chk_OwnerAccess())
             return;
         const int tasks = GeneralTasks();
         lm::Form<frmTech>()->panTask->setText(QString::number(tasks));
         lm::ShowModal<frmTech>();
     }},
    {"frmMessenger", [] { lm::ShowModal<frmMessenger>(); }},
    {"frmEmail", [] { lm::ShowModal<frmEmail>(); }},
    {"frmSvrMsg", [] { lm::ShowModal<frmSvrMsg>(); }},
    {"frmSetup", [] { lm::ShowModal<frmSetup>(); }},
    {"frmUpdates", [] { lm::ShowModal<frmUpdates>(); }},
    // The Support menu's update check: asks the maker's service, then shows the notice for a newer version.
    {"CheckUpdates", [] { frmUpdates::CheckForUpdates(); }},
};

// Test stand-ins over the table; an empty opener hides an entry.
QHash<QString, Opener>& standIns()
{
    static QHash<QString, Opener> s;
    return s;
}

const Opener* find(const QString& form)
{
    const auto standIn = standIns().constFind(form);
    if (standIn != standIns().constEnd())
        return *standIn ? &*standIn : nullptr;
    for (const Screen& s : kScreens) {
        if (form == QLatin1String(s.form))
            return &s.open;
    }
    return nullptr;
}

} // namespace

const std::vector<Screen>& Screens()
{
    return kScreens;
}

bool HasScreen(const QString& form)
{
    return find(form) != nullptr;
}

bool OpenScreen(const QString& form)
{
    const Opener* open = find(form);
    if (!open)
        return false;
    const Opener run = *open; // the opener may end the stand-in's scope
    run();
    return true;
}

ScopedScreen::ScopedScreen(const QString& form, Opener open) : form_(form)
{
    standIns().insert(form, std::move(open));
}

ScopedScreen::~ScopedScreen()
{
    standIns().remove(form_);
}

void InstallHooks()
{
    core::Hooks& h = core::hooks();
    h = {};
    h.ShowNetworkSetup = [] { lm::ShowModal<frmNet>(); };
    // Through the table, so the offer after a damaged-database error opens
    // whatever stands on the repair screen's line.
    h.ShowRepairScreen = [] { OpenScreen(QStringLiteral("frmRepair")); };
    h.EndWhenStillDamaged = [] { EndWhenStillDamaged(true); };
    h.ShowLaunch = [] { lm::Form<frmLaunch>()->show(); };
    h.ShowSvrConfig = [] { lm::ShowModal<frmSvrConfig>(); };
    h.ShowSvrDDE = [] { lm::ShowModal<frmSvrDDE>(); };
    h.Update_ActiveDlr = [] { frmMain::Update_ActiveDlr(); };
    h.UnloadMainMenu = [] { lm::Unload<frmMain>(); };
    h.MenuBack = [] {
        if (!lm::IsLoaded<mdiLM>())
            return;
        if (!QApplication::activeModalWidget())
            lm::Form<mdiLM>()->MenuClosed();
        lm::Form<mdiLM>()->KeysBack();
    };
    h.UnloadSharedForm = [] {
        const bool loaded = lm::IsLoaded<frmInfo>();
        lm::Unload<frmInfo>();
        return loaded;
    };
    // As at start: the menu loaded meanwhile hears of the company too.
    h.LoadSharedForm = [] { LoadShared(); };
}

} // namespace shell
