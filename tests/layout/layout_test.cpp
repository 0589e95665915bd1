// Every screen as a person sees it: each screen the main menu opens, and the
// windows reached from them, is opened on the sample company, at its own
// size and on a 1024x768 screen, on every tab page, and checked for cut
// text, crushed grids, controls over each other or outside their window and
// where the focus lands. What a screen shows on purpose is in kExceptions,
// with its reason; anything else found fails.
#include "core/info.h"
#include "core/lmbas.h"
#include "datafolder.h"
#include "layoutcheck.h"
#include "platform/clock.h"
#include "platform/datetyping.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/database.h"
#include "platform/forms.h"
#include "platform/helpwindow.h"
#include "platform/launcher.h"
#include "platform/settings.h"
#include "program_env.h"
#include "screenshot.h"
#include "accounts/bhph_edit1.h"
#include "accounts/bureau.h"
#include "accounts/credit.h"
#include "deals/dealedit.h"
#include "inventory/invedit.h"
#include "inventory/inveditor.h"
#include "records/e_co.h"
#include "records/e_cust.h"
#include "records/e_emp.h"
#include "records/e_inv.h"
#include "records/e_vnd.h"
#include "shell/login.h"
#include "shell/mainmenu.h"
#include "shell/mdilm.h"
#include "shell/screens.h"
#include "shell/shareddata.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QSignalBlocker>
#include <QLineEdit>
#include <QTest>
#include <QAbstractButton>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The windows a screen opens, reached as a person reaches them: by the
// captions of its buttons, pressed in turn once the screen has been checked.
const QHash<QString, QStringList> kReached = {
    {QStringLiteral("frmInvent"), {QStringLiteral("Edit"), QStringLiteral("Transfers"), QStringLiteral("Edit Payment Criteria")}},
    {QStringLiteral("frmSearch"), {QStringLiteral("Edit")}},
    {QStringLiteral("frmBHPH"), {QStringLiteral("Account Details")}},
    {QStringLiteral("frmBilling"), {QStringLiteral("Align Wizard")}},
    {QStringLiteral("frmSysData"), {QStringLiteral("Edit")}},
    {QStringLiteral("frmQuote"), {QStringLiteral("Roll")}},
    {QStringLiteral("frmWholesale"), {QStringLiteral("Add Customer")}},
};

// The gallery's pictures of the windows that no screen's own test paints
// (scripts/screenshots.sh runs this check with the pictures on).
const QHash<QString, QString> kPictures = {
    {QStringLiteral("frmMain"), QStringLiteral("main-menu")},
    {QStringLiteral("frmLogin"), QStringLiteral("login")},
    {QStringLiteral("frmAlign"), QStringLiteral("alignment-wizard")},
    {QStringLiteral("frmNet"), QStringLiteral("networking")},
    {QStringLiteral("frmAbout"), QStringLiteral("about")},
    {QStringLiteral("frmTip"), QStringLiteral("tip-of-the-day")},
    {QStringLiteral("frmRepair"), QStringLiteral("repair")},
    {QStringLiteral("frmRemove"), QStringLiteral("remove")},
    {QStringLiteral("frmInstall"), QStringLiteral("install-forms")},
    {QStringLiteral("frmCD"), QStringLiteral("disk-sets")},
    {QStringLiteral("frmEmail"), QStringLiteral("email")},
    {QStringLiteral("frmSvrMsg"), QStringLiteral("server-message")},
    {QStringLiteral("frmSetup"), QStringLiteral("setup")},
    {QStringLiteral("frmUpdates"), QStringLiteral("updates")},
    {QStringLiteral("frmPmt"), QStringLiteral("payment-criteria")},
    {QStringLiteral("frmPDF"), QStringLiteral("dealer-agreement")},
};

// Where a screen puts the focus on opening, when not on its first box to type in.
const QHash<QString, QString> kFirstFocus = {
    {QStringLiteral("frmLogin"), QStringLiteral("txtPassword")}, // the login asks the password of the last user
    {QStringLiteral("frmReports"), QStringLiteral("SSDBGrid1")}, // a report is chosen before its margins
    {QStringLiteral("frmBureau"), QStringLiteral("txtFirst(0)")},    // an individual request starts at the first name
    {QStringLiteral("frmBHPH_Edit"), QStringLiteral("txtMemo")},     // the General tab opens on the notes
};

