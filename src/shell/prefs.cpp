/*
 * Runs the System Preferences dialog, which has three tabs. General holds option boxes, drive
 * lists, the rate basis, the backup folder and the error-log tools. Taxes holds a tax-line grid
 * bound to Data1, beside a second view of State and County that shares its model and current cell.
 * Security holds the owner and DEVELOPER passwords, an employee list bound to Data3, and
 * per-employee rights and report access. The constructor builds the tabs and then loads the data,
 * and Form_Activate re-applies the read-only and owner state on every show and after each
 * sub-screen. Done, Add Tax Line and closing all pass through TaxLineDone, so a tax line whose
 * State and County clash cannot be left behind.
 */
#include "shell/prefs.h"

#include "platform/db/dberror.h"

#include "core/browse.h"
#include "core/contextids.h"
#include "core/help.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "core/profilerequests.h"
#include "platform/basic.h"
#include "platform/db/database.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "platform/db/datagrid.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/prompter.h"
#include "platform/usernames.h"
#include "platform/volumes.h"
#include "shell/devpassword.h"
#include "shell/login.h"
#include "shell/mainmenu.h"
#include "shell/screens.h"
#include "shell/tcp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <functional>
#include <iterator>
#include <utility>

using namespace lmbas;
namespace prefs = shell::prefs;

namespace {

// Form_Activate appends this to the title when the user may not edit preferences; its endsWith
// check keeps repeated activations from appending it twice.
const QString kReadOnly = QStringLiteral("   [READ ONLY]");

// The tax grid's columns in order: caption and field.
const char* const kTaxColumns[][2] = {
    {"State", "State"},          {"County", "County"},       {"State ID", "StateID"},
    {"Credit Trade-In", "Allow"}, {"Sell Price%", "SellRate"}, {"LA&H%", "LahRate"},
    {"Warranty%", "WarrRate"},   {"Admin Fee%", "AdminRate"}, {"Title%", "TitleRate"},
    {"U.C.C.%", "UCCRate"},      {"V.S.I.%", "VSIRate"},     {"Other Fin1%", "OtherRate"},
    {"Other Fin2%", "Rate1"},    {"GAP Ins%", "GapRate"},    {"Flat Tax$", "FlatRate"},
    {"Local Tax%", "Rate2"},     {"Local Tax Cap$", "Text1"},
};
// These index kTaxColumns, so they must follow its order: State is entry 0 and County entry 1.
constexpr int StateColumn = 0;
constexpr int CountyColumn = 1;

// Entry 3 is the Credit Trade-In field "Allow", and entry 15 is "Rate2", the last percentage
// before the cap.
constexpr int AllowColumn = 3;
constexpr int LocalTaxColumn = 15;

// Rate columns run from 4 to 15 (SellRate through Rate2), including FlatRate at 14. Column 16, the
// Local Tax Cap, falls outside and so gets the capitals rule and plain text storage. For example,
// column 14 gives true and column 16 gives false.
bool isRateColumn(int column)
{
    return column > AllowColumn && column <= LocalTaxColumn;
}

// An information box of two paragraphs.
void showNotice(const QString& first, const QString& second, const QString& title)
{
    // The two "\r" separators leave a blank line between the paragraphs in the message box.
    lm::MsgBox(first + QStringLiteral("\r\r") + second, lm::vbInformation, title);
}

// The tax grid's cells. A rate is kept as typed, to the precision of its
// field (the editor Qt gives a number would round it to two decimals);
// letters arrive as capitals. Enter commits a cell as Tab does, and both go
// on in reading order, across the held columns and the rest of the grid.
class TaxCellDelegate : public QStyledItemDelegate {
public:
    using MoveOn = std::function<void(const QModelIndex& from, bool back)>;
    // The rules object is not owned here. moveOn is called after Enter or Tab has committed a
    // cell, with the cell that was left.
    TaxCellDelegate(lm::EntryRules* rules, MoveOn moveOn, QObject* parent)
        : QStyledItemDelegate(parent), m_rules(rules), m_moveOn(std::move(moveOn))
    {
    }

    // The Allow column keeps Qt's default editor for its data. Every other column gets a line edit
    // with the Decimal or Upper key rule. Each editor is recorded with a persistent index, so the
    // key filter can still find its cell if rows move while it is open.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = nullptr;
        if (index.column() == AllowColumn) {
            editor = QStyledItemDelegate::createEditor(parent, option, index);
        } else {
            auto* box = new QLineEdit(parent);
            // The grid's own keys: the form's Enter would take the focus out of the cell.
            m_rules->exclude(box).keys(box, isRateColumn(index.column()) ? lm::KeyRule::Decimal : lm::KeyRule::Upper);
            editor = box;
        }
        // The base class may return no editor; only real editors are recorded.
        if (editor)
            m_cells.insert(editor, QPersistentModelIndex(index));
        return editor;
    }
    // The entry is removed before the base class deletes the editor, so m_cells never holds a
    // pointer to a deleted widget.
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        m_cells.remove(editor);
        QStyledItemDelegate::destroyEditor(editor, index);
    }
    // The line edit gets the EditRole text as stored, not the display form, so the stored
    // precision is what the user sees while typing.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QLineEdit*>(editor))
            box->setText(index.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    // Editors that are not line edits, such as the Allow cell's, use Qt's default handling. Rate
    // text goes through lm::TypedFigure before it is stored; other text is stored as typed.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* box = qobject_cast<QLineEdit*>(editor);
        if (!box) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        if (isRateColumn(index.column()))
            model->setData(index, lm::TypedFigure(box->text()), Qt::EditRole);
        else
            model->setData(index, box->text(), Qt::EditRole);
    }

