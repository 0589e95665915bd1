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
#include "platform/datetext.h"
#include "platform/datetyping.h"
#include "platform/db/boundwidgets.h"
#include "platform/entryrules.h"
#include "platform/db/database.h"
#include "platform/db/dbvalue.h"
#include "platform/db/schema.h"
#include "platform/forms.h"
#include "platform/helpwindow.h"
#include "platform/launcher.h"
#include "platform/settings.h"
#include "program_env.h"
#include "screenshot.h"
#include "accounts/bhph_edit1.h"
#include "accounts/bureau.h"
#include "accounts/credit.h"
#include "accounts/payoff.h"
#include "deals/dealedit.h"
#include "inventory/invedit.h"
#include "inventory/inveditor.h"
#include "records/e_co.h"
#include "records/e_cust.h"
#include "records/e_emp.h"
#include "records/e_inv.h"
#include "records/e_vnd.h"
#include "records/margin.h"
#include "shell/login.h"
#include "shell/mainmenu.h"
#include "shell/mdilm.h"
#include "shell/screens.h"
#include "shell/shareddata.h"

#include <QApplication>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QSignalBlocker>
#include <QLineEdit>
#include <QTest>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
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
    // The Corporate ID box is entered only through its warning, which gives the focus back to Submit.
    {"frmSetup/cmdSubmit: Shift+Tab", "the Corporate ID box hands the focus back"},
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
            {"frmMargin", [] { PrintHandOver(QStringLiteral("Prospect.rep"), QStringLiteral("Prospecting Report")); }},
            {"frmPO", [] { lm::ShowModal<frmPO>(); }},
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

// The date a date box shows; an invalid date when none.
QDate DateShown(QWidget* box)
{
    if (auto* dates = qobject_cast<QDateTimeEdit*>(box))
        return dates->date();
    if (auto* bound = dynamic_cast<lm::BoundDateEdit*>(box))
        return bound->dateValue().toDate();
    auto* edit = qobject_cast<QLineEdit*>(box);
    return edit ? lm::DateIn(edit) : QDate();
}

// The date boxes of a window: date edits, bound date boxes, and the plain
// text boxes that hold a date, found by what they hold (a date, room for
// one, a date mask) rather than by what they are.
QList<QWidget*> DateBoxes(QWidget* window)
{
    QList<QWidget*> dates;
    for (QDateTimeEdit* box : window->findChildren<QDateTimeEdit*>())
        dates << box;
    static const QRegularExpression date(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        // The text part of a date edit, or of a drop-down, is no box of its own.
        if (qobject_cast<QAbstractSpinBox*>(box->parentWidget()) || qobject_cast<QComboBox*>(box->parentWidget()))
            continue;
        if (dynamic_cast<lm::BoundDateEdit*>(box) || lm::HoldsDates(box) || date.match(box->text()).hasMatch()
            || box->placeholderText() == QLatin1String("MM/DD/YYYY") || box->inputMask().startsWith(QLatin1String("99/99/9999")))
            dates << box;
    }
    return dates;
}

// Another window takes the focus and gives it back, as a message box does.
void MessageBoxOver(QWidget* window)
{
    QDialog note(window);
    note.setWindowTitle(QStringLiteral("Notice"));
    note.show();
    note.activateWindow();
    settle();
    note.close();
    window->activateWindow();
    settle();
}

// Visits once each box that `find` lists on any page of the window, with the
// window active, when it can be typed in; `edit` is the box's line edit.
void ForEachBoxToType(QWidget* window, const std::function<QList<QWidget*>()>& find,
                      const std::function<void(QWidget* box, QLineEdit* edit)>& visit)
{
    window->activateWindow();
    settle();
    QSet<QWidget*> tried;
    lm::test::ForEachPage(window, [&](const QString&) {
        for (QWidget* box : find()) {
            auto* edit = qobject_cast<QLineEdit*>(box) ? qobject_cast<QLineEdit*>(box) : box->findChild<QLineEdit*>();
            if (tried.contains(box) || !box->isVisible() || !box->isEnabled() || !edit || edit->isReadOnly())
                continue;
            tried.insert(box);
            visit(box, edit);
        }
    });
}

