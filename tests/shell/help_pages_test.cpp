// The help pages teach the screens: every topic a screen opens has its page,
// the page names every button the screen shows, and what it names as the
// screen's buttons and tabs are there.
#include "accounts/bhph.h"
#include "accounts/bhph_edit1.h"
#include "accounts/bureau.h"
#include "accounts/credit.h"
#include "accounts/pmtsdue.h"
#include "deals/dealedit.h"
#include "deals/delv.h"
#include "deals/lahrates.h"
#include "deals/quote.h"
#include "deals/roll.h"
#include "deals/search.h"
#include "deals/wholesale.h"
#include "inventory/hist.h"
#include "inventory/inveditor.h"
#include "inventory/invent.h"
#include "inventory/wsticker.h"
#include "records/billing.h"
#include "records/e_co.h"
#include "records/e_cust.h"
#include "records/e_emp.h"
#include "records/e_inv.h"
#include "records/e_vnd.h"
#include "records/fropts.h"
#include "records/reminder.h"
#include "records/reminderrules.h"
#include "records/reports.h"
#include "records/sysdata.h"
#include "shell/backup.h"
#include "shell/mainmenu.h"
#include "shell/email.h"
#include "shell/net.h"
#include "shell/prefs.h"
#include "shell_env.h"

#include "core/help.h"
#include "core/lmbas.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/database.h"
#include "platform/helpwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTest>
#include <QTabWidget>
#include <QTextDocument>

using namespace shelltest;

namespace {

// The page's words as the help window shows them, and its title.
QString pageText(long id, QString* title)
{
    QFile f(QStringLiteral(LM_SOURCE_RESOURCES "/help/%1.html").arg(id));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(f.readAll()));
    *title = doc.metaInformation(QTextDocument::DocumentTitle).simplified();
    return doc.toPlainText().simplified();
}

// A caption without its mnemonic marks ("&&" is a shown "&").
QString plainCaption(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&')).simplified();
}

QString caption(const QAbstractButton* b)
{
    return plainCaption(b->text());
}

struct Topic {
    long id;
    std::function<QWidget*()> form;
    const char* tabs;
    int tab;
    const char* pages = nullptr; // an inner tab widget of the topic's tab, whose page `page` the topic is
    int page = 0;
};

QTabWidget* tabsOf(QWidget* form, const char* name)
{
    auto* tabs = name ? form->findChild<QTabWidget*>(QLatin1String(name)) : nullptr;
    if (name && !tabs)
        ADD_FAILURE() << "no tabs " << name;
    return tabs;
}

// The push and tool buttons of the screen; on a screen with tabs, the buttons
// outside the tabs and those on the topic's own tab (and its own inner page).
QStringList buttonCaptions(QWidget* form, const Topic& t, bool wordsOnly = true)
{
    QTabWidget* tabs = tabsOf(form, t.tabs);
    QTabWidget* pages = tabsOf(form, t.pages);
    QStringList out;
    const auto buttons = form->findChildren<QAbstractButton*>();
    for (QAbstractButton* b : buttons) {
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
            continue;
        bool other = false;
        for (QWidget* p = b->parentWidget(); p && p != form; p = p->parentWidget()) {
            if (qobject_cast<QCalendarWidget*>(p))
                other = true; // the calendar's own month buttons
            if (tabs && tabs->indexOf(p) >= 0 && tabs->indexOf(p) != t.tab)
                other = true;
            if (pages && pages->indexOf(p) >= 0 && pages->indexOf(p) != t.page)
                other = true;
        }
        const QString c = caption(b);
        if (!other && (!wordsOnly || c.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) && !out.contains(c))
            out << c;
    }
    return out;
}