protected:
    // Qt installs the delegate as an event filter on each editor, so this sees the keys typed in a
    // cell. Ctrl+Enter and other modified keys fall through to the base class.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(watched);
        if (editor && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The keypad flag is dropped so that the number pad's Enter counts as a plain Enter.
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
            const bool tab = key->key() == Qt::Key_Tab && mods == Qt::NoModifier;
            // Shift+Tab may arrive either as Backtab or as Tab with Shift, depending on the
            // platform, so both are treated as moving back.
            const bool back = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && mods == Qt::ShiftModifier);
            if (enter || tab || back) {
                // The cell is looked up before closeEditor, because closing leads to
                // destroyEditor, which removes the editor from m_cells.
                const QModelIndex from = m_cells.value(editor);
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                // The persistent index becomes invalid if its row was removed meanwhile; then
                // nothing moves.
                if (from.isValid())
                    m_moveOn(from, back);
                // The key is consumed so the view does not also move the cursor by its own Tab
                // handling.
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

public:
    // What is typed in an open cell goes into its line, as leaving the cell does.
    void commitOpenCells()
    {
        // keys() returns a copy, which matters because each closeEditor removes an entry from
        // m_cells during the loop.
        for (QWidget* editor : m_cells.keys()) {
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

private:
    lm::EntryRules* m_rules;
    MoveOn m_moveOn;
    // It is mutable because createEditor and destroyEditor are const overrides.
    mutable QHash<QWidget*, QPersistentModelIndex> m_cells;
};

// Pads a label with dots to 34 characters, with never fewer than three dots. For example, "Sales"
// (5 characters) gets a space and 29 dots, while a 33-character label gets max(3, 1) = 3 dots.
QString dotLeader(const QString& label)
{
    return label + QLatin1Char(' ') + QString(qMax(3, 34 - int(label.size())), QLatin1Char('.'));
}

// Who else has the user name `userName`, or one the person typing cannot tell
// from it: a built-in log-on, or the employee other than `ownId` as the list
// shows him, with his ID; "" when no one has it. A log-on finds one profile
// by its name: a second one of that name could never log on.
QString UserNameHolder(const QString& userName, const QString& ownId)
{
    // A built-in log-on name is caught before any employee query is made.
    if (const QString builtIn = lm::BuiltInLogOn(userName); !builtIn.isEmpty())
        return QStringLiteral("the %1 log-on").arg(builtIn);
    // All employees are read in Emp_ID order, so when several clash, the lowest ID is the one
    // reported.
    const lm::QueryResult employees = lm::Database::open(MainDBPath)->query(
        QStringLiteral("Select [Emp_ID], [FName], [LName] From Employees Order By [Emp_ID]"));
    for (const QVariantList& row : employees.rows) {
        const QString id = row.value(0).toString();
        // ownId is trimmed before comparing, so the employee being saved never clashes with
        // himself.
        if (id == ownId.trimmed())
            continue;
        QString name, password, rights;
        // Each employee costs one GetUserProfile call; an employee without a profile has no user
        // name to clash with.
        if (GetUserProfile(id, name, password, rights, nullptr) && lm::SameUserName(name, userName))
            return QStringLiteral("%1 (Employee ID %2)").arg(prefs::EmployeeUserName(row.value(1), row.value(2)), id);
    }
    return {};
}

} // namespace

frmPref::frmPref()
{
    setObjectName(QStringLiteral("frmPref"));
    setWindowTitle(QStringLiteral("System Preferences"));
    // Only a title bar and a close button are shown, with no minimize or maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* top = new QLabel(
        QStringLiteral("Set your system preferences on the three tabs below to customize the application."), this);
    LM_NEW(tabPref, this);
    // m_rules must exist before buildTaxes, which hands it to both grid delegates.
    m_rules = new lm::EntryRules(this);
    // The order in which the pages are added fixes the tab indices that Taxes and Security compare
    // against and that cmdHelp_Click maps to help pages 0 to 2.
    buildGeneral(lm::AddPage(tabPref, QStringLiteral("tabGeneral"), QStringLiteral("&General")));
    buildTaxes(lm::AddPage(tabPref, QStringLiteral("tabTaxes"), QStringLiteral("&Taxes")));
    buildSecurity(lm::AddPage(tabPref, QStringLiteral("tabSec"), QStringLiteral("&Security")));
    LM_NEW(cmdHelp, QStringLiteral("&Help"), this)->setAutoDefault(false);
    cmdHelp->setToolTip(QStringLiteral("Display help for this screen."));
    LM_NEW(cmdDone, QStringLiteral("&Done"), this)->setAutoDefault(false);
    cmdDone->setToolTip(QStringLiteral("Exit the System Prefrences screen."));
    lm::VBox(this, {top, {tabPref, 1}, lm::ButtonRow({cmdHelp, cmdDone}, lm::Align::Right)});
    resize(900, 640);

    // Every typed letter arrives as a capital; the drives come from their lists only.
    // Enter moves on along the tab order.
    m_rules->capitals()
        .enterMoves(lm::EnterOrder().skipUnavailable())
        .keys({cboDrive, cboBU}, lm::KeyRule::NoTyping);

    // currentChanged fires after the switch, so the tab being left comes from m_currentTab, not
    // from the argument. That is also why the profile question for the Security tab comes once
    // that tab is already gone.
    connect(tabPref, &QTabWidget::currentChanged, this, [this](int tab) {
        tabPref_Changing(m_currentTab);
        m_currentTab = tab;
        lm::ProcScope scope("PREF.FRM", "tabPref_Click");
        // Rights are loaded only on entering Security; Get_Rights itself also refuses on any other
        // tab.
        if (tab == Security)
            lm::Trap([this] { Get_Rights(); });
        // labID is refreshed from the hidden bound labEmpID on every tab change.
        lm::Trap([this] { labID->setText(labEmpID->text()); });
    });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });

    // Each load step has its own wrapper, and the later steps run whatever an earlier one returns.
    lm::ProcScope scope("PREF.FRM", "Form_Load");
    lm::Trap([] { LogUsage(QStringLiteral("IN"), QStringLiteral("frmPref")); });
    lm::Trap([this] {
        // Tax lines come from the Taxes table of SysDBPath, and employees come from MainDBPath
        // sorted by last name, which is the order dbgList shows.
        Data1->setDatabaseName(SysDBPath);
        Data1->setRecordSource(QStringLiteral("Taxes"));
        Data1->Refresh();
        Data3->setDatabaseName(MainDBPath);
        Data3->setRecordSource(QStringLiteral("Select * From Employees Order By LName Asc"));
        Data3->Refresh();
    });
    lm::Trap([this] {
        Get_Drives();
        // The drive lists are filled first so that showChoice can find the stored drives; a stored
        // drive that is missing is inserted at the top.
        showOptions(prefs::ReadOptions());
    });
    // This arms the County notice for this opening of the screen; dbgTaxes_ColChange shows it once
    // and then clears the flag.
    m_countyNotice = true;
    lm::Trap([this] {
        QString user, corp;
        GetUserData(user, corp);
        if (lm::Val(corp) > 1001)
            cmdSetup->hide();
    });
}

frmPref::~frmPref() = default;

// ---------------------------------------------------------------------------
// Building the tabs

