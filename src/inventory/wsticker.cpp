/*
 * Implements the window sticker screen and the query helpers it uses. Data1 lists the company's
 * inventory vehicles, filtered by stock number. Data2 holds the WSticker row for the vehicle
 * shown, and Data3 holds the report's Forms row with its print margins. Moving in the vehicle list
 * saves the current sticker row and then loads or creates the one for the new vehicle; changing
 * tabs saves it and, on the Print page, rebuilds the feature list. Print and preview save first
 * and hand a selection formula to the report runner, while closing saves all three rows as one
 * save.
 */
#include "inventory/wsticker.h"

#include "core/contextids.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "inventory/equip.h"
#include "inventory/equipment.h"
#include "platform/basic.h"
#include "platform/db/damagetold.h"
#include "platform/db/dberror.h"
#include "platform/db/ownercheck.h"
#include "platform/db/recordset.h"
#include "platform/db/recordsetmodel.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/gridsplit.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"
#include "platform/sharedkeys.h"
#include "records/auxilary.h"
#include "platform/db/search.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStackedLayout>
#include <QTabWidget>

namespace inventory {

StickerQuery StickerVehicles(const QVariant& company, const QString& search)
{
    StickerQuery q;
    // The company is always the first parameter, placed before any the search condition adds.
    q.sql = QStringLiteral("Select * From [Inventory] Where [Co_Link] = ?  and [InventType] = 1");
    q.params << company;
    // A blank or all-space search adds no condition, so every type-1 vehicle of the company is
    // listed.
    if (!search.trimmed().isEmpty()) {
        q.sql += QStringLiteral(" and ") + lm::TypedSearch(QStringLiteral("[StkNum]"), search, q.params);
    }
    // Newest model years come first.
    q.sql += QStringLiteral(" Order By [Year] Desc");
    return q;
}

QString StickerSelection(const QVariant& company, const QString& stock)
{
    // This is a report selection formula, not a parameterised query, so the stock number is quoted
    // inline with each single quote doubled: O'NEIL becomes 'O''NEIL'. A company value that does
    // not convert to a whole number is written as 0.
    return QStringLiteral("{Company.Co_ID} = ") + QString::number(company.toLongLong()) +
           QStringLiteral(" and {Inventory.StkNum} = '") + QString(stock).replace(u'\'', QStringLiteral("''")) + u'\'';
}

bool StickerPriceMissing(const QString& price)
{
    const QString p = price.trimmed();
    // Blank, all-space or a numeric zero such as 0.00 counts as missing; non-numeric text like
    // CALL counts as a price.
    return p.isEmpty() || (lm::IsNumeric(p) && lm::CDbl(p) == 0);
}

long StickerHelpContext(int page)
{
    // There is one help topic per tab, in tab order.
    static constexpr long kTopics[] = {8560, 8570, 8590, 8600, 8610};
    // Any page outside 0 to 4 gives 0, which cmdHelp_Click treats as no help to show.
    return page >= 0 && page < 5 ? kTopics[page] : 0;
}

} // namespace inventory

namespace {

const QString kFormName = QStringLiteral("frmWSticker");
const char kModule[] = "WSTICKER.FRM";
// The report file name is used both to find its Forms row for the margins and to locate the report
// file for printing.
const QString kReport = QStringLiteral("wsticker.rep");

// The comment box: several lines bound to the sticker's Comment.
class CommentBox : public QPlainTextEdit, public lm::BoundControl {
public:
    explicit CommentBox(QWidget* parent) : QPlainTextEdit(parent)
    {
        // Every text edit calls noteChange, so the comment counts as changed for the bound row.
        connect(this, &QPlainTextEdit::textChanged, this, [this] { noteChange(); });
    }
    QVariant boundValue() const override { return toPlainText(); }
    // A Null comment shows as an empty box.
    void showValue(const QVariant& value) override { setPlainText(value.isNull() ? QString() : value.toString()); }
};

QLabel* sunken(QLabel* l)
{
    // Gives the read-only value labels a sunken panel look and a 70-pixel minimum width. It
    // returns the label so a caller can set a wider minimum.
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(70);
    return l;
}

} // namespace