QStringList tabCaptions(QWidget* form)
{
    QStringList out;
    for (QTabWidget* tabs : form->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            out << plainCaption(tabs->tabText(i));
    return out;
}

// The controls a page names as its screen's: the pages mark each button
// (<b class="button">) and each tab or page of tabs (<b class="tab">) they
// speak of, so a test can hold them against the screen. Other bold words
// (screen names, keys, list lines, fields) are plain <b>; one the text calls
// a button or a tab must be marked.
struct Named {
    QStringList buttons;
    QStringList tabs;
    QStringList unmarked; // plain bold words called a button or a tab
};
Named namedControls(long id)
{
    QFile f(QStringLiteral(LM_SOURCE_RESOURCES "/help/%1.html").arg(id));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString html = QString::fromUtf8(f.readAll());
    static const QRegularExpression marked(QStringLiteral("<b class=\"(button|tab)\">([^<]+)</b>"));
    Named out;
    for (auto it = marked.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QTextDocument unescape;
        unescape.setHtml(m.captured(2));
        const QString name = unescape.toPlainText().simplified();
        QStringList& list = m.captured(1) == QLatin1String("button") ? out.buttons : out.tabs;
        if (!list.contains(name))
            list << name;
    }
    static const QRegularExpression called(QStringLiteral("<b>([^<]+)</b>\\s+(buttons?|tabs?)\\b"));
    for (auto it = called.globalMatch(html); it.hasNext();)
        out.unmarked << it.next().captured(1);
    return out;
}

// How a caption is written in a page: "..." as the one character.
QStringList asWritten(QStringList captions)
{
    for (QString& c : captions)
        c.replace(QStringLiteral("..."), QStringLiteral("\u2026"));
    return captions;
}

template <class F>
std::function<QWidget*()> form()
{
    return [] { return static_cast<QWidget*>(lm::Form<F>()); };
}

class HelpPagesTest : public ShellEnv {};

} // namespace

TEST_F(HelpPagesTest, EveryTopicAScreenOpensTeachesEveryButtonOfIt)
{
    const Topic topics[] = {
        {9660, form<frmBHPH>(), nullptr, 0},
        {9670, form<frmBHPH_Edit>(), "SSIndexTab1", 0},
        {9760, form<frmBHPH_Edit>(), "SSIndexTab1", 1},
        {9840, form<frmBHPH_Edit>(), "SSIndexTab1", 2},
        {9850, form<frmBHPH_Edit>(), "SSIndexTab1", 3},
        {2980, form<frmBackup>(), nullptr, 0},
        {108, form<frmBilling>(), nullptr, 0},
        {10560, form<frmBureau>(), nullptr, 0},
        {9250, form<frmCredit>(), nullptr, 0},
        {3150, form<frmDeals>(), "tabDeal", 0},
        {4720, form<frmDeals>(), "tabDeal", 1},
        {4730, form<frmDeals>(), "tabDeal", 2},
        {4770, form<frmDeals>(), "tabDeal", 3, "tabFinance", 0},
        {4780, form<frmDeals>(), "tabDeal", 3, "tabFinance", 1},
        {4810, form<frmDeals>(), "tabDeal", 4},
        {4820, form<frmDeals>(), "tabDeal", 5},
        {4790, form<frmDeals>(), "tabDeal", 6},
        {130, form<frmDelv>(), nullptr, 0},
        {6970, form<records::frmE_Co>(), nullptr, 0},
        {7040, form<records::frmE_Cust>(), nullptr, 0},
        {6990, form<records::frmE_Emp>(), nullptr, 0},
        {7010, form<records::frmE_Inv>(), nullptr, 0},
        {7030, form<records::frmE_Vnd>(), nullptr, 0},
        {7470, form<frmEmail>(), nullptr, 0},
        {140, form<frmFROpts>(), nullptr, 0},
        {3130, form<frmHist>(), nullptr, 0},
        {6230, form<frmInvEditor>(), "tabInvent", 0},
        {6300, form<frmInvEditor>(), "tabInvent", 1},
        {6320, form<frmInvEditor>(), "tabInvent", 2},
        {6330, form<frmInvEditor>(), "tabInvent", 3},
        {6350, form<frmInvEditor>(), "tabInvent", 4},
        {3170, form<frmInvent>(), nullptr, 0},
        {7020, form<frmLAHRates>(), "SSIndexTab1", 0},
        {9450, form<frmLAHRates>(), "SSIndexTab1", 1},
        {8540, form<frmNet>(), nullptr, 0},
        {7930, form<frmPref>(), "tabPref", 0},
        {7940, form<frmPref>(), "tabPref", 1},
        {7340, form<frmPref>(), "tabPref", 2},
        {9470, form<frmQuote>(), nullptr, 0},
        {3100, form<frmReminder>(), nullptr, 0},
        {210, form<frmReports>(), nullptr, 0},
        {4320, form<frmRoll>(), nullptr, 0},
        {3160, form<frmSearch>(), nullptr, 0},
        {3120, form<frmSysData>(), nullptr, 0},
        {8560, form<frmWSticker>(), "tabInfo", 0},
        {8570, form<frmWSticker>(), "tabInfo", 1},
        {8590, form<frmWSticker>(), "tabInfo", 2},
        {8600, form<frmWSticker>(), "tabInfo", 3},
        {8610, form<frmWSticker>(), "tabInfo", 4},
        {4340, form<frmWholesale>(), nullptr, 0},
    };
    for (const Topic& t : topics) {
        QString title;
        const QString page = pageText(t.id, &title);
        ASSERT_FALSE(page.isEmpty()) << t.id;
        EXPECT_FALSE(title.isEmpty()) << t.id;
        EXPECT_EQ(QFileInfo(lm::helpPagePath(int(t.id))).fileName(), QString::number(t.id) + ".html") << t.id;
        QWidget* screen = t.form();
        ASSERT_NE(screen, nullptr) << t.id;
        // The page names every button of its part of the screen as a
        // button, and names as buttons and tabs only what the screen has.
        const Named named = namedControls(t.id);
        QStringList untaught;
        for (const QString& c : asWritten(buttonCaptions(screen, t)))
            if (!named.buttons.contains(c, Qt::CaseInsensitive))
                untaught << c;
        EXPECT_TRUE(untaught.isEmpty()) << t.id << " " << screen->objectName().toStdString() << " does not teach "
                                        << untaught.join(QStringLiteral(" | ")).toStdString();
        const QStringList buttons = asWritten(buttonCaptions(screen, t, false));
        const QStringList tabs = tabCaptions(screen);
        QStringList absent;
        for (const QString& c : named.buttons)
            if (!buttons.contains(c, Qt::CaseInsensitive))
                absent << c;
        for (const QString& c : named.tabs)
            if (!tabs.contains(c, Qt::CaseInsensitive))
                absent << c + QStringLiteral(" (tab)");
        EXPECT_TRUE(absent.isEmpty()) << t.id << " " << screen->objectName().toStdString() << " has no "
                                      << absent.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(named.unmarked.isEmpty()) << t.id << " calls these a button or tab without marking them: "
                                              << named.unmarked.join(QStringLiteral(" | ")).toStdString();
    }
}