// Every date box of every screen refuses what it cannot store with a
// message that names it: a bound one by the caption beside it and its range,
// a plain one by its caption, an empty plain one allowed.
TEST_F(LayoutCheck, EveryDateBoxNamesItselfWhenItRefusesADate)
{
    int boxes = 0;
    int plain = 0;
    const Look refusals = [&](QWidget* window, const QString& screen) {
        QStringList findings;
        for (QWidget* found : DateBoxes(window)) {
            const QString where = screen + u'/' + found->objectName() + QStringLiteral(": ");
            auto* box = dynamic_cast<lm::BoundDateEdit*>(found);
            auto* edit = qobject_cast<QLineEdit*>(found);
            if (!box && edit && !edit->isReadOnly() && !edit->isHidden()) {
                ++plain;
                const QString was = edit->text();
                const auto told = [edit](const QString& typed) {
                    edit->setText(typed);
                    edit->setModified(true);
                    return lm::DateRefusal(edit);
                };
                const QString refused = told(QStringLiteral("13/45/2026"));
                if (!lm::HoldsDates(edit))
                    findings << where + QStringLiteral("holds a date but is no date box");
                else if (refused.isEmpty() || refused.startsWith(QLatin1String(" must")))
                    findings << where + QStringLiteral("told \"") + refused + u'"';
                if (!told(QString()).isEmpty() || !told(QStringLiteral("01012027")).isEmpty())
                    findings << where + QStringLiteral("refused an empty box or a date without slashes");
                edit->setText(was);
                continue;
            }
            // A box with no row to store into refuses nothing.
            if (!box || box->DataField().isEmpty() || box->isReadOnly() || !box->DataSource()->hasCurrentRow())
                continue;
            ++boxes;
            const QString was = box->text();
            const bool changed = box->DataChanged();
            box->setText(QStringLiteral("13/45/2026"));
            const QString told = box->refusal();
            box->setText(was);
            box->setDataChanged(changed);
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
    EXPECT_GE(plain, 8); // the report menu's, the print dialog's, the prospect's and the deal editor's
    expectClean(findings);
}

// Every date box of every screen takes a date typed whole, with or without
// its slashes, however it was entered: a click right of its text or on any
// of its parts, a second click on a part, Tab, Ctrl+A after a click, the
// focus coming back from a message box or a calendar, and after Tab or
// Shift+Tab has left the box and the other has brought the focus back. A
// plain box keeps the date typed in its text form "MM/DD/YYYY".
TEST_F(LayoutCheck, EveryDateBoxTakesADateTypedWhole)
{
    int boxes = 0;
    const Look typing = [&boxes](QWidget* window, const QString& screen) {
        QStringList findings;
        ForEachBoxToType(window, [window] { return DateBoxes(window); }, [&](QWidget* box, QLineEdit* edit) {
            auto* bound = dynamic_cast<lm::BoundDateEdit*>(box);
            auto* dates = qobject_cast<QDateTimeEdit*>(box);
            ++boxes;
            const QString was = edit->text();
            const bool changed = bound && bound->DataChanged();
            const auto clickAt = [edit](int x) {
                QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
            };
            // A click as a hand makes it: the mouse moves a little while the button is down.
            const auto handClickAt = [edit](int x) {
                const int y = edit->height() / 2;
                QTest::mousePress(edit, Qt::LeftButton, {}, QPoint(x, y));
                QTest::mouseMove(edit, QPoint(x + 5, y));
                QTest::mouseRelease(edit, Qt::LeftButton, {}, QPoint(x + 5, y));
            };
            const auto textUpTo = [edit](int characters) {
                return edit->fontMetrics().horizontalAdvance(edit->displayText().left(characters)) + 4;
            };
            // Leaves the box by Tab or Shift+Tab; the focus comes back as
            // the other key brings it (where the screen's own order leads
            // that key elsewhere, it is given back with that key's reason).
            const auto leaveAndComeBack = [&](bool forward) {
                clickAt(textUpTo(4));
                settle();
                const QDate before = DateShown(box);
                QTest::keyClick(box, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
                settle();
                QWidget* next = QApplication::focusWidget();
                if (!next || box->hasFocus() || box->isAncestorOf(next) || DateShown(box) != before)
                    return false;
                box->setFocus(forward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
                return true;
            };
            // Another window takes the focus and gives it back, as a message box does.
            const auto messageBox = [&] {
                clickAt(textUpTo(4));
                settle();
                QTest::keyClick(box, Qt::Key_End); // the whole date no longer selected
                MessageBoxOver(window);
            };
            const auto calendarClosed = [&] {
                clickAt(textUpTo(4));
                settle();
                QTest::keyClick(box, Qt::Key_End);
                box->clearFocus(); // as a calendar dropped takes it
                box->setFocus(Qt::PopupFocusReason);
            };
            const struct {
                const char* how;
                std::function<bool()> enter; // false: the focus did not go as the way goes
                const char* typed;
            } ways[] = {
                {"a click right of its text", [&] { clickAt(textUpTo(10) + 4); return true; }, "01012027"},
                {"a click on the day", [&] { clickAt(textUpTo(4)); return true; }, "01/01/2027"},
                {"Tab", [&] { box->setFocus(Qt::TabFocusReason); return true; }, "01/01/2027"},
                {"Ctrl+A",
                 [&] {
                     clickAt(textUpTo(1));
                     settle(); // the click's own selection made
                     QTest::keyClick(box, Qt::Key_End);
                     // As the window system sends it: the control character, not
                     // the letter a screen's key rules would judge.
                     QTest::sendKeyEvent(QTest::Click, box, Qt::Key_A, QStringLiteral("\x01"),
                                         Qt::ControlModifier);
                     return true;
                 },
                 "01012027"},
                {"a second click on the month", [&] { clickAt(textUpTo(10) + 4); settle(); handClickAt(textUpTo(1)); return true; }, "01012027"},
                {"a second click on the day", [&] { clickAt(textUpTo(1)); settle(); handClickAt(textUpTo(4)); return true; }, "01012027"},
                {"a second click on the year", [&] { clickAt(textUpTo(1)); settle(); handClickAt(textUpTo(8)); return true; }, "01012027"},
                {"Tab inside it and Shift+Tab back", [&] { return leaveAndComeBack(true); }, "01012027"},
                {"Shift+Tab inside it and Tab back", [&] { return leaveAndComeBack(false); }, "01012027"},
                {"the focus back from a message box", [&] { messageBox(); return true; }, "01012027"},
                {"the focus back from a calendar", [&] { calendarClosed(); return true; }, "01012027"},
            };
            const QString where = screen + u'/' + box->objectName() + QStringLiteral(" after ");
            for (const auto& way : ways) {
                for (const QString& start : {was, QString()}) {
                    // A box that may be empty is tried empty as well.
                    if (start.isEmpty() && dates)
                        continue;
                    if (!dates)
                        edit->setText(start);
                    box->clearFocus();
                    settle();
                    const bool went = way.enter();
                    settle();
                    if (!went) {
                        findings << where + way.how + QStringLiteral(": the focus stayed in the box, or its date changed");
                        continue;
                    }
                    if (!box->hasFocus()) {
                        findings << where + way.how + QStringLiteral(": not entered");
                        continue;
                    }
                    // Whatever was typed before, the whole date is there to be typed over.
                    if (!edit->displayText().isEmpty() && edit->selectedText() != edit->displayText())
                        findings << where + way.how + (start.isEmpty() ? QStringLiteral(" (empty)") : QString())
                                        + QStringLiteral(": selected \"") + edit->selectedText() + QStringLiteral("\" of ")
                                        + edit->displayText();
                    QTest::keyClicks(box, QString::fromLatin1(way.typed));
                    QDate got = DateShown(box);
                    if (!bound && !dates) {
                        box->clearFocus(); // left, the box keeps the date in its text form
                        settle();
                        got = QDate::fromString(edit->text(), QStringLiteral("MM/dd/yyyy"));
                    }
                    if (got != QDate(2027, 1, 1))
                        findings << where + way.how + (start.isEmpty() ? QStringLiteral(" (empty)") : QString())
                                        + QStringLiteral(": typed ") + QString::fromLatin1(way.typed)
                                        + QStringLiteral(", shows ") + edit->displayText()
                                        + (lm::TypesWholeDates(box) ? QString() : QStringLiteral(" (no date typing given)"));
                }
            }
            box->clearFocus();
            if (dates)
                dates->setDate(QDate::fromString(was, dates->displayFormat()));
            else
                edit->setText(was);
            if (bound)
                bound->setDataChanged(changed);
        });
        return findings;
    };
    const QStringList findings = everyWindow(typing);
    EXPECT_GT(boxes, 10);
    expectClean(findings);
}

// Every masked box of every screen (a phone, a social security number)
// takes what is typed after a click in the middle of its empty part from its
// first open position, every character kept.
TEST_F(LayoutCheck, EveryMaskedBoxTypesFromAClickInTheMiddle)
{
    int boxes = 0;
    const Look typing = [&boxes](QWidget* window, const QString& screen) {
        QStringList findings;
        const auto masked = [window] {
            QList<QWidget*> boxes;
            const QList<QWidget*> dates = DateBoxes(window);
            for (QLineEdit* box : window->findChildren<QLineEdit*>())
                if (!box->inputMask().isEmpty() && !dates.contains(box))
                    boxes << box;
            return boxes;
        };
        ForEachBoxToType(window, masked, [&](QWidget*, QLineEdit* box) {
            ++boxes;
            const QString was = box->text();
            box->clear();
            box->clearFocus();
            settle();
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
            settle();
            // A digit for each open place of the mask, as the mask shows it empty.
            const QString empty = box->displayText();
            const QString blank = box->inputMask().section(u';', 1);
            const QChar open = blank.isEmpty() ? u' ' : blank.at(0);
            QString typed;
            QString expected = empty;
            for (qsizetype i = 0; i < empty.size(); ++i) {
                if (empty.at(i) == open) {
                    const QChar digit = QChar(char16_t(u'0' + (typed.size() * 7 + 4) % 10));
                    typed += digit;
                    expected[i] = digit;
                }
            }
            QTest::keyClicks(box, typed);
            if (box->displayText() != expected)
                findings << screen + u'/' + box->objectName() + QStringLiteral(": typed ") + typed + QStringLiteral(" after a click in the middle, shows ")
                                + box->displayText();
            box->setText(was);
            box->clearFocus();
        });
        return findings;
    };
    const QStringList findings = everyWindow(typing);
    EXPECT_GT(boxes, 5);
    expectClean(findings);
}

const QRegularExpression kAmount(QStringLiteral("^-?\\$?[\\d,]*\\.\\d+%?$"));
const QRegularExpression kWholeNumber(QStringLiteral("^-?\\$?\\d[\\d,]*%?$"));
// A whole amount written as money, with a currency sign or thousands commas.
const QRegularExpression kMoney(QStringLiteral("^-?(\\$\\d[\\d,]*|\\d{1,3}(,\\d{3})+)$"));

// What the field a box stores its text in holds, as the file declares it:
// figures (a field of numbers, or of text with a figure for its default, as
// the miles per gallon), text, or nothing known (no field, no row read yet).
enum class FieldHolds { Figures, Text, ListEntry, Unknown };
FieldHolds HeldByField(QWidget* box)
{
    if (qobject_cast<lm::DataCombo*>(box))
        return FieldHolds::ListEntry; // a name or a stock number shown for the id it stores
    const auto* bound = dynamic_cast<const lm::BoundControl*>(box);
    if (!bound || !bound->isTextBox() || !bound->DataSource() || !bound->DataSource()->recordset())
        return FieldHolds::Unknown;
    const lm::Recordset* rs = bound->DataSource()->recordset();
    const int field = rs->fieldIndex(bound->DataField());
    switch (field < 0 ? 0 : rs->fieldType(field)) {
    case lm::dbInteger:
    case lm::dbLong:
    case lm::dbCurrency:
    case lm::dbSingle:
    case lm::dbDouble: return FieldHolds::Figures;
    case 0: return FieldHolds::Unknown;
    default: {
        const lm::FieldDef* def = rs->updateTable().isEmpty()
                                      ? nullptr
                                      : bound->DataSource()->database()->tableDef(rs->updateTable())->field(bound->DataField());
        const QString preset = def ? def->defaultValue.toString().trimmed() : QString();
        return kAmount.match(preset).hasMatch() || kWholeNumber.match(preset).hasMatch() ? FieldHolds::Figures
                                                                                          : FieldHolds::Text;
    }
    }
}

// The boxes of a window that hold a figure, found by what they hold: a field
// of figures, or a figure shown ("0", "60", "4.90", "1,895.50", "12.5%"). A
// text field's whole numbers are stock numbers and zip codes; a figure kept
// in one not declared so shows as an amount, as money ("$11,395") or a bare
// zero.
QList<QWidget*> NumberBoxes(QWidget* window)
{
    QList<QWidget*> boxes;
    const QList<QWidget*> dates = DateBoxes(window);
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        QWidget* owner = box->parentWidget();
        if (!qobject_cast<QAbstractSpinBox*>(owner) && !qobject_cast<QComboBox*>(owner))
            owner = box;
        if (dates.contains(owner) || !box->inputMask().isEmpty() || boxes.contains(owner))
            continue;
        const QString shown = box->text().trimmed();
        const FieldHolds held = HeldByField(owner);
        if (held == FieldHolds::ListEntry)
            continue;
        const bool figure = held == FieldHolds::Figures || kAmount.match(shown).hasMatch()
            || (held == FieldHolds::Unknown ? kWholeNumber.match(shown).hasMatch()
                                            : shown == QLatin1String("0") || kMoney.match(shown).hasMatch());
        if (figure)
            boxes << owner;
    }
    return boxes;
}

// Every number or money box of every screen takes a figure typed over the
// one it shows, however it was entered: by the program, by Tab, by the click
// that brings the focus in (in the middle of its text, or as a hand makes
// it), and by the focus coming back from a message box.
TEST_F(LayoutCheck, EveryNumberBoxTakesAFigureTypedOverWhatItShows)
{
    int boxes = 0;
    const Look typing = [&boxes](QWidget* window, const QString& screen) {
        QStringList findings;
        ForEachBoxToType(window, [window] { return NumberBoxes(window); }, [&](QWidget* box, QLineEdit* edit) {
            ++boxes;
            auto* bound = dynamic_cast<lm::BoundControl*>(box);
            const bool changed = bound && bound->DataChanged();
            const QString was = edit->text();
            const auto clickIn = [edit](bool hand) {
                const QPoint middle(edit->width() / 2, edit->height() / 2);
                QTest::mousePress(edit, Qt::LeftButton, {}, middle);
                if (hand)
                    QTest::mouseMove(edit, middle + QPoint(2, 0));
                QTest::mouseRelease(edit, Qt::LeftButton, {}, middle + QPoint(hand ? 2 : 0, 0));
            };
            const auto messageBox = [&] {
                box->setFocus(Qt::TabFocusReason);
                QTest::keyClick(edit, Qt::Key_End); // its text no longer selected
                MessageBoxOver(window);
            };
            const struct {
                const char* how;
                std::function<void()> enter;
            } ways[] = {
                {"the program", [&] { box->setFocus(); }},
                {"Tab", [&] { box->setFocus(Qt::TabFocusReason); }},
                {"a click", [&] { clickIn(false); }},
                {"a click as a hand makes it", [&] { clickIn(true); }},
                {"the focus back from a message box", [&] { messageBox(); }},
            };
            const QString typed = QStringLiteral("12").left(edit->maxLength());
            const QString start = was.isEmpty() ? QStringLiteral("0.00").left(edit->maxLength()) : was;
            // A box whose figure the screen works out, whatever is typed, takes no typing.
            box->setFocus(Qt::TabFocusReason);
            edit->selectAll();
            QTest::keyClicks(edit, typed);
            const bool takesTyping = edit->text() == typed;
            if (!takesTyping)
                --boxes;
            for (const auto& way : ways) {
                if (!takesTyping)
                    break;
                const QString where = screen + u'/' + box->objectName() + QStringLiteral(" after ") + way.how;
                edit->setText(start);
                box->clearFocus();
                settle();
                way.enter();
                settle();
                if (!box->hasFocus()) {
                    findings << where + QStringLiteral(": not entered");
                    continue;
                }
                if (edit->selectedText() != edit->text())
                    findings << where + QStringLiteral(": selected \"") + edit->selectedText() + QStringLiteral("\" of ") + edit->text();
                QTest::keyClicks(edit, typed);
                if (edit->text() != typed)
                    findings << where + QStringLiteral(": typed ") + typed + QStringLiteral(" over ") + start
                                    + QStringLiteral(", shows ") + edit->text();
            }
            box->clearFocus();
            edit->setText(was);
            if (bound)
                bound->setDataChanged(changed);
        });
        return findings;
    };
    const QStringList findings = everyWindow(typing);
    EXPECT_GT(boxes, 30);
    expectClean(findings);
}

// The control the focus is in: a box's inner line edit, a grid's cell
// editor and viewport stand for the box or the grid.
QWidget* ControlOf(QWidget* w)
{
    for (QWidget* p = w; p && !p->isWindow(); p = p->parentWidget()) {
        if (qobject_cast<QAbstractItemView*>(p) || qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p)
            || qobject_cast<QPlainTextEdit*>(p) || qobject_cast<QTextEdit*>(p))
            return p;
    }
    return w;
}

// How many times Tab may leave the focus in a control: a grid to type rows
// in walks its cells first (it is put on the cell before its edge, the last
// going forward, the first going back); anything else, a list to pick from
// as well, is left by the first.
int TabsWithin(QWidget* control, bool forward)
{
    auto* view = qobject_cast<QAbstractItemView*>(control);
    if (!view || !view->model() || view->editTriggers() == QAbstractItemView::NoEditTriggers)
        return 0;
    const QAbstractItemModel* model = view->model();
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    bool typed = false;
    for (int c = 0; c < columns && rows > 0; ++c)
        typed = typed || (model->flags(model->index(0, c)) & Qt::ItemIsEditable);
    if (!typed)
        return 0;
    const int cell = forward ? std::max(rows * columns - 2, 0) : std::min(1, rows * columns - 1);
    view->setCurrentIndex(model->index(cell / columns, cell % columns));
    return rows * columns;
}

// The texts of a window's multi-line boxes.
QStringList MultiLineTexts(QWidget* window)
{
    QStringList texts;
    for (QPlainTextEdit* box : window->findChildren<QPlainTextEdit*>())
        texts << box->toPlainText();
    for (QTextEdit* box : window->findChildren<QTextEdit*>())
        texts << box->toPlainText();
    return texts;
}

// Tab and Shift+Tab lead out of every control of every screen, on every
// page: from a multi-line box without typing a TAB into it, from a list that
// picks a record at once, from a grid for typing rows after its cells.
TEST_F(LayoutCheck, TabAndShiftTabLeaveEveryControl)
{
    int controls = 0;
    const Look walk = [&controls](QWidget* window, const QString& screen) {
        QStringList findings;
        window->activateWindow();
        settle();
        lm::test::ForEachPage(window, [&](const QString& page) {
            QList<QWidget*> stops;
            for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
                QWidget* control = ControlOf(w);
                if (w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && w->window() == window
                    && !stops.contains(control))
                    stops << control;
            }
            if (stops.size() < 2)
                return;
            for (QWidget* control : stops) {
                for (const bool forward : {true, false}) {
                    if (!control->isVisible() || !control->isEnabled())
                        continue;
                    ++controls;
                    const QString where = screen + (page.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(page)) + u'/'
                                          + control->objectName() + (forward ? QStringLiteral(": Tab") : QStringLiteral(": Shift+Tab"));
                    control->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                    settle();
                    if (!QApplication::focusWidget() || ControlOf(QApplication::focusWidget()) != control)
                        continue; // the control hands the focus on by itself
                    const QStringList texts = MultiLineTexts(window);
                    const int allowed = std::min(TabsWithin(control, forward), 400);
                    int pressed = 0;
                    while (pressed <= allowed) {
                        QWidget* focus = QApplication::focusWidget();
                        if (!focus || ControlOf(focus) != control)
                            break;
                        QTest::keyClick(focus, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
                        ++pressed;
                    }
                    settle();
                    QWidget* focus = QApplication::focusWidget();
                    if (focus && ControlOf(focus) == control)
                        findings << where + QStringLiteral(" pressed %1 times stays in it").arg(pressed);
                    const QStringList now = MultiLineTexts(window);
                    for (qsizetype i = 0; i < now.size() && i < texts.size(); ++i)
                        if (now[i].count(u'\t') > texts[i].count(u'\t'))
                            findings << where + QStringLiteral(" typed a TAB into a multi-line box");
                    if (!window->isVisible())
                        return;
                }
            }
        });
        return findings;
    };
    const QStringList findings = everyWindow(walk);
    EXPECT_GT(controls, 100);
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