void frmPref::buildGeneral(QWidget* page)
{
    LM_NEW(fraGeneral, QStringLiteral("General Preferences"), page);
    const QStringList captions = {
        QStringLiteral("&Show Tip Of The Day At Startup."),
        QStringLiteral("Show &Tool Tips On All Major Controls."),
        QStringLiteral("&Enable Company Switching From Main Menu."),
        QStringLiteral("&Prompt Me To Backup My Data Before Exiting."),
        QStringLiteral("Beep When &Recording A Transaction."),
        QStringLiteral("Always Show Reminders At Startup."),
        QStringLiteral("&VIN De-Coder Utility On."),
        QStringLiteral("Auto Fill &Zip Codes Whenever Possible."),
        QStringLiteral("Activate Security (always require a password to access LOTMARK)."),
        QStringLiteral("Clear disks before copying."),
        QStringLiteral("Only users logged on with the owner's password can edit delivered deals."),
    };
    // This creates chkOptions 0 to 10 from the captions. Boxes 0 to 7 go into the left column and
    // 9 into the backup frame, while 8 and 10 are moved to the Security tab by buildSecurity.
    lm::AddElements(chkOptions, 0, captions, fraGeneral);

    auto* panDrive = lm::Named(new QGroupBox(QStringLiteral("Install Forms And Reports From Source Drive"), fraGeneral),
                               "panDrive");
    // cboDrive and cboBU are filled by Get_Drives, and the NoTyping key rule set in the
    // constructor keeps their text to list entries.
    LM_NEW(cboDrive, panDrive);
    lm::VBox(panDrive, {cboDrive});
    auto* panBasis = lm::Named(
        new QGroupBox(QStringLiteral("Rate Basis for loan calculations .......... (DAYS)"), fraGeneral), "panBasis");
    LM_NEW(cboBasis, panBasis)->addItems({QStringLiteral("360"), QStringLiteral("365")});
    lm::VBox(panBasis, {cboBasis});

    auto* fraBackup = lm::Named(new QGroupBox(QStringLiteral("Backup/Restore Directory"), fraGeneral), "fraBackup");
    LM_NEW(cboBU, fraBackup);
    LM_NEW(labPath, fraBackup)->setFrameShape(QFrame::Panel);
    labPath->setFrameShadow(QFrame::Sunken);
    labPath->setMinimumWidth(220);
    labPath->setCursor(Qt::PointingHandCursor);
    // A click on the path label reaches labPath_Click through frmPref::eventFilter on mouse
    // release, and only while the label is enabled.
    labPath->installEventFilter(this);
    lm::LabelledRows(fraBackup, {{"DRIVE:", cboBU}, {"Optional Folder Directory", labPath}, {chkOptions(9)}});

    LM_NEW(Command2, QStringLiteral("Reset all one time system messages so they are displayed again"), fraGeneral)
        ->setAutoDefault(false);
    LM_NEW(cmdSetup, QStringLiteral("Server Account Setup"), fraGeneral)->setAutoDefault(false);
    // The account set-up is a screen of its own; until it exists the button is off.
    cmdSetup->setEnabled(shell::HasScreen(QStringLiteral("frmSetup")));

    auto* fraSupport = lm::Named(new QGroupBox(QStringLiteral("Support Utility"), fraGeneral), "fraSupport");
    LM_NEW(panELog, QStringLiteral("Ready"), fraSupport)->setFrameShape(QFrame::Panel);
    panELog->setFrameShadow(QFrame::Sunken);
    panELog->setAlignment(Qt::AlignCenter);
    // The "State" property is 0 for Ready and 3 while tracking; cmdLogStart_Click, Form_Activate
    // and cmdLogSend_Click switch it along with the text and colour.
    panELog->setProperty("State", 0);
    // The Start Log button is element 2 of cmdLogStart; it is always addressed as cmdLogStart(2).
    lm::AddElements(cmdLogStart, 2, {QStringLiteral("&Start Log")}, fraSupport);
    LM_NEW(cmdLogSend, QStringLiteral("Send &Log"), fraSupport);
    lm::VBox(fraSupport, {panELog, lm::ButtonRow({cmdLogStart(2), cmdLogSend})});

    auto* checks = lm::VBox(nullptr, {});
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7})
        checks->addWidget(chkOptions(i));
    checks->addStretch();
    lm::Grid(fraGeneral, {{checks, lm::VBox(nullptr, {panDrive, panBasis, fraBackup, lm::Item::Stretch()})},
                          {Command2, cmdSetup},
                          {lm::Cell(fraSupport, 2)}});
    lm::VBox(page, {fraGeneral});

    // activated fires only on a user's choice, so showOptions filling the combo never runs
    // cboBU_Click and never clears the stored folder.
    connect(cboBU, qOverload<int>(&QComboBox::activated), this, [this] { cboBU_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(cmdLogStart(2), &QPushButton::clicked, this, [this] { cmdLogStart_Click(); });
    connect(cmdLogSend, &QPushButton::clicked, this, [this] { cmdLogSend_Click(); });
    // After the set-up screen closes, Form_Activate re-applies the read-only, owner and splitter
    // state.
    connect(cmdSetup, &QPushButton::clicked, this, [this] {
        lm::ProcScope scope("PREF.FRM", "cmdSetup_Click");
        lm::Trap([] { shell::OpenScreen(QStringLiteral("frmSetup")); });
        Form_Activate();
    });
}

void frmPref::buildTaxes(QWidget* page)
{
    LM_NEW(fraTaxes, QStringLiteral("Sales Taxes"), page);
    // Data1 is created here but opened only by the constructor's load step, after all tabs exist.
    Data1 = lm::Named(new lm::DataControl(this), "Data1");
    LM_NEW(splTaxes, Qt::Horizontal, fraTaxes);
    // The held view is added to the splitter first, so it sits at the left.
    LM_NEW(dbgTaxesHeld, splTaxes);
    LM_NEW(dbgTaxes, splTaxes);
    splTaxes->setChildrenCollapsible(false);
    LM_NEW(cmdAdd, QStringLiteral("&Add Tax Line"), fraTaxes)->setToolTip(QStringLiteral("Add a tax line."));
    cmdAdd->setAutoDefault(false);
    LM_NEW(cmdDelete, QStringLiteral("&Remove Tax Line"), fraTaxes)
        ->setToolTip(QStringLiteral("Removes the current tax line."));
    cmdDelete->setAutoDefault(false);
    LM_NEW(chkSplitter, QStringLiteral("Splitter Visible"), fraTaxes)
        ->setToolTip(QStringLiteral("Check this box to display the grid splitter."));
    auto* note = new QLabel(QStringLiteral("Use the grid above to configure the tax rates for each of the States that "
                                           "you retail cars in.  You can add one or more tax lines for each State."),
                            fraTaxes);
    note->setWordWrap(true);
    lm::VBox(fraTaxes, {{splTaxes, 1}, note, lm::ButtonRow({chkSplitter, cmdAdd, cmdDelete}, lm::Align::Right)});
    lm::VBox(page, {fraTaxes});

    dbgTaxes->setDataSource(Data1);
    // Columns follow kTaxColumns. Only rate columns get a range: FlatRate (column 14) gets an
    // amount range, and the others get a rate range.
    for (int c = 0; c < int(std::size(kTaxColumns)); ++c) {
        const QString field = QString::fromLatin1(kTaxColumns[c][1]);
        dbgTaxes->recordsetModel()->addColumn(field, QString::fromLatin1(kTaxColumns[c][0]));
        // The flat tax is an amount of money, every other figure a rate.
        if (isRateColumn(c))
            dbgTaxes->recordsetModel()->setRange(field, field == QLatin1String("FlatRate") ? lm::AmountRange()
                                                                                          : lm::RateRange());
    }
    // Selection is by cell, so the current index is a single cell that Tab and Enter can move one
    // step at a time.
    dbgTaxes->setSelectionBehavior(QAbstractItemView::SelectItems);
    const auto moveOn = [this](const QModelIndex& from, bool back) { TaxCellMoveOn(from, back); };
    // Each view has its own delegate, but both share the entry rules and the same move-on routine,
    // so moving works alike from either view.
    dbgTaxes->setItemDelegate(new TaxCellDelegate(m_rules, moveOn, dbgTaxes));
    // The held columns: the same rows, the same current cell.
    dbgTaxesHeld->setModel(dbgTaxes->model());
    dbgTaxesHeld->setSelectionModel(dbgTaxes->selectionModel());
    dbgTaxesHeld->setItemDelegate(new TaxCellDelegate(m_rules, moveOn, dbgTaxesHeld));
    dbgTaxesHeld->verticalHeader()->hide();
    // The held view shows only State and County; columns from StateID onward are hidden there.
    for (int c = CountyColumn + 1; c < int(std::size(kTaxColumns)); ++c)
        dbgTaxesHeld->setColumnHidden(c, true);
    // The held view has no scroll bar of its own. The two connections below keep the views at the
    // same row, and setValue with an unchanged value emits nothing, so the pair does not loop.
    dbgTaxesHeld->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both views report keys to frmPref::eventFilter, which handles Tab on a cell with no editor
    // open.
    dbgTaxes->installEventFilter(this);
    dbgTaxesHeld->installEventFilter(this);
    connect(dbgTaxes->verticalScrollBar(), &QScrollBar::valueChanged, dbgTaxesHeld->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(dbgTaxesHeld->verticalScrollBar(), &QScrollBar::valueChanged, dbgTaxes->verticalScrollBar(),
            &QScrollBar::setValue);
    splTaxes->setStretchFactor(1, 1);
    // A header click in either view sorts dbgTaxes; the column number is the same in both because
    // they share one model.
    for (QTableView* view : {static_cast<QTableView*>(dbgTaxes), dbgTaxesHeld})
        connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
            lm::ProcScope scope("PREF.FRM", "dbgTaxes_HeadClick");
            lm::Skip([this, column] { Record_Sort(dbgTaxes, column, Data1, 0); });
        });
    // When the row changes, the line just left must pass TaxLineLeft. If it does not, the cursor
    // goes back to that line's County. m_returningToLine stops the check from running again on the
    // currentChanged that this move itself causes. Example: moving from row 2, column 5 to row 3
    // with a clash puts the cursor on row 2, column 1.
    connect(dbgTaxes->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // A line is typed in reading order, so its State and County
                // are checked together once the line is left.
                if (current.isValid() && previous.isValid() && current.row() != previous.row() && !m_returningToLine
                    && !TaxLineLeft(previous.row())) {
                    m_returningToLine = true;
                    dbgTaxes->setCurrentIndex(previous.siblingAtColumn(CountyColumn));
                    m_returningToLine = false;
                    return;
                }
                // A refused move has already returned, so the column handler sees only moves that
                // were accepted, plus the County move made by the return to the line.
                if (current.isValid() && current.column() != previous.column())
                    dbgTaxes_ColChange(current.column());
            });
    // A line the table refuses is told as the data control tells it.
    connect(dbgTaxes->recordsetModel(), &lm::RecordsetModel::Error, this, [](int, const QString& description) {
        lm::MsgBox(description, lm::vbExclamation);
    });

    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(chkSplitter, &QCheckBox::clicked, this, [this] { chkSplitter_Click(); });
}