// What a screen shows on purpose: a finding containing `finding` is no fault.
struct Exception {
    const char* finding;
    const char* reason;
};
const Exception kExceptions[] = {
    // The main menu's pop-up items are menus, not windows.
    {"mnuHelp: no window came up", "a pop-up menu"},
    {"mnuUtil: no window came up", "a pop-up menu"},
    {"mnuSupport: no window came up", "a pop-up menu"},
    // These open only on a set-up this check does not make (install media, a server).
    {"frmRemove: no window came up", "needs the forms set on install media"},
    {"frmInstall: no window came up", "needs the forms set on install media"},
    {"frmCD: no window came up", "needs the disk sets or the demo"},
    {"frmMessenger: ", "needs the messenger server"},
};

bool excepted(const QString& finding)
{
    for (const Exception& e : kExceptions) {
        if (*e.finding && finding.contains(QLatin1String(e.finding)))
            return true;
    }
    return false;
}

// Where this machine keeps the test's data folder is no part of a screen, yet
// a box or label that shows the folder would be judged on its length. They
// show instead the folder a new installation makes for a user named
// "dealer", of the same length wherever the test runs.
const QString kStandInDataPath = QStringLiteral("/home/dealer/.local/share/Lotmark/data");
QString gDataPath; // the data folder of the test running

template <class W>
void standIn(QWidget* window)
{
    for (W* w : window->findChildren<W*>()) {
        if (w->text().contains(gDataPath)) {
            const QSignalBlocker quiet(w); // a box that follows its text must not move the data folder
            w->setText(QString(w->text()).replace(gDataPath, kStandInDataPath));
        }
    }
}

void settle()
{
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
}

// The window at its own size and, when larger, as a 1024x768 screen holds it, on each page.
QStringList CheckWindow(QWidget* window, const QString& screen)
{
    settle();
    if (!gDataPath.isEmpty()) {
        standIn<QLineEdit>(window);
        standIn<QLabel>(window);
    }
    QString name = window->objectName().isEmpty() ? screen : window->objectName();
    if (name != screen)
        name = screen + QLatin1Char('>') + name;
    QStringList findings = lm::test::FocusFindings(window, name, kFirstFocus.value(name));
    const auto pages = [&](const QString& size) {
        lm::test::ForEachPage(window, [&](const QString& page) {
            findings += lm::test::LayoutFindings(window, name + QLatin1Char(' ') + size
                                                             + (page.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(page)));
        });
    };
    pages(QStringLiteral("default"));
    if (kPictures.contains(window->objectName()))
        lm::test::SaveScreenshot(window, kPictures.value(window->objectName()));
    const QSize screenSize = lm::test::kSmallestScreen;
    if (window->width() > screenSize.width() || window->height() > screenSize.height()) {
        window->resize(window->size().boundedTo(screenSize));
        settle();
        pages(QStringLiteral("1024x768"));
    }
    return findings;
}

// Every named object of a window as the path of its named parents ("frmX/tabGeneral/txtVin");
// objects Qt names for itself ("qt_...") are left out of the paths.
QStringList NamePaths(QWidget* window)
{
    QStringList paths;
    const auto name = [](const QObject* o) {
        const QString n = o->objectName();
        return n.startsWith(QLatin1String("qt_")) ? QString() : n;
    };
    for (const QObject* o : window->findChildren<QObject*>()) {
        if (name(o).isEmpty())
            continue;
        QStringList path{name(o)};
        for (const QObject* p = o->parent(); p && p != window; p = p->parent()) {
            if (!name(p).isEmpty())
                path.prepend(name(p));
        }
        path.prepend(window->objectName());
        paths << path.join(QLatin1Char('/'));
    }
    return paths;
}

// The lines of two sorted lists that are not in both: "-" only in `was`, "+" only in `now`.
QStringList Difference(const QStringList& was, const QStringList& now)
{
    QStringList out;
    qsizetype i = 0, j = 0;
    while (i < was.size() || j < now.size()) {
        if (j == now.size() || (i < was.size() && was[i] < now[j]))
            out << QStringLiteral("- ") + was[i++];
        else if (i == was.size() || now[j] < was[i])
            out << QStringLiteral("+ ") + now[j++];
        else
            ++i, ++j;
    }
    return out;
}