// What the pages say a box or a grid does, held against the screen as the
// buttons are: each claim is a phrase the pages must use and the promise the
// screen does not keep, with a probe of what the screen does.
TEST_F(HelpPagesTest, WhatThePagesSayOfTypingIsWhatTheScreensDo)
{
    struct Claim {
        QList<long> pages;
        const char* said;   // what the pages say (a pattern)
        const char* unsaid; // what the screen does not do (a pattern)
        std::function<bool()> screenDoesIt;
    };
    const auto customersOfTheCityAndState = [this] {
        // The zip box lists the zip codes of customers of the City and State typed.
        lm::Database::open(data.mainDb())
            ->execute(QStringLiteral("Insert Or Ignore Into [Customers] ([Cust_ID], [Last/CoName], [City], [State], "
                                     "[ZipCode]) Values (9001, 'NEIGHBOUR', 'NIXA', 'MO', '65714')"));
        lmbas::OptZipCodes = -1;
        auto* e = lm::Form<records::frmE_Cust>();
        e->StartNew();
        e->PresetNew();
        e->txtCity->setText(QStringLiteral("NIXA"));
        e->txtState->setText(QStringLiteral("MO"));
        QFocusEvent enter(QEvent::FocusIn);
        QCoreApplication::sendEvent(e->cboZip, &enter);
        const bool listed = e->cboZip->findText(QStringLiteral("65714")) >= 0
                            && e->cboZip->currentText() == QStringLiteral("65714");
        lm::Unload(e);
        return listed;
    };
    const auto buyerChosenFromTheList = [] {
        lm::DataCombo* buyer = lm::Form<frmDeals>()->dbcBuyers(0);
        buyer->setList({{QStringLiteral("SMITH, ANN"), 1}, {QStringLiteral("JONES, BOB"), 2}});
        buyer->setCurrentIndex(0);
        QTest::keyClicks(buyer, QStringLiteral("JONES"));
        return buyer->currentText() == QStringLiteral("SMITH, ANN");
    };
    const auto gridAmountEnteredByTab = [] {
        // A cell of the posting grid: Enter leaves the amount out, Tab enters it.
        QTableWidget* grid = lm::Form<frmBHPH_Edit>()->findChild<QTableWidget*>(QStringLiteral("dbgPost"));
        if (!grid)
            return false;
        const QSignalBlocker quiet(grid); // no account behind the row
        grid->setRowCount(1);
        auto* item = new QTableWidgetItem(QStringLiteral("0.00"));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        grid->setItem(0, grid->columnCount() - 1, item);
        QString afterEnter;
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
            grid->setCurrentItem(item);
            grid->editItem(item);
            auto* box = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
            if (!box)
                return false;
            box->selectAll();
            QTest::keyClicks(box, QStringLiteral("12.34"));
            QTest::keyClick(box, key);
            if (key == Qt::Key_Return) {
                afterEnter = item->text();
                if (grid->indexWidget(grid->currentIndex()))
                    grid->closePersistentEditor(item);
                item->setText(QStringLiteral("0.00"));
            }
        }
        return afterEnter == QStringLiteral("0.00") && item->text() == QStringLiteral("12.34");
    };
    const auto amountLeftForTheGridByEnterAndForShowAllByTab = [] {
        // Amt Received on the Post Payments tab of a shown editor: where each key leaves the focus.
        auto* editor = lm::Form<frmBHPH_Edit>();
        editor->show();
        editor->activateWindow();
        if (!QTest::qWaitForWindowActive(editor))
            return false;
        editor->SSIndexTab1->setCurrentIndex(frmBHPH_Edit::PostPayments);
        QStringList reached;
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
            editor->tabPost->txtAmtRcvd->setFocus();
            QCoreApplication::processEvents();
            QTest::keyClick(editor->tabPost->txtAmtRcvd, key);
            QCoreApplication::processEvents();
            reached << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        lm::Unload(editor);
        return reached == QStringList{QStringLiteral("dbgPost"), QStringLiteral("chkShowAll")};
    };
    const auto creditTradeInIsANumber = [this] {
        // The tax grid's "Credit Trade-In" cell holds a number, no tick box.
        lm::Database::open(data.sysDb())
            ->execute(QStringLiteral("Insert Into [Taxes] ([State], [County], [Allow]) Values ('MO', 'GREENE', -1)"));
        auto* pref = lm::Form<frmPref>();
        QAbstractItemModel* taxes = pref->dbgTaxes->model();
        int column = -1;
        for (int c = 0; c < taxes->columnCount(); ++c)
            if (taxes->headerData(c, Qt::Horizontal).toString() == QLatin1String("Credit Trade-In"))
                column = c;
        if (column < 0 || taxes->rowCount() == 0)
            return false;
        const QModelIndex cell = taxes->index(0, column);
        bool number = false;
        taxes->data(cell, Qt::EditRole).toString().toInt(&number);
        const bool tick = (taxes->flags(cell) & Qt::ItemIsUserCheckable) || taxes->data(cell, Qt::CheckStateRole).isValid();
        lm::Unload(pref);
        return number && !tick;
    };
    const auto expenseVendorShownByNumber = [] {
        // Vehicle 1001's expense is with vendor 8: the grid's Vendor cell shows the 8.
        lmbas::CurrentStkNum = QStringLiteral("1001");
        auto* h = lm::Form<frmHist>();
        h->Form_Activate();
        QAbstractItemModel* lines = h->SSDBGrid1->model();
        int column = -1;
        for (int c = 0; c < lines->columnCount(); ++c)
            if (lines->headerData(c, Qt::Horizontal).toString() == QLatin1String("Vendor"))
                column = c;
        const bool byNumber = column >= 0 && lines->rowCount() > 0
                              && lines->index(0, column).data().toString().trimmed() == QLatin1String("8");
        lm::Unload(h);
        return byNumber;
    };
    const Claim claims[] = {
        {{7940, 8530}, "\"Credit Trade-In\" is a number|In \"Credit Trade-In\" type -1", "tick[^.]*\"Credit Trade-In\"",
         creditTradeInIsANumber},
        {{6300, 3130}, "the grid (then )?shows the vendor's number", "enter the date, the vendor|date, vendor, description",
         expenseVendorShownByNumber},
        {{6970, 6990, 7030, 7040, 7930},
         "lists the zip codes of the customers",
         "zip code fills city|fill city, state and county from|fills city, state and county",
         customersOfTheCityAndState},
        {{8530}, "lists the zip codes of your customers", "fills city, state and county", customersOfTheCityAndState},
        {{3150}, "choose the customer from it; the box takes no typing", "type the start of the last name",
         buyerChosenFromTheList},
        {{9840}, "amount typed into the grid itself is entered by Tab", "into the grid[^.]*press Enter",
         gridAmountEnteredByTab},
        {{9840}, "press Enter: the cursor moves on to the grid[^.]*\\. Tab spreads it the same way and goes on to \"Show All Pmts\"",
         "Enter \\(or Tab\\): the cursor moves on to the grid", amountLeftForTheGridByEnterAndForShowAllByTab},
    };
    for (const Claim& c : claims) {
        const bool does = c.screenDoesIt();
        EXPECT_TRUE(does) << c.said;
        for (long id : c.pages) {
            QString title;
            const QString page = pageText(id, &title);
            EXPECT_TRUE(page.contains(QRegularExpression(QLatin1String(c.said), QRegularExpression::CaseInsensitiveOption)))
                << id << " " << c.said;
            EXPECT_FALSE(page.contains(QRegularExpression(QLatin1String(c.unsaid),
                                                          QRegularExpression::CaseInsensitiveOption)))
                << id << " " << c.unsaid;
        }
    }
    // The memo editor has no address at all.
    QString title;
    EXPECT_FALSE(pageText(7010, &title).contains(QLatin1String("Zip"), Qt::CaseInsensitive));
}