void frmPref::buildSecurity(QWidget* page)
{
    LM_NEW(labSecurity, QStringLiteral("To edit security options you must have administrative rights!  Log on again "
                                       "with the Owner's password and try again..."),
           page)
        ->setWordWrap(true);
    // A click on the icon reaches Image1_Click through frmPref::eventFilter.
    LM_NEW(Image1, page)->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    Image1->setToolTip(QStringLiteral("Forgot the owner's password?"));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);

    LM_NEW(fraSecurity, page);
    LM_NEW(labOwner, QStringLiteral("OWNER"), fraSecurity)->setToolTip(QStringLiteral("Owner's permanent user name."));
    // txtPassword(0) is the owner's password and txtPassword(1) the selected employee's profile
    // password; both get the same length limit and validator.
    lm::AddElements(txtPassword, 0, 1, fraSecurity);
    txtPassword(0)->setToolTip(QStringLiteral("Owner's global access password."));
    for (QLineEdit* box : txtPassword.controls()) {
        box->setEchoMode(QLineEdit::Password);
        box->setMaxLength(frmLogin::PasswordLength); // no longer than the log-on takes
        // Capitals and digits only (letters arrive as capitals).
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Z0-9]*")), box));
    }
    auto* ownerNote = new QLabel(QStringLiteral("This password has global access to every screen and every profile.  "
                                                "Leave the box empty to keep the owner's password as it is."),
                                 fraSecurity);
    ownerNote->setWordWrap(true);
    LM_NEW(labDeveloper, QStringLiteral("DEVELOPER"), fraSecurity)
        ->setToolTip(QStringLiteral("The built-in log-on for support work."));
    LM_NEW(txtDevPassword, fraSecurity)->setEchoMode(QLineEdit::Password);
    txtDevPassword->setMaxLength(frmLogin::PasswordLength);
    txtDevPassword->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Z0-9]*")), txtDevPassword));
    txtDevPassword->setToolTip(QStringLiteral("Password of the DEVELOPER log-on."));
    auto* developerNote = new QLabel(QStringLiteral("The DEVELOPER log-on has every right and stays off until a "
                                                    "password is set here.  Leave the box empty to keep it as it is."),
                                     fraSecurity);
    developerNote->setWordWrap(true);
    // These two option boxes belong to the General list's index range but are placed on the
    // Security tab, in the owner grid below.
    chkOptions(8)->setParent(fraSecurity);
    chkOptions(10)->setParent(fraSecurity);

    // Data3 drives both dbgList and the hidden labEmpID, so labEmpID always holds the Emp_ID of
    // the employee selected in the list.
    Data3 = lm::Named(new lm::DataControl(this), "Data3");
    LM_NEW(dbgList, fraSecurity);
    dbgList->setDataSource(Data3);
    dbgList->recordsetModel()->addColumn(QStringLiteral("LName"), QStringLiteral("Last Name"), false);
    dbgList->recordsetModel()->addColumn(QStringLiteral("FName"), QStringLiteral("First Name"), false);
    dbgList->horizontalHeader()->setStretchLastSection(true);
    dbgList->setToolTip(QStringLiteral("Select An Employee"));
    LM_NEW(labEmpID, fraSecurity)->hide();
    labEmpID->setDataSource(Data3, QStringLiteral("Emp_ID"));
    LM_NEW(labID, fraSecurity);
    LM_NEW(txtUser, fraSecurity);
    LM_NEW(cmdSave, QStringLiteral("&Save"), fraSecurity)->setToolTip(QStringLiteral("Save current profile"));
    cmdSave->setAutoDefault(false);
    LM_NEW(cmdDel, QStringLiteral("&Delete"), fraSecurity)->setToolTip(QStringLiteral("Delete current profile"));
    cmdDel->setAutoDefault(false);

    LM_NEW(fraPermissions, QStringLiteral("Permissions"), fraSecurity);
    LM_NEW(tabSecurity, fraPermissions);
    QWidget* pages[3] = {lm::AddPage(tabSecurity, QStringLiteral("tabPage1"), QStringLiteral("Page &1")),
                         lm::AddPage(tabSecurity, QStringLiteral("tabPage2"), QStringLiteral("Page &2")),
                         lm::AddPage(tabSecurity, QStringLiteral("tabPage3"), QStringLiteral("Page &3"))};
    QGridLayout* grids[3];
    for (int p = 0; p < 3; ++p)
        grids[p] = lm::Grid(pages[p], {{"Screen", "Access Level"}});
    // This creates optRights 0 to RightCount - 1. Each right's page field is 1-based, so page 1
    // goes to pages[0], and its row is appended after the ones already in that page's grid.
    lm::AddElements(optRights, 0, prefs::RightCount - 1, fraPermissions);
    for (int i = 0; i < prefs::RightCount; ++i) {
        const prefs::RightDef& def = prefs::Right(i);
        optRights(i)->setParent(pages[def.page - 1]);
        optRights(i)->addItems(def.choices);
        QGridLayout* grid = grids[def.page - 1];
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(dotLeader(QString::fromLatin1(def.label)), pages[def.page - 1]), row, 0);
        grid->addWidget(optRights(i), row, 1);
        // A user's choice marks the profile changed and re-applies the cost block, which may
        // change other levels and lock the reports level.
        connect(optRights(i), qOverload<int>(&QComboBox::activated), this, [this] {
            lm::ProcScope scope("PREF.FRM", "optRights_Click");
            cmdSave->setEnabled(true);
            lm::Trap([this] { applyCostBlock(); });
        });
    }
    auto* costNote = new QLabel(QStringLiteral("* NOTE: Marking this option as yes will accomplish the following ...\n"
                                               "1) Block all costs and profits on the Inventory & Deal Editor screens.\n"
                                               "2) Block access to commission info on the Deal Editor screen.\n"
                                               "3) Block access to the Employee tab on the System Data screen.\n"
                                               "** If you select this option make sure you block access to any "
                                               "reports that show cost figures."),
                                pages[2]);
    costNote->setWordWrap(true);
    // The note spans both columns beneath the last right on page 3.
    grids[2]->addWidget(costNote, grids[2]->rowCount(), 0, 1, 2);
    // A stretch after the last row keeps the rows packed at the top of each page.
    for (QGridLayout* grid : grids)
        grid->setRowStretch(grid->rowCount(), 1);

    QWidget* reports = lm::AddPage(tabSecurity, QStringLiteral("tabReports"), QStringLiteral("Repo&rts"));
    // Selection and check state are kept mirrored: each handler below sets the other only when it
    // differs, so one round settles them.
    LM_NEW(lstReports, reports)->setSelectionMode(QAbstractItemView::MultiSelection);
    // Caption label element 1 is the only one created.
    lm::AddElements(labCaption, 1, 1, reports);
    lm::AddElements(Command1, 0, {QStringLiteral("Select &All"), QStringLiteral("De-Select All")}, reports);
    lm::VBox(reports, {new QLabel(QStringLiteral("Put a check mark next to all the reports that this user can access."),
                                  reports),
                       new QLabel(QStringLiteral("Report Access List"), reports), {lstReports, 1}, labCaption(1),
                       lm::ButtonRow({Command1(0), Command1(1)})});
    lm::VBox(fraPermissions, {tabSecurity});

    QGridLayout* owner = lm::Grid(nullptr, {{labOwner, txtPassword(0), ownerNote},
                                            {labDeveloper, txtDevPassword, developerNote},
                                            {lm::Cell(chkOptions(8), 3)},
                                            {lm::Cell(chkOptions(10), 3)}});
    owner->setColumnStretch(2, 1);
    QGridLayout* profile =
        lm::Grid(nullptr, {{"Employee ID", labID, "User Name", txtUser, "Password", txtPassword(1), cmdSave, cmdDel}});
    profile->setColumnStretch(3, 1);
    lm::VBox(fraSecurity, {owner, profile,
                           lm::HBox(nullptr, {lm::VBox(nullptr, {new QLabel(QStringLiteral("Select An Employee"),
                                                                             fraSecurity),
                                                                  {dbgList, 1}}),
                                              {fraPermissions, 2}})});
    lm::VBox(page, {lm::HBox(nullptr, {{labSecurity, 1}, Image1}), {fraSecurity, 1}});
    labSecurity->hide();

    connect(Data3, &lm::DataControl::Reposition, this, [this] { Data3_Reposition(); });
    // A blank name leaves the previous title in place.
    connect(txtUser, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.trimmed().isEmpty())
            fraPermissions->setTitle(QStringLiteral("Permissions for : ") + text.trimmed());
    });
    // textEdited fires only for typing, so the password that Get_Rights fills in does not enable
    // Save.
    connect(txtPassword(1), &QLineEdit::textEdited, this, [this] { cmdSave->setEnabled(true); });
    // A check-box list: the checked reports are the selected ones.
    connect(lstReports, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const bool on = item->checkState() == Qt::Checked;
        if (item->isSelected() != on)
            item->setSelected(on);
    });
    connect(lstReports, &QListWidget::itemSelectionChanged, this, [this] {
        for (int i = 0; i < lstReports->count(); ++i) {
            QListWidgetItem* item = lstReports->item(i);
            const Qt::CheckState want = item->isSelected() ? Qt::Checked : Qt::Unchecked;
            if (item->checkState() != want)
                item->setCheckState(want);
        }
    });
    // Only the owner gets the report caption and an enabled Save from a click; for anyone else the
    // click changes only the check mark.
    connect(lstReports, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        lm::ProcScope scope("PREF.FRM", "lstReports_Click");
        if (!CurrentUser.IsOwner)
            return;
        lm::Trap([this, item] { labCaption(1)->setText(frmInfo::ReportCaption(item->text())); });
        cmdSave->setEnabled(true);
    });
    // Select All and De-Select All change the selection, and the itemSelectionChanged handler
    // brings the check marks into line with it.
    connect(Command1(0), &QPushButton::clicked, this, [this] { lstReports->selectAll(); });
    connect(Command1(1), &QPushButton::clicked, this, [this] { lstReports->clearSelection(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    // Save starts off and is switched on only by a user's change of rights, password or reports.
    cmdSave->setEnabled(false);
}

// ---------------------------------------------------------------------------
// Load, activation, tabs, Done

void frmPref::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Form_Activate runs on every show; labPath_Click and the set-up button also call it after
    // their sub-screens.
    Form_Activate();
}

bool frmPref::eventFilter(QObject* watched, QEvent* event)
{
    // When an editor is open, its keys reach the delegate's filter instead; here the view itself
    // has the focus.
    if (event->type() == QEvent::KeyPress && (watched == dbgTaxes || watched == dbgTaxesHeld)) {
        // Tab on a cell not being typed in moves one cell in reading order,
        // from the held columns into the others and back.
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool back = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && mods == Qt::ShiftModifier);
        const auto* view = static_cast<QTableView*>(watched);
        if ((back || (key->key() == Qt::Key_Tab && mods == Qt::NoModifier)) && view->currentIndex().isValid()
            && !view->indexWidget(view->currentIndex())) {
            TaxCellMoveOn(view->currentIndex(), back);
            return true;
        }
    }
    // The click is handled, but the event still goes on to the base filter and is not consumed.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == labPath && labPath->isEnabled())
            labPath_Click();
        else if (watched == Image1)
            Image1_Click();
    }
    return QDialog::eventFilter(watched, event);
}