class LayoutCheck : public lmtest::ProgramEnv {
protected:
    void SetUp() override
    {
        ProgramEnv::SetUp();
        // What a screen says on the way (no server here, nothing to print) is
        // the screens' own tests' business; this check looks at the windows.
        prompts.setFailureHook([](const QString&) {});
        ASSERT_TRUE(data.ok()) << data.error().toStdString();
        lm::setLauncher(&launches);
        lm::setHelpViewer(&help);
        clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0))); // the sample company's days
        ASSERT_NO_FATAL_FAILURE(useDataFolder(data));
        gDataPath = lmbas::DataPath;
        lm::SaveSetting(lmbas::AppName, QStringLiteral("Network"), QStringLiteral("Path"), data.path());
        shell::InstallHooks();
    }
    void TearDown() override
    {
        gDataPath.clear();
        unloadAll();
        lm::Unload<frmInfo>();
        lm::setHelpViewer(nullptr);
        lm::setLauncher(nullptr);
        ProgramEnv::TearDown();
    }

    // Closes every screen (the frame's end of the program stays off meanwhile).
    static void unloadAll()
    {
        mdiLM::SetEndsProgram(false);
        lm::UnloadAll();
        mdiLM::SetEndsProgram(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // What is made of each window that comes up: its layout findings unless a test looks for something else.
    using Look = std::function<QStringList(QWidget* window, const QString& screen)>;

    // Opens a screen as the program does and checks each window that comes up:
    // modal ones while they wait (then closes them), modeless ones after.
    QStringList open(const QString& screen, const std::function<void()>& opener, const Look& look = CheckWindow)
    {
        QStringList findings;
        QSet<QWidget*> before;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible())
                before.insert(w);
        }
        QSet<QWidget*> checked;
        // One watcher a level: a timer is not run again while its own handler waits
        // in the modal window that a pressed button opened.
        std::function<std::unique_ptr<QTimer>()> watch = [&]() {
            auto timer = std::make_unique<QTimer>();
            timer->setInterval(0);
            QObject::connect(timer.get(), &QTimer::timeout, [&] {
                if (QWidget* popup = QApplication::activePopupWidget()) {
                    popup->close();
                    return;
                }
                QWidget* w = QApplication::activeModalWidget();
                if (!w || checked.contains(w))
                    return;
                checked.insert(w);
                findings += look(w, screen);
                visit(w, watch);
                w->hide();
            });
            timer->start();
            return timer;
        };
        {
            const auto top = watch();
            try {
                opener();
            } catch (...) {
                findings << screen + QStringLiteral(": opening it ended in an exception");
            }
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && !before.contains(w) && !checked.contains(w) && !qobject_cast<QMenu*>(w)) {
                checked.insert(w);
                findings += look(w, screen);
                visit(w, watch);
            }
        }
        if (checked.isEmpty())
            findings << screen + QStringLiteral(": no window came up");
        return findings;
    }

    // Presses the buttons of kReached on a checked window.
    static void visit(QWidget* window, const std::function<std::unique_ptr<QTimer>()>& watch)
    {
        for (const QString& caption : kReached.value(window->objectName())) {
            QPointer<QWidget> guard(window);
            for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
                if (QString(b->text()).remove(QLatin1Char('&')) == caption && b->isVisibleTo(window) && b->isEnabled()) {
                    const auto nested = watch();
                    b->click();
                    break;
                }
            }
            if (!guard || !guard->isVisible())
                return;
        }
    }

    void expectClean(const QStringList& findings)
    {
        QStringList faults;
        for (const QString& f : findings) {
            if (!excepted(f))
                faults << f;
        }
        EXPECT_TRUE(faults.isEmpty()) << faults.size() << " layout faults:\n" << faults.join(QLatin1Char('\n')).toStdString();
    }

    // Every screen of the main menu (but one that needs a server answering)
    // and every editor, each opened on its own and looked at by `look`.
    QStringList everyWindow(const Look& look)
    {
        QStringList findings;
        for (const shell::Screen& s : shell::Screens()) {
            if (QString::fromLatin1(s.form) != QLatin1String("frmPref")) {
                findings += open(QString::fromLatin1(s.form), s.open, look);
                unloadAll();
            }
        }
        for (const auto& [name, opener] : editors()) {
            findings += open(QString::fromLatin1(name), opener, look);
            unloadAll();
        }
        return findings;
    }

    // The windows that open outside the main menu's table: the menu itself, the
    // login, and the editors other screens open through their routines.
    std::vector<std::pair<const char*, std::function<void()>>> editors()
    {
        return {
            {"frmMain", [] {
                 lm::Form<frmInfo>(); // the shared form names the active company, as after a log-in
                 auto* menu = lm::Form<frmMain>();
                 menu->EnableButtons();
                 menu->show();
             }},
            {"frmLogin", [] { lm::ShowModal<frmLogin>(); }},
            {"frmDeals", [this] {
                 // a lease with a warranty whose boxes are filled as far as they take
                 lm::Database::open(data.mainDb())->execute(QStringLiteral(
                     "Update [DealInfo] Set [Warranty_ID] = 6, [WarrantyCode] = 'PPT-6075-X', "
                     "[WarrantyPlan] = 'PLATINUM POWERTRAIN 60/75', [WarrantyMiles] = 100000, [WarrantyTerm] = 120, "
                     "[WarrantyCost] = 1895.50, [WarrantyDed] = 250, [LastLook] = '2033-12-08' Where [Deal_Number] = 9"));
                 lm::Form<frmDeals>()->Set_CurrentDeal(QStringLiteral("9")); // a lease
                 lm::ShowModal<frmDeals>();
             }},
            {"frmInvEdit", [] {
                 lm::Form<frmInvEdit>()->Set_Car(QStringLiteral("1010"), 0);
                 lm::ShowModal<frmInvEdit>();
             }},
            {"frmE_Cust", [] { records::frmE_Cust::EditRecord(40); }},
            {"frmE_Co", [] { records::frmE_Co::EditRecord(0); }},
            {"frmE_Emp", [] { records::frmE_Emp::AddRecord(); }},
            {"frmE_Inv", [] { records::frmE_Inv::AddRecord(); }},
            {"frmE_Vnd", [] { records::frmE_Vnd::AddRecord(); }},
            {"frmInvEditor", [] {
                 lm::Form<frmInvEditor>()->GetCar(QStringLiteral("1010"));
                 lm::ShowModal<frmInvEditor>();
             }},
            {"frmCredit", [] {
                 lm::Form<frmCredit>()->Set_DBs(QStringLiteral("1"), QStringLiteral("2"));
                 lm::ShowModal<frmCredit>();
             }},
            {"frmBureau", [] {
                 lm::Form<frmBureau>()->Set_Applicant(QStringLiteral("2"));
                 lm::ShowModal<frmBureau>();
             }},
            {"frmBHPH_Edit", [this] {
                 // the sample's deal 6 financed in house
                 lm::Database::open(data.mainDb())->execute(QStringLiteral("Update [DealInfo] Set [Bank_ID] = 20 Where [Deal_Number] = 6"));
                 lm::Form<frmBHPH_Edit>()->Set_CurrentDeal(QStringLiteral("6"));
                 lm::ShowModal<frmBHPH_Edit>();
             }},
        };
    }

    lmtest::DataFolder data{true};
    lm::RecordingLauncher launches;
    lm::RecordingHelpViewer help;
};