// Getting Started leads a new user through the menus and screens: every
// path of menus it gives ("Help → Important Topics → Getting Started") is
// there item by item, and every "Click X, then Y" names a button Y of the
// screen the main menu's X opens.
TEST_F(HelpPagesTest, GettingStartedGoesByTheMenusAndButtonsTheScreensShow)
{
    QFile f(QStringLiteral(LM_SOURCE_RESOURCES "/help/%1.html").arg(help::GettingStarted));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    const auto unescaped = [](const QString& text) {
        QTextDocument doc;
        doc.setHtml(text);
        return doc.toPlainText().simplified();
    };
    auto* menu = lm::Form<frmMain>();
    // The screens the page sends the user to, as the menu opens them.
    const QHash<QString, std::function<QWidget*()>> screens = {
        {"Deal Records", form<frmSearch>()}, {"Inventory", form<frmInvent>()},
        {"System Data", form<frmSysData>()}, {"Preferences", form<frmPref>()},
    };
    const auto controlsOf = [&](const QString& screen) {
        QWidget* w = screens.value(screen) ? screens.value(screen)() : nullptr;
        QStringList out;
        if (!w)
            return out;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            out << caption(b);
        return out + tabCaptions(w);
    };
    const auto itemsOf = [](const QMenu* m) {
        QHash<QString, QAction*> out;
        for (QAction* a : m->actions())
            if (!a->isSeparator())
                out.insert(plainCaption(a->text()), a);
        return out;
    };
    QStringList mainButtons;
    for (int i = 0; i < shell::menu::Count; ++i)
        mainButtons << caption(menu->cmdMenu(i));

    static const QRegularExpression path(QStringLiteral("<b>([^<]+)</b>((?:\\s*→\\s*<b>[^<]+</b>)+)"));
    static const QRegularExpression step(QStringLiteral("<b>([^<]+)</b>"));
    int paths = 0;
    for (auto it = path.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QStringList steps{unescaped(m.captured(1))};
        for (auto s = step.globalMatch(m.captured(2)); s.hasNext();)
            steps << unescaped(s.next().captured(1));
        SCOPED_TRACE(steps.join(QStringLiteral(" → ")).toStdString());
        ++paths;
        // Through the pop-up menus of the main menu's buttons, as far as they go.
        const QMenu* at = menu->findChild<QMenu*>(
            QString::fromLatin1(shell::MenuButtonAt(int(mainButtons.indexOf(steps.first()))).form));
        qsizetype next = 1;
        if (!mainButtons.contains(steps.first()))
            at = nullptr, next = 0;
        QString screen;
        for (; at && next < steps.size(); ++next) {
            QAction* item = itemsOf(at).value(steps.at(next));
            ASSERT_NE(item, nullptr) << steps.at(next).toStdString() << " is no item of " << at->title().toStdString();
            at = item->menu();
            if (!at)
                screen = steps.at(next);
        }
        if (next == steps.size())
            continue;
        // The rest is a screen and its tab or button.
        if (screen.isEmpty())
            screen = steps.at(next++);
        ASSERT_TRUE(screens.contains(screen)) << screen.toStdString();
        for (; next < steps.size(); ++next)
            EXPECT_TRUE(controlsOf(screen).contains(steps.at(next))) << screen.toStdString() << " has no " << steps.at(next).toStdString();
    }
    EXPECT_GE(paths, 5);

    static const QRegularExpression clickThen(
        QStringLiteral("Click <b>([^<]+)</b>(?: on the main menu)?, then <b>([^<]+)</b>"));
    int clicks = 0;
    for (auto it = clickThen.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString first = unescaped(m.captured(1)), then = unescaped(m.captured(2));
        ++clicks;
        EXPECT_TRUE(mainButtons.contains(first)) << first.toStdString();
        EXPECT_TRUE(controlsOf(first).contains(then)) << first.toStdString() << " has no " << then.toStdString();
    }
    EXPECT_GE(clicks, 2);
}