void frmPref::Form_Activate()
{
    lm::ProcScope scope("PREF.FRM", "Form_Activate");
    // If the tips check fails, none of the later steps run.
    if (!lm::Trap([this] { Chk_ShutOffTips(this); }))
        return;
    lm::Skip([this] {
        // For a user without preference rights under security, General and Taxes are disabled;
        // nothing in this file enables them again.
        if (SecurityOn && CurrentUser.Preferences != 1) {
            if (!windowTitle().endsWith(kReadOnly))
                setWindowTitle(windowTitle() + kReadOnly);
            fraGeneral->setEnabled(false);
            fraTaxes->setEnabled(false);
        }
    });
    // The server never gives a password back: the owner's box starts empty,
    // and left empty it keeps the owner's password.
    lm::Skip([this] {
        txtPassword(0)->clear();
        txtDevPassword->clear();
        const bool on = SecurityIsOn();
        chkOptions(8)->setChecked(on);
        // The server takes these from the OWNER log-on only, with security on
        // or off; the DEVELOPER sees them but cannot change them.
        m_ownerFieldsLocked = CurrentUser.IsDeveloper != 0;
        for (QWidget* w : {static_cast<QWidget*>(txtPassword(0)), static_cast<QWidget*>(txtDevPassword),
                           static_cast<QWidget*>(chkOptions(8))}) {
            w->setEnabled(!m_ownerFieldsLocked);
        }
    });
    lm::Skip([this] {
        QGuiApplication::restoreOverrideCursor();
        cmdDone->setFocus();
    });
    lm::Skip([this] {
        const bool owner = CurrentUser.IsOwner != 0;
        // Only the owner sees the security frame; Get_Rights uses its hidden state to decide
        // whether to show a missing-profile notice.
        fraSecurity->setVisible(owner);
        labSecurity->setVisible(!owner);
    });
    lm::Skip([this] {
        // The stored splitter setting is reread on every activation, so a tick not yet stored
        // gives way to the stored one.
        chkSplitter->setChecked(prefs::ReadOptions().splitter);
        chkSplitter_Click();
    });
    // The report list is built once, because later activations would add every file again.
    if (m_firstActivation) {
        m_firstActivation = false;
        lm::Skip([this] { BulidReportList(); });
    }
    lm::Skip([this] {
        // ErrorLogStarted outlives the dialog, so a log started on an earlier visit shows as
        // tracking again.
        if (ErrorLogStarted) {
            panELog->setText(QStringLiteral("Tracking Initiated"));
            panELog->setProperty("State", 3);
            panELog->setStyleSheet(QStringLiteral("background: #ffe08a;"));
        }
    });
}

void frmPref::tabPref_Changing(int leaving)
{
    lm::ProcScope scope("PREF.FRM", "tabPref_BeforeClick");
    // leaving is the previous tab's index, so the profile question comes only when Security is the
    // tab being left.
    if (leaving == Security)
        lm::Trap([this] { AskToSaveProfile(); });
}

void frmPref::cmdHelp_Click()
{
    lm::ProcScope scope("PREF.FRM", "cmdHelp_Click");
    const int tab = tabPref->currentIndex();
    // The current tab index picks one of the three preferences help pages.
    if (tab >= 0 && tab < 3)
        lm::Trap([tab] { ContextIDs::Help_Context(help::PreferencesPages[tab]); });
}