TEST_F(LayoutCheck, EveryScreenOfTheMainMenu)
{
    QStringList findings;
    // Screens that cannot open without a server answering on this computer.
    const QStringList needServer = {QStringLiteral("frmPref")};
    for (const shell::Screen& s : shell::Screens()) {
        const QString name = QString::fromLatin1(s.form);
        if (needServer.contains(name))
            continue;
        findings += open(name, s.open);
        unloadAll();
    }
    expectClean(findings);
}

TEST_F(LayoutCheck, TheMenuTheLoginAndTheEditors)
{
    QStringList findings;
    for (const auto& [name, opener] : editors()) {
        findings += open(QString::fromLatin1(name), opener);
        unloadAll();
    }
    expectClean(findings);
}

// Every bound date box of every screen refuses what it cannot store with a
// message that names it by the caption beside it, and the box's range.
TEST_F(LayoutCheck, EveryBoundDateBoxNamesItselfWhenItRefusesADate)
{
    int boxes = 0;
    const Look refusals = [&boxes](QWidget* window, const QString& screen) {
        QStringList findings;
        for (lm::BoundDateEdit* box : window->findChildren<lm::BoundDateEdit*>()) {
            // A box with no row to store into refuses nothing.
            if (box->DataField().isEmpty() || box->isReadOnly() || !box->DataSource()->hasCurrentRow())
                continue;
            ++boxes;
            const QString was = box->text();
            const bool changed = box->DataChanged();
            box->setText(QStringLiteral("13/45/2026"));
            const QString told = box->refusal();
            box->setText(was);
            box->setDataChanged(changed);
            const QString where = screen + u'/' + box->objectName() + QStringLiteral(": ");
            if (box->Caption().isEmpty())
                findings << where + QStringLiteral("no caption to name it by");
            else if (told != box->Caption() + QStringLiteral(" must be a date from ") +
                                  box->firstDate().toString(QStringLiteral("MM/dd/yyyy")) + QStringLiteral(" to ") +
                                  box->lastDate().toString(QStringLiteral("MM/dd/yyyy")) + u'.')
                findings << where + QStringLiteral("told \"") + told + u'"';
        }
        return findings;
    };
    const QStringList findings = everyWindow(refusals);
    EXPECT_GT(boxes, 10);
    expectClean(findings);
}