// The reminders page says what the day list shows: each kind of line.
TEST(HelpPages, TheRemindersPageNamesEveryKindOfLineTheScreenLists)
{
    QString title;
    const QString page = pageText(3100, &title);
    for (records::ReminderKind kind : {records::ReminderKind::Deliveries, records::ReminderKind::FollowUps,
                                       records::ReminderKind::FloorPlans, records::ReminderKind::TradePayoffs,
                                       records::ReminderKind::PNotes, records::ReminderKind::MarkDelivered}) {
        const QString line = records::ReminderText(kind, 2).section(QLatin1Char(' '), 2).simplified();
        EXPECT_TRUE(page.contains(line)) << line.toStdString();
    }
}

// Every link and picture of the help is shipped with it, so a page never
// opens on a missing topic or a broken picture in the installed program.
TEST(HelpPages, EveryLinkAndPictureIsShippedWithTheHelp)
{
    const QDir help(QStringLiteral(LM_SOURCE_RESOURCES "/help"));
    const QRegularExpression target(QStringLiteral("(?:href|src)=\"([^\"#]+)\""));
    const QStringList pages = help.entryList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_GE(pages.size(), 59);
    for (const QString& name : pages) {
        QFile f(help.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString html = QString::fromUtf8(f.readAll());
        for (auto it = target.globalMatch(html); it.hasNext();) {
            const QString to = it.next().captured(1);
            EXPECT_TRUE(QFileInfo::exists(help.filePath(to))) << name.toStdString() << " -> " << to.toStdString();
        }
    }
}

// A new dealer reads the first steps at the first start and in the README:
// the owner's default password with the advice to change it, and how the VIN
// decoder and the zip lookup are turned on.
TEST(HelpPages, GettingStartedAndTheReadmeGiveTheFirstSteps)
{
    QString title;
    const QString start = pageText(help::GettingStarted, &title);
    EXPECT_EQ(title, "Getting Started");
    QFile f(QStringLiteral(LM_SOURCE_RESOURCES "/../README.md"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString readme = QString::fromUtf8(f.readAll());
    const qsizetype at = readme.indexOf(QStringLiteral("\n## First steps\n"));
    ASSERT_GE(at, 0);
    const QString steps = readme.mid(at, readme.indexOf(QStringLiteral("\n## "), at + 1) - at);
    for (const QString& text : {start, steps}) {
        for (const char* must : {"OWNER", "QUINTA", "Change", "Preferences", "Security", "Taxes", "VIN", "Zip", "Vendors",
                                 "Employees", "Backup"})
            EXPECT_TRUE(text.contains(QLatin1String(must), Qt::CaseInsensitive)) << must;
    }
    // The README leads to Getting Started by the Help menu's own path.
    EXPECT_TRUE(readme.simplified().contains(QStringLiteral("Help → Important Topics → Getting Started")));
    EXPECT_FALSE(readme.simplified().contains(QStringLiteral("Help → Getting Started")));
}

// Getting Started, Backup and restore and the README tell a dealer that a
// day the data is known damaged writes no daily archive, that the day counts
// as done all the same, and what to do then.
TEST(HelpPages, TheDailyArchiveIsSaidToBeLeftUnwrittenOnADayTheDataIsKnownDamaged)
{
    QFile f(QStringLiteral(LM_SOURCE_RESOURCES "/../README.md"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString title;
    const QList<QPair<const char*, QString>> texts = {{"Getting Started", pageText(help::GettingStarted, &title)},
                                                      {"Backup and restore", pageText(2980, &title)},
                                                      {"README", QString::fromUtf8(f.readAll()).simplified()}};
    for (const auto& [where, text] : texts) {
        SCOPED_TRACE(where);
        for (const char* said : {"known (to be )?damaged", "(no daily archive|none) is written", "declined|answered No",
                                 "damage found at the exit|finds the damage as it ends", "counts as done",
                                 "next day's archive takes the next name", "Repair Databases", "backup (with|from( this screen)?) "})
            EXPECT_TRUE(text.contains(QRegularExpression(QLatin1String(said)))) << said;
    }
}