void frmPref::cmdDone_Click()
{
    lm::ProcScope scope("PREF.FRM", "cmdDone_Click");
    // Sent blank, the owner's password stays as it is (a new server takes
    // its default owner password).
    const QString owner = txtPassword(0)->text().trimmed();
    // The steps run in order, and any failure leaves the dialog open. Those steps are: the tax
    // line check, the profile question, sending a transaction when something changed, storing the
    // splitter and the options, the owner's profile, then reloading settings and updating the main
    // menu.
    if (!TaxLineDone())
        return;
    if (!lm::Trap([this] { AskToSaveProfile(); }))
        return;
    const prefs::Options shown = shownOptions();
    if (!lm::Trap([&] {
            const prefs::Options stored = prefs::ReadOptions();
            // A transaction is sent when the form reports a change or any shown option differs
            // from the stored one.
            if (FormChanged(this) || shown.chkOptions != stored.chkOptions || shown.formsDrive != stored.formsDrive
                || shown.rateBasis != stored.rateBasis || shown.backupDrive != stored.backupDrive
                || shown.backupPath != stored.backupPath || shown.splitter != stored.splitter)
                Transaction_Snd();
        }))
        return;
    if (!lm::Trap([&] { prefs::SaveSplitter(shown.splitter); }))
        return;
    if (!lm::Trap([&] { prefs::SaveOptionValues(shown); }))
        return;
    // Only the owner sees the owner's boxes; nobody else's Done may set them.
    if (CurrentUser.IsOwner && !m_ownerFieldsLocked) {
        bool saved = false;
        if (!lm::Trap([&] {
                // Because of the &&, the DEVELOPER password is only sent once the owner's profile
                // has saved; empty boxes keep the stored passwords.
                saved = SaveOwnerProfile(owner, chkOptions(8)->isChecked() ? 1 : 0)
                        && shell::SetDeveloperPassword(txtDevPassword->text().trimmed());
            }))
            return;
        // By this point the options are already stored; only the owner's part failed, and the
        // dialog stays open.
        if (!saved) {
            lm::MsgBox(QStringLiteral("The server did not save the owner's password, the DEVELOPER password or "
                                      "\"Activate Security\": it takes them from the OWNER log-on only."),
                       lm::vbExclamation, QStringLiteral("Security"));
            return;
        }
    }
    if (!lm::Trap([] { GetApp_Settings(); }))
        return;
    if (!lm::Trap([] { frmMain::Update_ActiveDlr(); }))
        return;
    lm::Unload(this);
}

void frmPref::formUnload()
{
    // This pairs with the "IN" usage entry written by the constructor.
    lm::Skip([] { LogUsage(QStringLiteral("OUT"), QStringLiteral("frmPref")); });
}

// ---------------------------------------------------------------------------
// General

void frmPref::Get_Drives()
{
    lm::ProcScope scope("PREF.FRM", "Get_Drives");
    // Both lists are emptied first, so repeated calls never duplicate drives.
    lm::Skip([this] {
        cboBU->clear();
        cboDrive->clear();
    });
    lm::Skip([this] {
        // The forms and backup lists are built from the mounted volumes and the currently mapped
        // drive letters.
        const prefs::DriveLists lists = prefs::MakeDriveLists(lm::volumeList().volumes(), lm::mounter().mappings().keys());
        cboDrive->addItems(lists.forms);
        cboBU->addItems(lists.backup);
    });
}

namespace {
// Shows a stored drive even when this computer has no such drive now.
void showChoice(QComboBox* combo, const QString& value)
{
    // A stored value missing from the list is inserted at index 0 and chosen. An empty stored
    // value that is not found leaves no selection (index -1). Example: a stored "Q:" on a computer
    // without Q: becomes the first entry.
    int at = combo->findText(value);
    if (at < 0 && !value.isEmpty()) {
        combo->insertItem(0, value);
        at = 0;
    }
    combo->setCurrentIndex(at);
}
} // namespace

void frmPref::showOptions(const prefs::Options& o)
{
    // The SecuritySwitch box is skipped because Form_Activate sets it from SecurityIsOn, not from
    // the stored options.
    for (int i = 0; i < prefs::OptionCount; ++i)
        if (i != prefs::SecuritySwitch)
            chkOptions(i)->setChecked(o.chkOptions[size_t(i)]);
    showChoice(cboDrive, o.formsDrive);
    showChoice(cboBasis, o.rateBasis);
    showChoice(cboBU, o.backupDrive);
    labPath->setText(o.backupPath);
    chkSplitter->setChecked(o.splitter);
}

prefs::Options frmPref::shownOptions() const
{
    prefs::Options o;
    // The SecuritySwitch slot is not read from its box; it keeps the value a fresh prefs::Options
    // gives it.
    for (int i = 0; i < prefs::OptionCount; ++i)
        if (i != prefs::SecuritySwitch)
            o.chkOptions[size_t(i)] = chkOptions(i)->isChecked();
    o.formsDrive = cboDrive->currentText();
    o.rateBasis = cboBasis->currentText();
    o.backupDrive = cboBU->currentText();
    o.backupPath = labPath->text();
    o.splitter = chkSplitter->isChecked();
    return o;
}

void frmPref::cboBU_Click()
{
    lm::ProcScope scope("PREF.FRM", "cboBU_Click");
    const QString drive = cboBU->currentText();
    lm::Trap([this, &drive] {
        // The Clear Disks option is offered only for drive types where prefs::ClearDisksApplies
        // holds; on any other drive it is also unticked.
        if (prefs::ClearDisksApplies(Drive_Type(drive))) {
            chkOptions(prefs::ClearDisks)->setEnabled(true);
        } else {
            chkOptions(prefs::ClearDisks)->setEnabled(false);
            chkOptions(prefs::ClearDisks)->setChecked(false);
        }
    });
    // The stored folder belongs to the stored drive.
    lm::Trap([this, &drive] {
        if (drive != prefs::ReadOptions().backupDrive)
            labPath->clear();
    });
}

void frmPref::labPath_Click()
{
    lm::ProcScope scope("PREF.FRM", "labPath_Click");
    const QString drive = cboBU->currentText();
    QString folder = labPath->text();
    try {
        // BrowsePath is shared with frmBrowse: it carries the start folder in and the chosen path
        // out.
        BrowsePath = prefs::ChooserStart(drive, folder);
        // The shown options are stored before the chooser opens, so the Form_Activate at the end
        // rereads the splitter setting the user left on screen.
        prefs::SaveOptionValues(shownOptions());
        lm::ShowModal<frmBrowse>();
        // Cancelled: the folder chosen before stays.
        if (!BrowsePath.isEmpty())
            folder = prefs::FolderOnDrive(drive, BrowsePath);
    } catch (const std::exception&) {
        // Only std::exception is caught here; the folder is then cleared, not kept.
        folder.clear();
    }
    labPath->setText(folder);
    Form_Activate();
}

void frmPref::Command2_Click()
{
    lm::ProcScope scope("PREF.FRM", "Command2_Click");
    if (!lm::Trap([] { prefs::ResetOneTimeMessages(); }))
        return;
    lm::MsgBox(QStringLiteral("All one time system messages have been reset!"), lm::vbInformation,
               QStringLiteral("Notice"));
}

void frmPref::cmdLogStart_Click()
{
    // There is no ProcScope or Trap here. The flag is set first, so tracking counts as started
    // even if removing the old log fails.
    ErrorLogStarted = true;
    lm::Skip([] {
        const QString log = prefs::ErrorLogPath();
        // An existing log is deleted so that tracking starts with an empty file.
        if (QFile::exists(log))
            QFile::remove(log);
    });
    lm::Skip([this] {
        panELog->setText(QStringLiteral("Tracking Initiated"));
        panELog->setProperty("State", 3);
        panELog->setStyleSheet(QStringLiteral("background: #ffe08a;"));
    });
}