// Every date box of every screen takes a date typed whole, with or without
// its slashes, however it was entered: a click right of its text or on its
// day, Tab, or Ctrl+A after a click.
TEST_F(LayoutCheck, EveryDateBoxTakesADateTypedWhole)
{
    int boxes = 0;
    const Look typing = [&boxes](QWidget* window, const QString& screen) {
        QStringList findings;
        window->activateWindow();
        settle();
        QSet<QWidget*> tried;
        lm::test::ForEachPage(window, [&](const QString&) {
            QList<QWidget*> dates;
            for (QDateTimeEdit* box : window->findChildren<QDateTimeEdit*>())
                dates << box;
            for (lm::BoundDateEdit* box : window->findChildren<lm::BoundDateEdit*>())
                dates << box;
            for (QWidget* box : dates) {
                auto* edit = qobject_cast<QLineEdit*>(box) ? qobject_cast<QLineEdit*>(box) : box->findChild<QLineEdit*>();
                auto* bound = dynamic_cast<lm::BoundDateEdit*>(box);
                if (tried.contains(box) || !box->isVisible() || !box->isEnabled() || !edit || edit->isReadOnly())
                    continue;
                tried.insert(box);
                ++boxes;
                const QString was = edit->text();
                const bool changed = bound && bound->DataChanged();
                const auto clickAt = [edit](int x) {
                    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
                };
                const auto textUpTo = [edit](int characters) {
                    return edit->fontMetrics().horizontalAdvance(edit->displayText().left(characters)) + 4;
                };
                const struct {
                    const char* how;
                    std::function<void()> enter;
                    const char* typed;
                } ways[] = {
                    {"a click right of its text", [&] { clickAt(textUpTo(10) + 4); }, "01012027"},
                    {"a click on the day", [&] { clickAt(textUpTo(4)); }, "01/01/2027"},
                    {"Tab", [&] { box->setFocus(Qt::TabFocusReason); }, "01/01/2027"},
                    {"Ctrl+A",
                     [&] {
                         clickAt(textUpTo(1));
                         settle(); // the click's own selection made
                         QTest::keyClick(box, Qt::Key_End);
                         // As the window system sends it: the control character, not
                         // the letter a screen's key rules would judge.
                         QTest::sendKeyEvent(QTest::Click, box, Qt::Key_A, QStringLiteral("\x01"),
                                             Qt::ControlModifier);
                     },
                     "01012027"},
                };
                const QString where = screen + u'/' + box->objectName() + QStringLiteral(" after ");
                for (const auto& way : ways) {
                    for (const QString& start : {was, QString()}) {
                        // A box that may be empty is tried empty as well.
                        if (start.isEmpty() && !bound)
                            continue;
                        if (bound)
                            bound->setText(start);
                        box->clearFocus();
                        settle();
                        way.enter();
                        settle();
                        if (!box->hasFocus()) {
                            findings << where + way.how + QStringLiteral(": not entered");
                            continue;
                        }
                        QTest::keyClicks(box, QString::fromLatin1(way.typed));
                        const QDate got = bound ? bound->dateValue().toDate()
                                                : qobject_cast<QDateTimeEdit*>(box)->date();
                        if (got != QDate(2027, 1, 1))
                            findings << where + way.how + (start.isEmpty() ? QStringLiteral(" (empty)") : QString())
                                            + QStringLiteral(": typed ") + QString::fromLatin1(way.typed)
                                            + QStringLiteral(", shows ") + edit->displayText()
                                            + (lm::TypesWholeDates(box) ? QString() : QStringLiteral(" (no date typing given)"));
                    }
                }
                box->clearFocus();
                if (auto* dates = qobject_cast<QDateTimeEdit*>(box))
                    dates->setDate(QDate::fromString(was, dates->displayFormat()));
                else
                    edit->setText(was);
                if (bound)
                    bound->setDataChanged(changed);
            }
        });
        return findings;
    };
    const QStringList findings = everyWindow(typing);
    EXPECT_GT(boxes, 10);
    expectClean(findings);
}