frmWSticker::frmWSticker()
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Window Stickers"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // The three data controls must exist before the pages are built, because the pages bind their
    // controls to them.
    LM_NEW(Data1, this);
    LM_NEW(Data2, this);
    LM_NEW(Data3, this);

    auto* header = new QLabel(
        QStringLiteral("This screen serves as a utiliy that allows you to print your own window stickers!  Simply select "
                       "a vehicle, make a few entries and click the 'Print' button.  Presto!"),
        this);
    header->setWordWrap(true);
    header->setFrameShape(QFrame::Panel);
    header->setFrameShadow(QFrame::Sunken);

    LM_NEW(tabInfo, this);
    // Pages are added in tab order. The help topics, status labels and vehicle panels are all
    // indexed by tab number, so this order must match the Selection to Print page numbers.
    buildSelection(lm::AddPage(tabInfo, "tabSelection", "&Vehicle Selection"));
    buildEquip(lm::AddPage(tabInfo, "tabOptional", "&Optional Equip"), true);
    buildEquip(lm::AddPage(tabInfo, "tabStandard", "&Standard Equip"), false);
    buildComments(lm::AddPage(tabInfo, "tabComments", "Vehicle &Comments"));
    buildPrint(lm::AddPage(tabInfo, "tabPrint", "&Print Sticker"));
    // The filter on the tab widget and its bar lets eventFilter clear the status text when the
    // mouse enters them.
    tabInfo->installEventFilter(this);
    tabInfo->tabBar()->installEventFilter(this);

    LM_NEW(cmdHelp, QStringLiteral("&Help"), this)->setToolTip(QStringLiteral("Displays help for this screen."));
    LM_NEW(cmdDone, QStringLiteral("&Done"), this)->setToolTip(QStringLiteral("Exit the Window Sticker screen."));
    LM_NEW(chkShow, this)->setDataSource(Data2, QStringLiteral("ShowPrice"));
    chkShow->setText(QStringLiteral("Show"));
    // The pricing choice lives in the row; the option buttons show it.
    chkShow->hide();
    for (QPushButton* b : {cmdHelp, cmdDone})
        b->setAutoDefault(false);
    lm::VBox(this, {header, {tabInfo, 1}, lm::HBox(nullptr, {chkShow, lm::Item::Stretch(), cmdHelp, cmdDone})});

    // Enter moves through the search box, the ten optional and ten standard other-feature boxes,
    // the price, message and MPG boxes, and then the margins, in that order.
    QList<QWidget*> order{txtSearch};
    for (int i = 0; i < 10; ++i)
        order << txtOpt(i);
    for (int i = 0; i < 10; ++i)
        order << txtStd(i);
    order << txtSell << txtAsk << txtCity << txtHwy << txtTop << txtLeft;
    lm::EnterOrder enter = lm::EnterOrder::inOrder(order);
    // Each range of indices in this list is one page's group: 0 is the search box, 1 to 10
    // optional, 11 to 20 standard, 21 to 24 the Comments page's pricing and EPA boxes, and 25 to
    // 26 the margins.
    enter.wrap(0, 0, 0).wrap(1, 10, 1).wrap(11, 20, 11).wrap(21, 24, 21).wrap(25, 26, 25).skipUnavailable();
    (new lm::EntryRules(this))
        ->capitals()
        .enterMoves(enter)
        .exclude(txtComments)
        .keys(txtComments, lm::KeyRule::Upper);

    connect(cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(tabInfo, &QTabWidget::currentChanged, this, [this](int page) { tabInfo_Click(page); });
    connect(Data1, &lm::DataControl::Reposition, this, [this] { vehicleMoved(); });
    connect(Data1, &lm::DataControl::Validate, this, [](int, bool* save) {
        // Only a validation that is going to save sends the transaction notice.
        if (*save)
            lmbas::Transaction_Snd();
    });
    connect(Data2, &lm::DataControl::Reposition, this, [this] {
        lm::Recordset* rs = Data2->recordset();
        // A missing row, or any nonzero ShowPrice, shows the price; only a stored 0 selects the
        // message.
        showPricing(!rs || !rs->hasCurrentRow() || rs->value(QStringLiteral("ShowPrice")).toInt() != 0);
    });
    // The screen opens on the stock number search, not on its row of tabs.
    txtSearch->setFocus();

    // Only the database paths are set while constructing; the rows are loaded each time the screen
    // is shown, in Form_Activate.
    lm::ProcScope scope(kModule, "Form_Load");
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
    lm::Trap([this] {
        Data1->setDatabaseName(lmbas::MainDBPath);
        Data3->setDatabaseName(lmbas::MainDBPath);
        Data2->setDatabaseName(lmbas::SysDBPath);
    });
}

frmWSticker::~frmWSticker() = default;

QWidget* frmWSticker::vehiclePanel(QWidget* page, int index)
{
    // Each of the four pages after Selection gets its own copy of the vehicle labels at index page
    // minus one, which is why vehicleMoved fills indices 0 to 3.
    auto* panel = new QFrame(page);
    panel->setFrameShape(QFrame::StyledPanel);
    sunken(labStk.add(index, panel));
    sunken(labYear.add(index, panel));
    sunken(labMake.add(index, panel))->setMinimumWidth(120);
    sunken(labModel.add(index, panel))->setMinimumWidth(120);
    lm::HBox(panel, {new QLabel(QStringLiteral("Stock#"), panel), labStk(index), new QLabel(QStringLiteral("Year"), panel),
                     labYear(index), new QLabel(QStringLiteral("Make"), panel), labMake(index),
                     new QLabel(QStringLiteral("Model"), panel), labModel(index), lm::Item::Stretch()});
    return panel;
}

void frmWSticker::hint(QWidget* control, int page, const QString& text)
{
    // Records the status text a control shows on its page when the mouse enters it; eventFilter
    // looks it up there.
    m_hints.insert(control, {page, text});
    control->installEventFilter(this);
}