void frmPref::cmdLogSend_Click()
{
    lm::ProcScope scope("PREF.FRM", "cmdLogSend_Click");
    const QString log = prefs::ErrorLogPath();
    const QFileInfo file(log);
    if (!file.exists()) {
        lm::MsgBox(QStringLiteral("No Error Log File Was Found!"), lm::vbInformation, QStringLiteral("Notice"));
        return;
    }
    const QString size = prefs::LogSizeText(file.size());
    // Logs over 150000 bytes are refused; the message shows the size as formatted by
    // prefs::LogSizeText.
    if (file.size() > 150000) {
        lm::MsgBox(QStringLiteral("Error Log Is Too Large To Send Using This Method!\r\nLog Size: ") + size
                       + QStringLiteral(" Bytes"),
                   lm::vbInformation, QStringLiteral("Notice"));
        return;
    }
    if (lm::MsgBox(QStringLiteral("Make sure you have an active Internet connection before proceeding.\r\nLog Size: ")
                       + size + QStringLiteral(" Bytes"),
                   lm::vbOKCancel | lm::vbInformation, QStringLiteral("Internet Connection Required"))
        == lm::vbCancel)
        return;
    // The panel is reset to Ready, state 0, whatever the send returned, which also ends the
    // tracking colour set by Start Log.
    panELog->setText(QStringLiteral("Please Wait"));
    lm::Trap([&] {
        QString text = prefs::ErrorLogSTR(log);
        lm::Form<frmTcp>()->SendErrorLog(text);
    });
    panELog->setText(QStringLiteral("Ready"));
    panELog->setProperty("State", 0);
    panELog->setStyleSheet(QString());
}

// ---------------------------------------------------------------------------
// Taxes

void frmPref::cmdAdd_Click()
{
    lm::ProcScope scope("PREF.FRM", "cmdAdd_Click");
    lm::Trap([this] {
        lm::Recordset* rs = Data1->recordset();
        if (!rs)
            return;
        // The current line must be acceptable before a new one is added.
        if (!TaxLineDone())
            return;
        // An empty line waiting to be filled in is the one to fill.
        if (prefs::TaxLineClashes(rs->database(), QString(), QString(), false)) {
            lm::MsgBox(prefs::TaxLineClashText(), lm::vbExclamation, QStringLiteral("Notice"));
            return;
        }
        // The blank line is stored at once, and the cursor goes to the State cell of the last row,
        // where the new line is expected to appear.
        rs->AddNew();
        rs->Update();
        Data1->MoveLast();
        const QModelIndex cell = dbgTaxes->model()->index(rs->RecordCount() - 1, StateColumn);
        dbgTaxes->setCurrentIndex(cell);
        dbgTaxes->setFocus();
    });
}

void frmPref::cmdDelete_Click()
{
    lm::ProcScope scope("PREF.FRM", "cmdDelete_Click");
    // TrapRefusable returning false means the delete was refused; the grid is then reloaded to
    // show the lines as stored.
    const bool done = lm::TrapRefusable([this] {
        lm::Recordset* rs = Data1->recordset();
        if (!rs || !rs->hasCurrentRow())
            return;
        // The position is kept so the cursor can stay near the deleted line. Example: deleting row
        // 4 of 5 leaves 4 rows, so the position becomes min(4, 3) = 3.
        const int row = rs->AbsolutePosition();
        // While the row goes, the grid has no current cell to follow: it
        // would try to move to a row that is no longer there.
        dbgTaxes->selectionModel()->clearCurrentIndex();
        rs->Delete();
        // The change is sent as a transaction right after the row goes.
        Transaction_Snd();
        if (rs->RecordCount() > 0)
            rs->setAbsolutePosition(std::min(row, rs->RecordCount() - 1));
    });
    // The line was no longer the one shown: the grid shows the lines as stored.
    if (!done)
        lm::Trap([this] { Data1->Refresh(); });
}

void frmPref::chkSplitter_Click()
{
    lm::ProcScope scope("PREF.FRM", "chkSplitter_Click");
    lm::Trap([this] {
        // Ticked: State and County stay in view at the left while the rates scroll.
        const bool held = chkSplitter->isChecked();
        // While the held view shows State and County, the main grid hides them, so they never
        // appear twice.
        dbgTaxesHeld->setVisible(held);
        dbgTaxes->setColumnHidden(StateColumn, held);
        dbgTaxes->setColumnHidden(CountyColumn, held);
    });
}

void frmPref::TaxCellMoveOn(const QModelIndex& from, bool back)
{
    // The move goes in reading order across all 17 columns, wrapping between rows. Example:
    // forward from column 16 goes to column 0 of the next row, and back from column 0 goes to
    // column 16 of the previous row.
    const QAbstractItemModel* model = dbgTaxes->model();
    const int columns = model->columnCount();
    int row = from.row();
    int column = from.column() + (back ? -1 : 1);
    if (column >= columns) {
        column = 0;
        ++row;
    } else if (column < 0) {
        column = columns - 1;
        --row;
    }
    const QModelIndex next = model->index(row, column);
    if (!next.isValid())
        return; // the grid's first or last cell: the line stays where it is
    // Leaving the line may be refused (its State and County); then the
    // current cell is its County, not the one asked for.
    dbgTaxes->setCurrentIndex(next);
    const QModelIndex now = dbgTaxes->currentIndex();
    // The focus goes to whichever view shows the cell: the held view for State or County while it
    // is visible, the main grid otherwise.
    QTableView* view = dbgTaxesHeld->isVisible() && now.column() <= CountyColumn
                           ? static_cast<QTableView*>(dbgTaxesHeld)
                           : static_cast<QTableView*>(dbgTaxes);
    view->setFocus();
    // An editor opens only when the move was accepted, not on the County the check returned to.
    if (now == next)
        view->edit(now);
}

void frmPref::dbgTaxes_ColChange(int column)
{
    lm::ProcScope scope("PREF.FRM", "dbgTaxes_RowColChange");
    // The notice shows once per opening of the screen, the first time the cursor enters County.
    if (column != CountyColumn || !m_countyNotice)
        return;
    m_countyNotice = false;
    showNotice(QStringLiteral("Please do not fill in the County field unless the customers taxes are affected by the "
                              "County that they live in!"),
               QStringLiteral("Also note that if your area has County taxes you will have to setup a seperate tax "
                              "line for each County that you sell vehicles in."),
               QStringLiteral("NOTICE"));
}

bool frmPref::TaxLineLeft(int row)
{
    lm::Recordset* rs = Data1->recordset();
    // There is nothing to check without a recordset or for a row outside it, so leaving is
    // allowed.
    if (!rs || row < 0 || row >= rs->RecordCount())
        return true;
    bool clash = false;
    if (!lm::Trap([&] {
            // A failure inside the check also allows leaving; only a clash that was actually found
            // holds the cursor.
            clash = prefs::TaxLineClashes(rs->database(),
                                          rs->valueAt(row, rs->fieldIndex(QStringLiteral("State"))).toString(),
                                          rs->valueAt(row, rs->fieldIndex(QStringLiteral("County"))).toString(), true);
        }))
        return true;
    if (clash)
        lm::MsgBox(prefs::TaxLineClashText(), lm::vbExclamation, QStringLiteral("Notice"));
    return !clash;
}

void frmPref::reject()
{
    // Text typed in any open cell is committed first, so the check below sees it in its line.
    for (QTableView* view : {static_cast<QTableView*>(dbgTaxes), dbgTaxesHeld})
        if (auto* cells = dynamic_cast<TaxCellDelegate*>(view->itemDelegate()))
            cells->commitOpenCells();
    // Closing goes through the same tax line check as Done; a refused line keeps the dialog open.
    if (TaxLineDone())
        lm::Unload(this);
}

bool frmPref::TaxLineDone()
{
    const QModelIndex current = dbgTaxes->currentIndex();
    // With no current cell there is no line to check.
    if (!current.isValid() || TaxLineLeft(current.row()))
        return true;
    // A refused line brings the Taxes tab forward with the cursor on that line's County; Add, Done
    // and closing all stop there.
    tabPref->setCurrentIndex(Taxes);
    dbgTaxes->setCurrentIndex(current.siblingAtColumn(CountyColumn));
    dbgTaxes->setFocus();
    return false;
}

// ---------------------------------------------------------------------------
// Security