// Screens, and tests, find their controls by name: the names of the screens
// whose construction was reworked stay those recorded in control_names.txt.
// Each line is a named object under its named parents, from the window down.
// LM_RECORD_CONTROL_NAMES=<file> writes the names found instead of comparing.
TEST_F(LayoutCheck, ControlNamesStayAsRecorded)
{
    const QSet<QString> screens = {
        QStringLiteral("frmQuote"),   QStringLiteral("frmLAHRates"), QStringLiteral("frmInvent"),
        QStringLiteral("frmWSticker"), QStringLiteral("frmBHPH"),    QStringLiteral("frmProspect"),
        QStringLiteral("frmBureau"),  QStringLiteral("frmDeals"),    QStringLiteral("frmInvEdit"),
        QStringLiteral("frmInvEditor"), QStringLiteral("frmE_Cust"), QStringLiteral("frmE_Co"),
        QStringLiteral("frmE_Emp"),   QStringLiteral("frmE_Vnd"),    QStringLiteral("frmBHPH_Edit"),
        QStringLiteral("frmSearch")};
    const Look names = [](QWidget* window, const QString&) { return NamePaths(window); };
    QStringList found;
    const auto look = [&](const QString& screen, const std::function<void()>& opener) {
        if (screens.contains(screen)) {
            found += open(screen, opener, names);
            unloadAll();
        }
    };
    for (const shell::Screen& s : shell::Screens())
        look(QString::fromLatin1(s.form), s.open);
    for (const auto& [name, opener] : editors())
        look(QString::fromLatin1(name), opener);
    found.sort();
    const QString recordTo = qEnvironmentVariable("LM_RECORD_CONTROL_NAMES");
    if (!recordTo.isEmpty()) {
        QFile out(recordTo);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(found.join(QLatin1Char('\n')).toUtf8() + '\n');
        return;
    }
    QFile in(QStringLiteral(LM_CONTROL_NAMES));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << LM_CONTROL_NAMES;
    const QStringList recorded = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(Difference(recorded, found).join(QLatin1Char('\n')).toStdString(), "")
        << "lines '-' recorded but gone, '+' new";
}

// ---------------------------------------------------------------------------
// The keyboard path

// No server answers here: the log-on's OK shows itself by what it asks for.
TEST_F(LayoutCheck, EnterInTheLoginsPasswordBoxPressesOK)
{
    auto* login = lm::Form<frmLogin>();
    login->show();
    settle();
    login->cboUserName->setEditText(QString());
    QTest::keyClicks(login->txtPassword, QStringLiteral("kestrel"));
    prompts.clear();
    QTest::keyClick(login->txtPassword, Qt::Key_Return);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Please enter a User Name"));
    EXPECT_TRUE(lm::IsLoaded<frmLogin>());
}

} // namespace