void frmWSticker::buildSelection(QWidget* page)
{
    panStatus.add(Selection, page);
    auto* fra = new QGroupBox(QStringLiteral("Vehicle Selection"), page);
    // Stock number searches are at most 10 characters.
    LM_NEW(txtSearch, fra)->setMaxLength(10);
    LM_NEW(cmdClr, QStringLiteral("Clear"), fra)->setAutoDefault(false);
    LM_NEW(dbgInvent, fra);
    dbgInvent->setWindowTitle(QStringLiteral("Inventory List"));
    dbgInvent->setDataSource(Data1);
    lm::RecordsetModel* model = dbgInvent->recordsetModel();
    for (const char* f : {"StkNum", "Year", "Make", "Model", "Type", "Color", "Miles", "StkDate", "Retail"})
        model->addColumn(QLatin1String(f), QLatin1String(f), false);
    lm::FitCaptions(dbgInvent);
    // Each column widens to its longest value too, on load and on each
    // reload, as it does to its caption.
    connect(model, &QAbstractItemModel::modelReset, dbgInvent, [grid = dbgInvent] {
        QHeaderView* header = grid->horizontalHeader();
        for (int c = 0; c < header->count(); ++c) {
            // The cast is needed because the table view's sizeHintForColumn override is protected.
            // The call still dispatches to it and measures the widest cell.
            const int longest = static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(c);
            // A column never narrows below the width it already has for its caption.
            header->resizeSection(c, qMax(header->sectionSize(c), longest));
        }
    });
    dbgInvent->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgInvent->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgInvent->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are 6 pixels taller than the font.
    dbgInvent->verticalHeader()->setDefaultSectionSize(dbgInvent->fontMetrics().height() + 6);
    dbgInvent->setMinimumSize(760, 300);
    lm::VBox(fra, {lm::HBox(nullptr, {new QLabel(QStringLiteral("Stk# Search String"), fra), txtSearch, cmdClr,
                                      lm::Item::Stretch()}),
                   {dbgInvent, 1}});
    lm::VBox(page, {{fra, 1}, panStatus(Selection)});
    connect(txtSearch, &QLineEdit::textChanged, this, [this] { txtSearch_Change(); });
    connect(cmdClr, &QPushButton::clicked, this, [this] { cmdClr_Click(); });
}

void frmWSticker::buildEquip(QWidget* page, bool optional)
{
    // The same builder serves both equipment pages; the optional flag chooses the page number,
    // captions, data sources and field prefix.
    const int p = optional ? Optional : Standard;
    panStatus.add(p, page);
    // The two pages' frames are the elements 0 (optional) and 1 (standard).
    QGroupBox* frame = fraOpt.adopt(
        optional ? 0 : 1,
        new QGroupBox(optional ? QStringLiteral("Optional Features") : QStringLiteral("Standard Features"), page));
    QGroupBox* otherFrame = fraOther.adopt(
        optional ? 0 : 1,
        new QGroupBox(optional ? QStringLiteral("Other Optional Features") : QStringLiteral("Other Standard Features"),
                      page));
    const inventory::EquipCaptions initial = inventory::EquipCaptions::Initial();
    // The check boxes are indexed from 1, while the other-feature text boxes are indexed from 0.
    auto& boxes = optional ? SSCheck1 : SSCheck2;
    auto& texts = optional ? txtOpt : txtStd;
    QList<QWidget*> checks, others;
    for (int i = 1; i <= inventory::kEquipSlots; ++i) {
        lm::BoundCheckBox* box = boxes.add(i, frame);
        // The default captions are shown until applyCaptions replaces them from the equipment
        // lists.
        box->setText((optional ? initial.optional : initial.standard)[i - 1]);
        // Optional flags are the vehicle's own columns, standard ones the sticker row's.
        if (optional)
            box->setDataSource(Data1, inventory::OptionalColumns()[i - 1]);
        else
            box->setDataSource(Data2, inventory::StandardColumns()[i - 1]);
        checks << box;
    }
    const QString prefix = optional ? QStringLiteral("Opt") : QStringLiteral("Std");
    const QString tip = optional ? QStringLiteral("Enter any additional optional features.")
                                 : QStringLiteral("Enter any additional standard features.");
    for (int i = 0; i < 10; ++i) {
        lm::BoundTextBox* t = texts.add(i, otherFrame);
        // Field names are the prefix plus the box index, for example Opt3 for the fourth optional
        // box or Std0 for the first standard box.
        t->setDataSource(Data2, prefix + QString::number(i));
        t->setMaxLength(50);
        hint(t, p, tip);
        others << t;
    }
    lm::Flow(new QGridLayout(frame), checks, 4, 0);
    lm::Flow(new QGridLayout(otherFrame), others, 2, 0);
    hint(frame, p, optional ? QStringLiteral("Check off optional features.") : QStringLiteral("Check off Standard features."));
    hint(otherFrame, p, tip);
    // Each page has its own Edit Equipment button: element 0 is on the optional page, element 1 on
    // the standard page.
    QPushButton* equip = cmdEquip.add(optional ? 0 : 1, page);
    equip->setText(QStringLiteral("Edit Eq&uipment Lists"));
    equip->setAutoDefault(false);
    connect(equip, &QPushButton::clicked, this, [this] { cmdEquip_Click(); });
    lm::VBox(page, {vehiclePanel(page, p - 1), {frame, 1}, otherFrame, lm::ButtonRow({equip}, lm::Align::Right),
                    panStatus(p)});
}