void frmPref::BulidReportList()
{
    // The list holds every file in DataPath with one of these extensions, sorted by name without
    // regard to case. GetUserProfile later receives the list to mark the employee's reports.
    const QStringList files = QDir(DataPath).entryList(
        {QStringLiteral("*.srt"), QStringLiteral("*.yrt"), QStringLiteral("*.irt"), QStringLiteral("*.ort"),
         QStringLiteral("*.rep"), QStringLiteral("*.smp")},
        QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& file : files) {
        auto* item = new QListWidgetItem(file, lstReports);
        // Each item is made checkable and starts unchecked; the check marks mirror the selection
        // through the handlers set up in buildSecurity.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void frmPref::Data3_Reposition()
{
    lm::ProcScope scope("PREF.FRM", "Data3_Reposition");
    // The question comes before the fields are reloaded, while txtUser, labID and the rights still
    // belong to the employee just left, so a Yes saves that employee's profile.
    lm::Skip([this] { AskToSaveProfile(); });
    lm::Skip([this] {
        lm::Recordset* rs = Data3->recordset();
        if (!rs || !rs->hasCurrentRow())
            return;
        txtUser->setText(prefs::EmployeeUserName(rs->value(QStringLiteral("FName")), rs->value(QStringLiteral("LName"))));
    });
    lm::Skip([this] { labID->setText(labEmpID->text()); });
    lm::Skip([this] { Get_Rights(); });
    // Loading filled the boxes; Save stays off until the user changes something.
    cmdSave->setEnabled(false);
}

prefs::Levels frmPref::shownLevels() const
{
    prefs::Levels levels{};
    for (int i = 0; i < prefs::RightCount; ++i)
        levels[size_t(i)] = std::max(0, optRights(i)->currentIndex());
    return levels;
}

void frmPref::showLevels(const prefs::Levels& levels)
{
    for (int i = 0; i < prefs::RightCount; ++i)
        optRights(i)->setCurrentIndex(levels[size_t(i)]);
}

void frmPref::applyCostBlock()
{
    prefs::Levels levels = shownLevels();
    // ApplyCostBlock may change other levels in place; it returns whether the reports level may
    // still be chosen, and the reports combo is locked otherwise.
    const bool reportsFree = prefs::ApplyCostBlock(levels);
    showLevels(levels);
    optRights(prefs::ReportsLevel)->setEnabled(reportsFree);
}

void frmPref::Get_Rights()
{
    lm::ProcScope scope("PREF.FRM", "Get_Rights");
    // Rights load only while Security is the current tab; entering that tab calls this again.
    if (tabPref->currentIndex() != Security)
        return;
    lm::Skip([this] {
        // Defaults come first, so an employee without a profile, or no employee at all, shows the
        // default levels.
        showLevels(prefs::DefaultLevels());
        optRights(prefs::ReportsLevel)->setEnabled(true);
        cmdDel->setEnabled(true);
        txtPassword(1)->clear();
        m_profileExists = false;
    });
    // labEmpID goes through Val, so an empty or non-numeric ID gives 0 and no profile lookup.
    const int id = int(lm::Val(labEmpID->text()));
    if (id > 0) {
        QString name, password, rights;
        bool found = false;
        lm::Skip([&] { found = GetUserProfile(QString::number(id), name, password, rights, lstReports); });
        if (!found) {
            // The notice shows only while the security frame is visible, so a user other than the
            // owner never sees it.
            if (!fraSecurity->isHidden())
                lm::MsgBox(txtUser->text() + QStringLiteral(" has no permissions profile setup!"), lm::vbInformation,
                           QStringLiteral("Notice"));
            // Without a stored profile there is nothing to delete, and the cost block is not
            // applied to the defaults.
            cmdDel->setEnabled(false);
            return;
        }
        m_profileExists = true;
        lm::Skip([&] {
            txtPassword(1)->setText(password);
            showLevels(prefs::LevelsOf(rights));
        });
    }
    lm::Skip([this] { applyCostBlock(); });
}

void frmPref::AskToSaveProfile()
{
    // The password box is empty for a stored profile (the server keeps no
    // password to show), so a stored profile with changes is asked about too.
    if (!cmdSave->isEnabled() || (txtPassword(1)->text().isEmpty() && !m_profileExists))
        return;
    if (lm::MsgBox(QStringLiteral("Do you wish to save the profile for ") + txtUser->text() + QStringLiteral(" now?"),
                   lm::vbYesNo | lm::vbQuestion, QStringLiteral("Save Profile"))
        == lm::vbYes)
        cmdSave_Click();
}

void frmPref::cmdSave_Click()
{
    lm::ProcScope scope("PREF.FRM", "cmdSave_Click");
    // Checks run in order: the local rules first, then whether anyone else holds the name, then
    // the save itself.
    const prefs::ProfileRefusal refusal = prefs::CheckProfileSave(txtUser->text(), txtPassword(1)->text(), m_profileExists);
    if (refusal != prefs::ProfileRefusal::None) {
        lm::MsgBox(prefs::RefusalText(refusal), lm::vbExclamation, QStringLiteral("Notice"));
        // Only a missing password moves the focus; other refusals just show their text.
        if (refusal == prefs::ProfileRefusal::NoPassword)
            txtPassword(1)->setFocus();
        return;
    }
    QString holder;
    // labID excludes the employee being saved from the name check.
    if (!lm::Trap([&] { holder = UserNameHolder(txtUser->text().trimmed(), labID->text()); }))
        return;
    if (!holder.isEmpty()) {
        lm::MsgBox(QStringLiteral("The user name %1 is already used by %2.  Each employee needs a user name of his "
                                  "own: type another one.")
                       .arg(txtUser->text().trimmed(), holder),
                   lm::vbExclamation, QStringLiteral("Notice"));
        txtUser->setFocus();
        return;
    }
    const QString rights = prefs::RightsString(shownLevels());
    const QString userName = txtUser->text().trimmed();
    bool saved = false;
    // An empty password box keeps the stored profile's password.
    if (!lm::Trap([&] { saved = SaveUserProfileConfirmed(labID->text(), userName, txtPassword(1)->text(), rights, lstReports); }))
        return;
    // Refused, the profile stays unsaved: Save stays on and the question comes again.
    if (!saved) {
        lm::MsgBox(QStringLiteral("The server did not save the profile for %1: it takes profiles only from a log-on "
                                  "allowed to change them, under a user name no one else has.")
                       .arg(userName),
                   lm::vbExclamation, QStringLiteral("Security"));
        return;
    }
    // Save goes off only after a confirmed save, so a refused one is asked about again.
    cmdSave->setEnabled(false);
}

void frmPref::cmdDel_Click()
{
    lm::ProcScope scope("PREF.FRM", "cmdDel_Click");
    if (lm::MsgBox(QStringLiteral("Delete this profile? Are you sure?"), lm::vbYesNo | lm::vbQuestion,
                   QStringLiteral("Delete Profile"))
        != lm::vbYes)
        return;
    // deleted starts true, so with no current employee no refusal message appears.
    bool deleted = true;
    if (!lm::Trap([&] {
            lm::Recordset* rs = Data3->recordset();
            if (rs && rs->hasCurrentRow())
                deleted = DeleteUserProfileConfirmed(rs->value(QStringLiteral("Emp_ID")).toString());
        }))
        return;
    if (!deleted)
        lm::MsgBox(QStringLiteral("The server did not delete the profile for %1: it takes that only from a log-on "
                                  "allowed to change profiles.")
                       .arg(txtUser->text().trimmed()),
                   lm::vbExclamation, QStringLiteral("Security"));
    // The rights are reloaded either way; after a successful delete the defaults show and Delete
    // is switched off.
    lm::Trap([this] { Get_Rights(); });
}

void frmPref::Image1_Click()
{
    lm::ProcScope scope("PREF.FRM", "Image1_Click");
    showNotice(QStringLiteral("The owner's password is not kept anywhere it could be shown from, not even by the "
                              "server, so it cannot be read back."),
               QStringLiteral("To set a new one, type it into the OWNER password box on this tab and press Done.  "
                              "Leaving the box empty keeps the password you have now."),
               QStringLiteral("Password Reminder"));
}