void frmWSticker::buildComments(QWidget* page)
{
    panStatus.add(Comments, page);
    auto* fraComments = new QGroupBox(QStringLiteral("Vehicle Comments / Media Reviews"), page);
    auto* comments = lm::Named(new CommentBox(fraComments), "txtComments");
    comments->setDataSource(Data2, QStringLiteral("Comment"));
    // txtComments is held as the plain-text base class, so BuildList reads it with toPlainText.
    txtComments = comments;
    txtComments->setMaximumHeight(110);
    lm::VBox(fraComments, {txtComments});

    auto* fraPricing = new QGroupBox(QStringLiteral("Pricing"), page);
    LM_NEW(txtSell, fraPricing)->setDataSource(Data2, QStringLiteral("Price"));
    txtSell->setMaxLength(20);
    // The price the program fills from the vehicle's retail, a bare figure or
    // money as the dealer wrote it: a price typed into it replaces it.
    lm::HoldsAFigure(txtSell);
    LM_NEW(txtAsk, fraPricing)->setDataSource(Data2, QStringLiteral("NoPrice"));
    txtAsk->setMaxLength(60);
    txtAsk->setText(QStringLiteral("ASK SALESPERSON FOR PRICING DETAILS"));
    // Element 0 selects the price and element 1 the message; showPricing and BuildList rely on
    // this order.
    optShow.add(0, fraPricing);
    optShow.add(1, fraPricing);
    // Rights lock them with the bound boxes.
    optShow(0)->setProperty("DataField", QStringLiteral("ShowPrice"));
    optShow(1)->setProperty("DataField", QStringLiteral("ShowPrice"));
    lm::Grid(fraPricing, {{optShow(0), "Price", txtSell},
                          {optShow(1), "Message", txtAsk},
                          {lm::Cell(new QLabel(QStringLiteral("Note :  The price will print on the form exactly as entered."),
                                               fraPricing),
                                    3)}});

    auto* fraEPA = new QGroupBox(QStringLiteral("EPA Rating"), page);
    LM_NEW(txtCity, fraEPA)->setDataSource(Data2, QStringLiteral("CityMPG"));
    txtCity->setMaxLength(5);
    LM_NEW(txtHwy, fraEPA)->setDataSource(Data2, QStringLiteral("HwyMPG"));
    txtHwy->setMaxLength(5);
    lm::Grid(fraEPA, {{"City MPG", txtCity, "Hwy MPG", txtHwy},
                      {lm::Cell(new QLabel(QStringLiteral("Enter manufacturers original estimates above."), fraEPA), 4)}});

    lm::VBox(page, {vehiclePanel(page, Comments - 1), fraComments, lm::HBox(nullptr, {{fraPricing, 2}, {fraEPA, 1}}),
                    lm::Item::Stretch(), panStatus(Comments)});

    hint(txtComments, Comments, QStringLiteral("Enter any vehicle comments or media reviews."));
    hint(txtSell, Comments, QStringLiteral("Enter selling price if you want it to print on sticker."));
    hint(txtAsk, Comments, QStringLiteral("Enter message to replace selling price."));
    hint(optShow(0), Comments, QStringLiteral("Click here to have price print instead of message."));
    hint(optShow(1), Comments, QStringLiteral("Click here to have message print instead of price."));
    hint(txtCity, Comments, QStringLiteral("Enter estimated city MPG rating."));
    hint(txtHwy, Comments, QStringLiteral("Enter estimated highway MPG rating."));

    for (int i : {0, 1})
        connect(optShow(i), &QRadioButton::clicked, this, [this, i] { optShow_Click(i); });
    for (QLineEdit* box : {static_cast<QLineEdit*>(txtCity), static_cast<QLineEdit*>(txtHwy),
                           static_cast<QLineEdit*>(txtSell)})
        connect(box, &QLineEdit::editingFinished, this, [box] { lmbas::No_Blank(box, 0); });
}

void frmWSticker::buildPrint(QWidget* page)
{
    panStatus.add(Print, page);
    auto* fraList = new QGroupBox(QStringLiteral("Final Features List"), page);
    LM_NEW(lstPrint, fraList)->setMinimumHeight(260);
    lm::VBox(fraList, {lstPrint});

    LM_NEW(txtTop, page)->setDataSource(Data3, QStringLiteral("Top"));
    LM_NEW(txtLeft, page)->setDataSource(Data3, QStringLiteral("Left"));
    // The form number 0 stands until Form_Activate finds the sticker report's Forms row.
    LM_NEW(labFID, QStringLiteral("0"), page);
    sunken(labFID);
    auto* margins = new QWidget(page);
    // The margin boxes move into their own widget so they can share a stacked layer with
    // panMargins.
    txtTop->setParent(margins);
    txtLeft->setParent(margins);
    lm::Grid(margins, {{"Top Margin", txtTop}, {"Left Margin", txtLeft}});
    LM_NEW(panMargins, page)->setFrameShape(QFrame::Panel);
    panMargins->setAutoFillBackground(true);
    auto* marginArea = new QWidget(page);
    auto* stack = new QStackedLayout(marginArea);
    // StackAll shows both layers at once. panMargins, when visible and raised, covers the margin
    // boxes, so the margins cannot be edited while no Forms row exists to hold them.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(panMargins);
    stack->addWidget(margins);
    // Form_Activate decides whether the cover is shown, once it knows whether the Forms row
    // exists.
    panMargins->hide();

    LM_NEW(cmdPrint, QStringLiteral("Prin&t"), page)->setAutoDefault(false);
    LM_NEW(cmdPreview, QStringLiteral("P&review"), page)->setAutoDefault(false);
    auto* note = new QLabel(QStringLiteral("Note :  The window sticker is actually a custom report that you will need to "
                                           "aquire from your forms distributor.  By obtaining this report you can print "
                                           "your own window stickers, saving hundreds per year!"),
                            page);
    note->setWordWrap(true);
    auto* side = new QWidget(page);
    // The margins, form number, buttons and note are gathered into one side column capped at 300
    // pixels wide.
    marginArea->setParent(side);
    labFID->setParent(side);
    cmdPrint->setParent(side);
    cmdPreview->setParent(side);
    note->setParent(side);
    lm::VBox(side, {lm::HBox(nullptr, {new QLabel(QStringLiteral("Form #"), side), labFID, lm::Item::Stretch()}),
                    marginArea, lm::ButtonRow({cmdPrint, cmdPreview}), note, lm::Item::Stretch()});
    side->setMaximumWidth(300);
    lm::VBox(page, {vehiclePanel(page, Print - 1), lm::HBox(nullptr, {{fraList, 1}, side}), panStatus(Print)});

    hint(lstPrint, Print, QStringLiteral("This list displays all the data that will print on the sticker."));
    hint(txtTop, Print, QStringLiteral("Adjust top print margin."));
    hint(txtLeft, Print, QStringLiteral("Adjust left print margin."));
    hint(cmdPrint, Print, QStringLiteral("Print window sticker."));
    hint(cmdPreview, Print, QStringLiteral("Preview sticker on screen."));

    for (lm::BoundTextBox* box : {txtTop, txtLeft})
        connect(box, &QLineEdit::editingFinished, this, [box] { lmbas::No_Blank(box, 0); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdPreview, &QPushButton::clicked, this, [this] { cmdPreview_Click(); });
}

// ---------------------------------------------------------------------------
// Activation and the vehicle

bool frmWSticker::mayChange() const { return lmbas::SecurityOn != -1 || lmbas::CurrentUser.WindowStickers == 1; }

void frmWSticker::showEvent(QShowEvent* e)
{
    // The base class shows the dialog first; then every show reloads the screen through
    // Form_Activate.
    QDialog::showEvent(e);
    Form_Activate();
}

void frmWSticker::Form_Activate()
{
    // Errors pass over here: a missing piece must not keep the screen shut.
    lm::Skip([this] { lmbas::Chk_ShutOffTips(this); });
    lm::Skip([this] {
        // The title carries the dealer name from the info screen and, for users without the right,
        // a READ ONLY mark.
        QString caption = QStringLiteral("Window Stickers") + QStringLiteral("  (") +
                          lm::Form<frmInfo>()->txtDlrName->text() + u')';
        if (!mayChange()) {
            caption += QStringLiteral("   [READ ONLY]");
            lmbas::Lock_Controls(this);
            // The pricing radio buttons are disabled separately from the other locked controls.
            optShow(0)->setEnabled(false);
            optShow(1)->setEnabled(false);
        }
        setWindowTitle(caption);
    });
    lm::Hourglass wait;
    // m_loading keeps this forced tab change from running tabInfo_Click's save and list build, and
    // keeps txtSearch_Change from requerying.
    m_loading = true;
    tabInfo->setCurrentIndex(Selection);
    m_loading = false;
    // The vehicle list is reloaded on every activation, so changes made on other screens show up
    // here.
    lm::Skip([this] { requery(); });
    lm::Skip([this] {
        // Looks up the sticker report's Forms row by file name. Its Form_ID shows as the form
        // number, and its Top and Left feed the margin boxes.
        Data3->setRecordSource(QStringLiteral("Select * From [Forms] Where [FileName] = ?"), {kReport});
        Data3->Refresh();
        const bool found = Data3->hasCurrentRow();
        labFID->setText(found ? Data3->recordset()->value(QStringLiteral("Form_ID")).toString() : QStringLiteral("0"));
        panMargins->setVisible(!found);
        // Raising the cover keeps it above the margin boxes in the stack.
        panMargins->raise();
    });
    // Captions are applied last, so they reflect the current equipment lists.
    lm::Skip([this] { applyCaptions(); });
}

void frmWSticker::applyCaptions()
{
    // Starts from the default captions and lets Chk_EquipUpdate replace them from the data path,
    // then relabels both sets of boxes.
    inventory::EquipCaptions captions = inventory::EquipCaptions::Initial();
    inventory::Chk_EquipUpdate(lmbas::DataPath, captions);
    for (int i = 1; i <= inventory::kEquipSlots; ++i) {
        SSCheck1(i)->setText(captions.optional[i - 1]);
        SSCheck2(i)->setText(captions.standard[i - 1]);
    }
}

void frmWSticker::requery()
{
    const inventory::StickerQuery q =
        inventory::StickerVehicles(lm::Form<frmInfo>()->companyValue(), txtSearch->text());
    // SQLText keeps the last query built, shared with other code through lmbas.
    lmbas::SQLText = q.sql;
    // The current sticker is saved before Data1 reloads, while Data2 still holds the vehicle it
    // belongs to.
    saveSticker();
    {
        // Rows passed over on the way to CurrentStkNum get no sticker row.
        QScopedValueRollback<bool> positioning(m_positioning, true);
        Data1->setRecordSource(q.sql, q.params);
        Data1->Refresh();
        lm::Recordset* rs = Data1->recordset();
        // Returns to the remembered vehicle, CurrentStkNum, when the new list holds it.
        if (rs && rs->RecordCount() > 0 && !lmbas::CurrentStkNum.isEmpty())
            rs->FindFirst({{QStringLiteral("StkNum"), lmbas::CurrentStkNum}});
        // When that search finds no match, the list goes to its first row instead.
        if (rs && rs->RecordCount() > 0 && rs->NoMatch())
            rs->MoveFirst();
    }
    // vehicleMoved runs once here, after positioning ends, because it ignored the Reposition
    // events raised during the reload.
    vehicleMoved();
}

QString frmWSticker::StockNumber() const
{
    lm::Recordset* rs = Data1->recordset();
    // Gives an empty string when the list has no current row.
    return rs && rs->hasCurrentRow() ? rs->value(QStringLiteral("StkNum")).toString() : QString();
}

void frmWSticker::vehicleMoved()
{
    // During requery's reload and search, moves are ignored, so no sticker row is loaded or
    // created for rows passed over.
    if (m_positioning)
        return;
    lm::ProcScope scope(kModule, "Data1_Reposition");
    lm::Recordset* rs = Data1->recordset();
    const bool current = rs && rs->hasCurrentRow();
    const QString stock = current ? rs->value(QStringLiteral("StkNum")).toString() : QString();
    // Fills the vehicle labels on all four pages that show them.
    for (int i = 0; i < 4; ++i) {
        labStk(i)->setText(stock);
        labYear(i)->setText(current ? rs->value(QStringLiteral("Year")).toString() : QString());
        labMake(i)->setText(current ? rs->value(QStringLiteral("Make")).toString() : QString());
        labModel(i)->setText(current ? rs->value(QStringLiteral("Model")).toString() : QString());
    }
    // Staying on the same vehicle, with its sticker already loaded, stops here, so repeated
    // Reposition events neither save nor reload.
    if (current && stock == m_shownStock && Data2->hasCurrentRow())
        return;
    // The previous vehicle's sticker is saved before Data2 is pointed at the new one.
    saveSticker();
    // The shown stock is recorded before loading, so a failed load is not retried on the next move
    // to the same vehicle while Data2 has a row.
    m_shownStock = stock;
    if (!current) {
        lm::Trap([this] {
            // Where 0 selects no rows, so the sticker boxes clear when the list has no current
            // vehicle.
            Data2->setRecordSource(QStringLiteral("Select * From [WSticker] Where 0"));
            Data2->Refresh();
        });
        return;
    }
    const QVariant company = lm::Form<frmInfo>()->companyValue();
    lm::Trap([&] {
        lmbas::SQLText = QStringLiteral("Select * From [WSticker] Where [Co_ID] = ? and [StkNum] = ?");
        Data2->setRecordSource(lmbas::SQLText, {company, stock});
        Data2->Refresh();
        if (!Data2->hasCurrentRow()) {
            // A vehicle's first sticker starts from its asking price. The
            // list may show a vehicle another workstation has deleted since
            // it was read: no sticker is made for it.
            const QString price = rs->value(QStringLiteral("Retail")).toString();
            try {
                // The new row is added through WriteForOwner, keyed on the vehicle's Inventory row
                // by Co_Link and StkNum. The Retail price is read beforehand, outside it.
                lm::WriteForOwner(*Data1->database(), QStringLiteral("Inventory"),
                                  {QStringLiteral("Co_Link"), QStringLiteral("StkNum")}, {company, stock}, [&] {
                                      lm::Recordset* sticker = Data2->recordset();
                                      sticker->AddNew();
                                      sticker->setValue(QStringLiteral("StkNum"), stock);
                                      sticker->setValue(QStringLiteral("Co_ID"), company);
                                      sticker->setValue(QStringLiteral("Price"), price);
                                      sticker->Update();
                                  });
            } catch (const lm::RuntimeError& e) {
                // The rows are marked before the error is rethrown, so the later saves find
                // nothing to write for the deleted vehicle.
                markVehicleGone(e);
                throw;
            }
            // The refresh loads the row just added as Data2's current row.
            Data2->Refresh();
        }
    });
    // A new sticker, or one with no price, gets the vehicle's Retail.
    priceFromRetail();
}

void frmWSticker::markVehicleGone(const lm::RuntimeError& e)
{
    // Told once, by the caller: the list's row and its sticker row are marked
    // gone, so the Print page, the close and Done have nothing more to write
    // or tell.
    if (e.number() != lm::dbErrDeletedElsewhere)
        return;
    // Its sticker row went with it.
    for (lm::DataControl* row : {Data1, Data2}) {
        try {
            // Each row is checked in turn. Errors other than damage are dropped, so a check
            // failing on the first row still lets the second be checked.
            row->CheckRecord();
        } catch (const lm::RuntimeError& e) {
            // A damaged file goes up to be asked about, not passed over.
            if (e.number() == lm::dbErrDamaged)
                throw;
        }
    }
}

void frmWSticker::priceFromRetail()
{
    lm::Trap([this] {
        lm::Recordset* vehicle = Data1->recordset();
        // The price is filled only when there is a vehicle and a sticker row and the price box is
        // missing a price. For example, a price of 0 with a Retail of 18995 becomes 18995 and is
        // written.
        if (!vehicle || !vehicle->hasCurrentRow() || !Data2->hasCurrentRow() ||
            !inventory::StickerPriceMissing(txtSell->text()))
            return;
        const QString retail = vehicle->value(QStringLiteral("Retail")).toString();
        // A missing Retail, such as a blank or a zero, leaves the price as it is.
        if (inventory::StickerPriceMissing(retail))
            return;
        txtSell->setText(retail);
        Data2->UpdateRecord();
    });
}

void frmWSticker::saveSticker()
{
    // Passed over but for another workstation's refusal, which is told: the
    // boxes then show the row as stored.
    lm::SkipTellingRefusals([this] {
        // With no sticker row, such as after the list empties, there is nothing to save.
        if (Data2->hasCurrentRow())
            Data2->UpdateRecord();
    });
}

bool frmWSticker::saveRows()
{
    // The sticker, the vehicle's optional boxes and the margins are one save.
    const bool vehicleChanged = Data1->hasCurrentRow() && Data1->anyChanged();
    bool written = false;
    const bool kept = lm::TrapRefusable([&] {
        written = false;
        // The vehicle, margins and sticker rows are saved in this order; each label names its row
        // in any message.
        lm::UpdateRecords({{Data1, QStringLiteral("the vehicle")},
                           {Data3, QStringLiteral("the margins")},
                           {Data2, QStringLiteral("the sticker")}});
        written = true;
    });
    // The transaction notice goes out only when the whole save completed and the vehicle row
    // itself had edits; sticker or margin edits alone send none.
    if (written && vehicleChanged)
        lm::Skip([] { lmbas::Transaction_Snd(); });
    // Tells the closing code whether it may close.
    return kept;
}

void frmWSticker::txtSearch_Change()
{
    // Text set while loading is not treated as a new search.
    if (m_loading)
        return;
    lm::ProcScope scope(kModule, "txtSearch_Change");
    // Every keystroke requeries, saving the current sticker first.
    lm::Trap([this] { requery(); });
}

void frmWSticker::cmdClr_Click()
{
    // Clearing fires textChanged, which requeries with a blank search, so the full list is shown
    // again.
    txtSearch->clear();
    txtSearch->setFocus();
}

void frmWSticker::optShow_Click(int index)
{
    lm::ProcScope scope(kModule, "optShow_Click");
    const bool price = index == 0;
    showPricing(price);
    // chkShow is hidden but bound to ShowPrice, so checking it is what stores the choice in the
    // sticker row.
    chkShow->setChecked(price);
    // Switching to the price fills it from Retail when it is missing.
    if (price)
        priceFromRetail();
}

void frmWSticker::showPricing(bool price)
{
    // Both buttons are set explicitly, because this is also called from Data2's Reposition handler
    // without a click.
    optShow(0)->setChecked(price);
    optShow(1)->setChecked(!price);
    // A read-only user's boxes stay locked whatever the choice.
    if (!mayChange())
        return;
    // Only the box for the chosen pricing is editable.
    txtAsk->setEnabled(!price);
    txtSell->setEnabled(price);
}

void frmWSticker::cmdEquip_Click()
{
    lm::ProcScope scope(kModule, "cmdEquip_Click");
    // After the modal equipment editor closes, the captions are read again, because the lists may
    // have been edited.
    lm::ShowModal<frmEquip>();
    lm::Trap([this] { applyCaptions(); });
}

void frmWSticker::tabInfo_Click(int page)
{
    // The tab change forced by Form_Activate does no save.
    if (m_loading)
        return;
    lm::Hourglass wait;
    // The price is filled before the save, so the stored row matches what the Print page and the
    // report read.
    priceFromRetail();
    saveSticker();
    if (page == Print)
        lm::Skip([this] { BuildList(); });
}

void frmWSticker::BuildList()
{
    lm::ProcScope scope(kModule, "BuildList");
    // Copies the screen's boxes, including unsaved edits, so inventory::BuildList works on exactly
    // what is shown.
    inventory::StickerBoxes boxes;
    for (int i = 1; i <= inventory::kEquipSlots; ++i) {
        boxes.SSCheck1[size_t(i - 1)] = SSCheck1(i)->isChecked();
        boxes.SSCheck2[size_t(i - 1)] = SSCheck2(i)->isChecked();
        boxes.captions.optional[size_t(i - 1)] = SSCheck1(i)->text();
        boxes.captions.standard[size_t(i - 1)] = SSCheck2(i)->text();
    }
    for (int i = 0; i < 10; ++i) {
        boxes.txtOpt[size_t(i)] = txtOpt(i)->text();
        boxes.txtStd[size_t(i)] = txtStd(i)->text();
    }
    boxes.txtComments = txtComments->toPlainText();
    boxes.txtCity = txtCity->text();
    boxes.txtHwy = txtHwy->text();
    boxes.showPrice = optShow(0)->isChecked();
    boxes.txtSell = txtSell->text();
    boxes.txtAsk = txtAsk->text();
    // The stock number comes from the Print page's vehicle label, which vehicleMoved keeps equal
    // to the list's current vehicle.
    boxes.stock = labStk(Print - 1)->text();
    // A vehicle known to be deleted elsewhere has been told; it gets no lines.
    if (Data1->rowDeletedElsewhere()) {
        // The old lines are cleared, so no features of a deleted vehicle remain on the page.
        lstPrint->clear();
        return;
    }
    lm::Trap([&] {
        const lm::DatabasePtr sys = lm::Database::open(lmbas::SysDBPath);
        const QVariant company = lm::Form<frmInfo>()->companyValue();
        QStringList lines;
        const auto build = [&] { lines = inventory::BuildList(*sys, company, boxes); };
        // The feature lines belong to the vehicle shown: none for one deleted
        // elsewhere since the list read it.
        if (boxes.stock.isEmpty()) {
            // With no vehicle shown, the list is built without the Inventory row check.
            build();
        } else {
            try {
                lm::WriteForOwner(*lm::Database::open(lmbas::MainDBPath), QStringLiteral("Inventory"),
                                  {QStringLiteral("Co_Link"), QStringLiteral("StkNum")}, {company, boxes.stock}, build);
            } catch (const lm::RuntimeError& e) {
                // The sticker's own save, just refused for its row deleted
                // with the vehicle, has told it.
                const bool told = Data2->rowDeletedElsewhere();
                markVehicleGone(e);
                lstPrint->clear();
                // A deletion already reported by the sticker's own save is not reported again. Any
                // other error, or a deletion not yet told, is rethrown to Trap.
                if (e.number() == lm::dbErrDeletedElsewhere && told)
                    return;
                throw;
            }
        }
        // The list is replaced only after the build succeeds.
        lstPrint->clear();
        lstPrint->addItems(lines);
    });
}

// ---------------------------------------------------------------------------
// Printing

void frmWSticker::printSticker(const QString& destination)
{
    // 1 prints and 2 previews; the caller name only labels the procedure scope.
    const QString caller = destination == QLatin1String("1") ? QStringLiteral("cmdPrint_Click")
                                                               : QStringLiteral("cmdPreview_Click");
    lm::ProcScope scope(kModule, caller);
    try {
        // The report file's path is resolved on each print.
        lmbas::TempPath = lmbas::GetFilePath(QStringLiteral("\\") + kReport);
        // Only printing asks for the form to be aligned. Cancel stops before anything is saved.
        if (destination == QLatin1String("1") &&
            lm::MsgBox(QStringLiteral("Align form to top edge and click 'Ok'."), lm::vbOKCancel | lm::vbExclamation,
                       QStringLiteral("Form Alignment")) == lm::vbCancel)
            return;
        lm::Hourglass wait;
        // The report reads the sticker row: what the screen shows is written first.
        priceFromRetail();
        saveSticker();
        // The report selects the sticker by company and by the stock number shown on the Print
        // page.
        lmbas::SQLText = inventory::StickerSelection(lm::Form<frmInfo>()->companyValue(), labStk(Print - 1)->text());
        // The report runner tells the user of its own failures.
        lm::Form<frmAux>()->Print_Report(lmbas::TempPath, QStringLiteral("LOTMARK Window Sticker"), lmbas::SQLText,
                                         QString(), destination, txtLeft->text(), QString(), txtTop->text(), QString());
    } catch (const lm::RuntimeError& e) {
        // Damage handled by policy is not shown again. Other errors show their number and source,
        // with the description on a second line.
        if (lm::DamageToldByPolicy(e))
            return;
        lm::MsgBox(QStringLiteral("Error # ") + lm::Str(e.number()) + QStringLiteral(" was generated by ") + e.source() +
                       QChar(13) + e.description(),
                   lm::vbOKOnly, QStringLiteral("Error"));
    }
}

void frmWSticker::cmdPrint_Click() { printSticker(QStringLiteral("1")); }

void frmWSticker::cmdPreview_Click() { printSticker(QStringLiteral("2")); }

void frmWSticker::cmdHelp_Click()
{
    // A page with no topic opens no help.
    if (const long id = inventory::StickerHelpContext(tabInfo->currentIndex()))
        ContextIDs::Help_Context(id);
}

// ---------------------------------------------------------------------------
// Hints

bool frmWSticker::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Enter) {
        // Entering the tab widget or its bar clears the current page's status. Entering a hinted
        // control shows its text in the status label of the page it belongs to.
        if (watched == tabInfo || watched == tabInfo->tabBar()) {
            if (QLabel* status = panStatus(tabInfo->currentIndex()))
                status->clear();
        } else if (auto it = m_hints.constFind(watched); it != m_hints.constEnd()) {
            if (QLabel* status = panStatus(it->first))
                status->setText(it->second);
        }
    }
    // Events are always passed on and never consumed here.
    return QDialog::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------
// Closing

void frmWSticker::cmdDone_Click()
{
    lm::ProcScope scope(kModule, "cmdDone_Click");
    // The screen stays open when the save is refused, so the user can see the stored row and redo
    // the change.
    if (saveRows())
        lm::Unload(this);
}

bool frmWSticker::queryUnload(lm::UnloadMode mode)
{
    lm::ProcScope scope(kModule, "Form_QueryUnload");
    // Refused by another workstation's change, the screen stays showing the
    // row as stored, so the change can be made again; the next close has
    // nothing left to write and goes through.
    return saveRows() || mode != lm::UnloadMode::User;
}

void frmWSticker::formUnload()
{
    // Logs the OUT usage entry that pairs with the IN entry logged in the constructor.
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("OUT"), kFormName); });
}

void frmWSticker::closeEvent(QCloseEvent* e)
{
    // The window system's close is ignored and routed through lm::Unload in User mode, the same
    // path Done's unload and Escape take, rather than closing directly.
    e->ignore();
    lm::Unload(this, lm::UnloadMode::User);
}

// Escape, or any other reject, goes through the same user unload as the close button instead of
// QDialog's direct close.
void frmWSticker::reject() { lm::Unload(this, lm::UnloadMode::User); }
