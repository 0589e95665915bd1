/*
 * Edits the credit application of a buyer and a co-buyer. Each applicant gets a page with an
 * identity group and six section tabs, built from the row tables below, and each box is bound to
 * that applicant's customer row or application row. OpenFrom calls Set_DBs, which points the data
 * controls at their files and then opens both applicants. Typing in the income and debt boxes runs
 * totalAnnual and Calc_Ratio, which refill the totals labels. Print first writes the one shared
 * CreditLink row and the sources in one transaction, then hands the chosen template over. Done
 * saves the sources and returns to the screen that opened the form.
 */
#include "accounts/credit.h"
#include "accounts/bureau.h"

#include "core/activecompany.h"
#include "core/contextids.h"
#include "core/help.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/basic.h"
#include "platform/db/database.h"
#include "platform/db/datacontrol.h"
#include "platform/db/dberror.h"
#include "platform/db/ownercheck.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/hourglass.h"
#include "platform/forms.h"
#include "platform/prompter.h"
#include "records/margin.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace lmbas;

namespace credit {

// Tab moves focus instead of inserting a tab. Text longer than m_max is cut to its first m_max
// characters, and the return avoids a second noteChange, because setPlainText raises textChanged
// again and that nested call notes the change. For example, with m_max 250 a paste of 300
// characters keeps 250 and leaves the cursor at the end. An m_max of 0 or less sets no limit.
BoundMultiLine::BoundMultiLine(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_max > 0 && toPlainText().size() > m_max) {
            const QString cut = toPlainText().left(m_max);
            setPlainText(cut);
            moveCursor(QTextCursor::End);
            return;
        }
        noteChange();
    });
}

QVariant BoundMultiLine::boundValue() const
{
    return toPlainText();
}

void BoundMultiLine::showValue(const QVariant& value)
{
    // A null field shows as an empty box.
    setPlainText(value.isNull() ? QString() : value.toString());
}

// Lays out one radio button per caption, where button k stands for codes[k]. Only the button that
// turns on notes a change, so moving from one choice to another is noted once.
BoundCodeOptions::BoundCodeOptions(const QStringList& captions, const QStringList& codes, QWidget* parent)
    : QWidget(parent), m_codes(codes)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    for (const QString& caption : captions) {
        auto* b = new QRadioButton(caption, this);
        m_buttons << b;
        row->addWidget(b);
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                noteChange();
        });
    }
    row->addStretch();
}

// Gives the code of the first checked button. With none checked, or a button past the end of the
// codes, the result is empty.
QString BoundCodeOptions::Code() const
{
    for (int k = 0; k < m_buttons.size(); ++k)
        if (m_buttons[k]->isChecked())
            return m_codes.value(k);
    return {};
}

// Matching ignores blanks and case, so " r" selects code "R". A code that matches nothing gives k
// = -1, which clears every button. Auto-exclusive buttons refuse to uncheck the one that is
// checked, so exclusivity is switched off for each set and restored afterwards.
void BoundCodeOptions::setCode(const QString& code)
{
    const int k = m_codes.indexOf(code.trimmed().toUpper());
    for (int j = 0; j < m_buttons.size(); ++j) {
        m_buttons[j]->setAutoExclusive(false);
        m_buttons[j]->setChecked(j == k);
        m_buttons[j]->setAutoExclusive(true);
    }
}

QVariant BoundCodeOptions::boundValue() const
{
    const QString code = Code();
    // With no choice the field is written as null, not as empty text.
    return code.isEmpty() ? QVariant() : QVariant(code);
}

void BoundCodeOptions::showValue(const QVariant& value)
{
    setCode(value.isNull() ? QString() : value.toString());
}

} // namespace credit

namespace {

const char* const kModule = "CREDIT.FRM";
const char* const kFormName = "frmCredit";
// The phone mask is used by every masked box except the social security number.
const QString kPhoneMask = QStringLiteral("(###) ###-####");

// The section tabs and what each shows, row by row: a control name puts its
// caption before it, "@name" the box alone, "#text" a caption alone, "=name" a
// totals label with its caption.
using Rows = std::vector<std::vector<const char*>>;

const Rows kAddresses = {
    {"txtAddress1", "txtCity1", "txtState1", "cboZip1"},
    {"#Lived There", "txtYrs1", "txtMos1", "optRent1"},
    {"txtLandLord1", "mskLandLord1"},
    {"txtAddress2", "txtCity2", "txtState2", "cboZip2"},
    {"#Lived There", "txtYrs2", "txtMos2", "optRent2"},
    {"Text1", "Text2", "Text3", "Combo1"},
    {"#Lived There", "Text4", "Text5", "optRent3"},
};
const Rows kPersonalRefs = {
    {"txtRef1", "cboRelate1"},
    {"txtRefAdd1", "txtRefCity1", "txtRefState1", "cboRefZip1"},
    {"mskRefPhone1"},
    {"txtRef2", "cboRelate2"},
    {"txtRefAdd2", "txtRefCity2", "txtRefState2", "cboRefZip2"},
    {"mskRefPhone2"},
};
const Rows kEmployment = {
    {"txtSalary", "txtOthIncome", "=labTotIncome"},
    {"txtSource"},
    {"txtEmployer", "txtOccupation", "#Time On The Job >", "txtEmpYr", "txtEmpMo"},
    {"txtEmpAdd", "txtEmpCity", "txtEmpState", "cboEmpZip"},
    {"mskEmpPhone"},
    {"txtEmployer1", "txtOccupation1", "#Time On The Job >", "txtEmpYr1", "txtEmpMo1"},
    {"txtEmpAdd1", "txtEmpCity1", "txtEmpState1", "cboEmpZip1"},
    {"mskEmpPhone1"},
};
const Rows kBanking = {
    {"txtBank1", "mskBankPhone1", "txtBankAcc1", "txtBankBal1"},
    {"txtBank2", "mskBankPhone2", "txtBankAcc2", "txtBankBal2"},
    {"txtBank3", "mskBankPhone3", "txtBankAcc3", "txtBankBal3"},
};
// A row of captions on its own, followed by bare boxes, so the creditor rows line up under it as a
// table.
const Rows kCredit = {
    {"#Creditor", "#Phone #", "#Account#", "#Type", "#Initial Bal.", "#Current Bal.", "#Mo/Pmt."},
    {"@txtCredit1", "@mskCredPh1", "@txtCredAcc1", "@cboLoan1", "@txtIntial1", "@txtCurrent1", "@txtMonthly1"},
    {"@txtCredit2", "@mskCredPh2", "@txtCredAcc2", "@cboLoan2", "@txtIntial2", "@txtCurrent2", "@txtMonthly2"},
    {"@txtCredit3", "@mskCredPh3", "@txtCredAcc3", "@cboLoan3", "@txtIntial3", "@txtCurrent3", "@txtMonthly3"},
    {"@txtCredit4", "@mskCredPh4", "@txtCredAcc4", "@cboLoan4", "@txtIntial4", "@txtCurrent4", "@txtMonthly4"},
    {"@txtCredit5", "@mskCredPh5", "@txtCredAcc5", "@cboLoan5", "@txtIntial5", "@txtCurrent5", "@txtMonthly5"},
};
// "@optApproved" has no caption of its own because its option buttons carry their own captions.
const Rows kApproval = {
    {"#Other Debts Not Disclosed On Credit Tab:", "txtMonthly6", "txtCurrent6"},
    {"=labTotDebt", "=labTotOblig"},
    {"=labMoIncome", "=labRatio"},
    {"@optApproved", "dbcLender"},
    {"dteApproval", "txtAppNo", "txtOfficer"},
    {"txtComments"},
};

// Any name that is not one of the first four gets the ratio caption, as labRatio does.
const char* totalsCaption(const QString& name)
{
    if (name == u"labTotIncome")
        return "Total Annual";
    if (name == u"labTotDebt")
        return "Total of Outstanding Debt";
    if (name == u"labTotOblig")
        return "Total Monthly Obligations";
    if (name == u"labMoIncome")
        return "Total Monthly Income";
    return "Income to Debt Ratio";
}

// A box wide enough for what it takes, so a shared grid column never cuts a name short.
int boxWidth(const credit::FieldSpec& spec)
{
    // Numeric text boxes are 90 wide. Otherwise an unlimited length (0) gives 120, up to 3 gives
    // 48, up to 20 gives 110 and longer gives 170: a length of 2 gives 48 and a length of 30 gives
    // 170. Kinds not listed get 0 and keep their own minimum.
    switch (spec.kind) {
    case credit::Kind::Text:
        if (spec.rules & credit::Numeric)
            return 90;
        return spec.length == 0 ? 120 : spec.length <= 3 ? 48 : spec.length <= 20 ? 110 : 170;
    case credit::Kind::Masked: return 120;
    case credit::Kind::Date: return 100;
    case credit::Kind::Zip: return 90;
    case credit::Kind::Lender: return 220;
    case credit::Kind::MultiLine: return 220;
    default: return 0;
    }
}

// For example "txtLast" and 0 give "txtLast(0)". This is the key of m_boxes and the pattern of
// each box's object name.
QString boxName(const QString& control, int index)
{
    return QStringLiteral("%1(%2)").arg(control).arg(index);
}

} // namespace

frmCredit::frmCredit()
{
    setObjectName(QString::fromLatin1(kFormName));
    setWindowTitle(QStringLiteral("Credit Info"));
    // No control box: Done is the only way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // The data controls exist before the pages are built, because every box binds to one of them.
    // Their files are set later by Set_DBs.
    Data1 = new lm::DataControl(this);
    Data2 = new lm::DataControl(this);
    Data3 = new lm::DataControl(this);
    Data4 = new lm::DataControl(this);
    Data5 = new lm::DataControl(this);
    Data6 = new lm::DataControl(this);

    LM_NEW(labHeader, QStringLiteral("Ask your forms distributor about custom credit applications that can then be "
                                     "printed by clicking the Print button to the right."),
           this)
        ->setWordWrap(true);
    LM_NEW(SSIndexTab1, this);
    m_buyerPage = buildApplicant(0);
    SSIndexTab1->addTab(m_buyerPage, QStringLiteral("&Buyer"));
    m_coBuyerPage = buildApplicant(1);
    SSIndexTab1->addTab(m_coBuyerPage, QStringLiteral("&Co-Buyer"));

    LM_NEW(cmdCancel, QStringLiteral("&Done"), this)->setToolTip(QStringLiteral("Exit Credit Info screen."));
    LM_NEW(cmdHelp, QStringLiteral("Help"), this)->setToolTip(QStringLiteral("Displays help for this screen."));
    LM_NEW(SSCommand2, QStringLiteral("&Credit Reports"), this)->setToolTip(QStringLiteral("Run credit reports."));
    // The header sends the user to "the Print button to the right": this is it.
    LM_NEW(SSRibbon1, QStringLiteral("Print Custom Apps"), this)
        ->setToolTip(QStringLiteral("Display list of custom credit apps."));
    // The pressed state of this button decides whether the template panel shows.
    SSRibbon1->setCheckable(true);
    // With auto-default off, Enter does not press a button and stays free to move between fields.
    for (QPushButton* b : {cmdCancel, cmdHelp, SSCommand2, SSRibbon1})
        b->setAutoDefault(false);

    LM_NEW(panApps, this);
    LM_NEW(grdApps, 0, 1, panApps);
    grdApps->setHorizontalHeaderLabels({QStringLiteral("Credit Applications")});
    grdApps->setToolTip(QStringLiteral("List of available custom credit apps."));
    grdApps->horizontalHeader()->setStretchLastSection(true);
    grdApps->verticalHeader()->hide();
    grdApps->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdApps->setSelectionMode(QAbstractItemView::SingleSelection);
    grdApps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LM_NEW(SSCommand1, QStringLiteral("&Print Application"), panApps)->setAutoDefault(false);
    lm::VBox(panApps, {{grdApps, 1}, lm::ButtonRow({SSCommand1}, lm::Align::Right)});
    // The template list stays hidden until "Print Custom Apps" is pressed.
    panApps->hide();

    lm::VBox(this, {lm::HBox(nullptr, {{labHeader, 1}, SSRibbon1}),
                    {SSIndexTab1, 1},
                    panApps,
                    lm::ButtonRow({SSCommand2, cmdHelp, cmdCancel}, lm::Align::Right)});

    // This must come after both applicant pages exist, because it looks up the box of every field
    // for both applicants.
    buildEntryRules();
    // The application opens on the buyer's name, not on its tabs.
    if (QWidget* first = m_boxes.value(QStringLiteral("txtLast(0)")))
        first->setFocus();

    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this,
            [] { ContextIDs::Help_Context(help::CreditApplication); });
    connect(SSCommand2, &QPushButton::clicked, this, [this] { SSCommand2_Click(); });
    connect(SSRibbon1, &QPushButton::clicked, this, [this](bool pressed) { SSRibbon1_Click(pressed); });
    connect(SSCommand1, &QPushButton::clicked, this, [this] { SSCommand1_Click(); });

    lm::ProcScope scope(kModule, "Form_Load");
    lm::Trap([] { LogUsage(QStringLiteral("IN"), QString::fromLatin1(kFormName)); });
    // The print hand-over row is one row shared by every user.
    lm::Trap([] {
        // Save_All updates CreditLink without a Where clause, so this makes sure the table holds a
        // row for it to update.
        lm::DatabasePtr db = lm::Database::open(MainDBPath);
        if (db->scalar(QStringLiteral("Select Count(*) From [CreditLink]")).toInt() == 0)
            db->execute(QStringLiteral("Insert Into [CreditLink] ([Co_ID], [BuyerID], [CoBuyerID], [DealID]) "
                                       "Values (0, 0, 0, 0)"));
    });
}

// Builds one bound box for field spec of applicant i. Its source is that applicant's customer or
// application control, and its length comes from credit::MaxLength for that applicant. The box is
// filed in m_boxes under its name with applicant i, and in m_specOf with its spec and applicant,
// for the Enter order and the event filter. Its object name uses credit::ControlIndex, which need
// not equal i.
QWidget* frmCredit::buildBox(const credit::FieldSpec& spec, int i, QWidget* parent)
{
    using credit::Kind;
    const QString field = QString::fromLatin1(spec.field);
    lm::DataControl* source = spec.source == credit::Source::Customer ? customers(i) : applications(i);
    const int length = credit::MaxLength(spec, i);
    QWidget* w = nullptr;
    switch (spec.kind) {
    case Kind::Text: {
        auto* b = new lm::BoundTextBox(parent);
        if (length > 0)
            b->setMaxLength(length);
        b->setDataSource(source, field);
        w = b;
        break;
    }
    case Kind::Masked: {
        auto* b = new lm::BoundMaskedEdit(parent);
        b->setMask(qstrcmp(spec.control, "mskSocSec") == 0 ? QStringLiteral("###-##-####") : kPhoneMask);
        b->setDataSource(source, field);
        w = b;
        break;
    }
    case Kind::Date: {
        auto* b = new lm::BoundDateEdit(parent);
        b->setDataSource(source, field);
        w = b;
        break;
    }
    case Kind::Zip:
    case Kind::Relation:
    case Kind::LoanType: {
        auto* b = new lm::BoundComboBox(parent);
        // Zip codes and relations accept typed text as well as list items; a loan type must come
        // from the list.
        b->setEditable(spec.kind != Kind::LoanType);
        // A creditor row without a loan type shows none.
        if (spec.kind == Kind::LoanType)
            b->addItem(QString());
        b->addItems(credit::ListItems(spec.kind));
        b->setDataSource(source, field);
        w = b;
        break;
    }
    case Kind::MultiLine: {
        auto* b = new credit::BoundMultiLine(parent);
        // A length of 0 leaves the box unlimited, since BoundMultiLine only cuts when its maximum
        // is above 0.
        b->setMaxLength(length);
        b->setDataSource(source, field);
        // A limited-length note is kept short; an unlimited one can grow with the page.
        if (spec.length > 0)
            b->setMaximumHeight(48);
        w = b;
        break;
    }
    case Kind::Check: {
        auto* b = new lm::BoundCheckBox(parent);
        // A check box shows its own caption, so buildPage places it without a caption label.
        b->setText(QString::fromLatin1(spec.caption));
        b->setDataSource(source, field);
        w = b;
        break;
    }
    case Kind::RentOwn:
    case Kind::Decision: {
        auto* b = new credit::BoundCodeOptions(credit::OptionCaptions(spec.kind), credit::OptionCodes(spec.kind),
                                               parent);
        b->setDataSource(source, field);
        w = b;
        break;
    }
    case Kind::Lender: {
        auto* b = new lm::DataCombo(parent);
        b->setDataSource(source, field);
        w = b;
        break;
    }
    }
    w->setMinimumWidth(boxWidth(spec));
    w->setObjectName(boxName(QString::fromLatin1(spec.control), credit::ControlIndex(spec, i)));
    m_boxes.insert(boxName(QString::fromLatin1(spec.control), i), w);
    m_specOf.insert(w, {&spec, i});
    return w;
}

// Lays out the tokens of rows on a new grid owned by parent, one token per column. For example
// {"txtSalary", "txtOthIncome", "=labTotIncome"} fills columns 0 to 2. Returns parent, so a caller
// can pass a new widget inline.
QWidget* frmCredit::buildPage(int i, const Rows& rows, QWidget* parent)
{
    // Each caption stands above its box, so a column is as wide as its
    // widest box and the application fits a 1024-pixel screen.
    auto* grid = new QGridLayout(parent);
    const auto captioned = [&](const QString& caption, QWidget* box, int r, int c) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(2);
        cell->addWidget(new QLabel(caption, parent));
        cell->addWidget(box);
        grid->addLayout(cell, r, c);
    };
    int r = 0;
    for (const auto& row : rows) {
        int c = 0;
        for (const char* token : row) {
            const QString t = QString::fromLatin1(token);
            if (t.startsWith(u'#')) {
                // A caption alone sits at the bottom of its cell, level with the boxes under their
                // captions.
                grid->addWidget(new QLabel(t.mid(1), parent), r, c++, Qt::AlignLeft | Qt::AlignBottom);
            } else if (t.startsWith(u'=')) {
                const QString name = t.mid(1);
                // Any name other than the first four goes to labRatio, as it does in
                // totalsCaption.
                lm::ControlArray<QLabel>& labels = name == u"labTotIncome" ? labTotIncome
                    : name == u"labTotDebt"                               ? labTotDebt
                    : name == u"labTotOblig"                              ? labTotOblig
                    : name == u"labMoIncome"                              ? labMoIncome
                                                                          : labRatio;
                // The label is kept at index i of its control array, where totalAnnual and
                // Calc_Ratio find it.
                QLabel* label = labels.add(i, parent);
                label->setFrameShape(QFrame::Panel);
                label->setFrameShadow(QFrame::Sunken);
                label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                label->setMinimumWidth(90);
                captioned(QString::fromLatin1(totalsCaption(name)), label, r, c++);
            } else {
                const bool bare = t.startsWith(u'@');
                const credit::FieldSpec* spec = credit::FindField(bare ? t.mid(1) : t);
                // Every control name in the row tables must be a field known to credit::FindField.
                Q_ASSERT(spec);
                QWidget* box = buildBox(*spec, i, parent);
                if (!bare && spec->kind != credit::Kind::Check)
                    captioned(QString::fromLatin1(spec->caption), box, r, c++);
                else
                    grid->addWidget(box, r, c++, Qt::AlignBottom);
            }
        }
        ++r;
    }
    // The extra stretch row and column keep the grid packed at the top left.
    grid->setRowStretch(r, 1);
    grid->setColumnStretch(grid->columnCount(), 1);
    return parent;
}

// Builds applicant i's page: the identity group with its Cust ID label, then the six section tabs,
// then the links that recompute the totals.
QWidget* frmCredit::buildApplicant(int i)
{
    auto* page = new QWidget(this);
    page->setObjectName(i == 0 ? QStringLiteral("tabBuyer") : QStringLiteral("tabCoBuyer"));

    auto* identity = new QGroupBox(page);
    labCustID.add(i, identity)->setDataSource(customers(i), QStringLiteral("Cust_ID"));
    const Rows identityRows = {
        {"txtLast", "txtFirst", "txtMiddle"},
        {"dteDOB", "mskSocSec", "mskHomePhone", "txtFields"},
        {"@SSCheck2", "Text6", "@SSCheck1", "txtBkWhen"},
    };
    buildPage(i, identityRows, identity);
    // buildPage has just given identity a QGridLayout, so the cast holds.
    auto* idGrid = static_cast<QGridLayout*>(identity->layout());
    auto* id = new QVBoxLayout;
    id->setSpacing(2);
    id->addWidget(new QLabel(QStringLiteral("Cust ID#"), identity));
    id->addWidget(labCustID(i));
    // The first identity row has three tokens, which leaves column 3 free for the Cust ID.
    idGrid->addLayout(id, 0, 3);

    // The tab widget is kept at index i of SSIndexTab2, where the Enter order finds it.
    QTabWidget* sections = SSIndexTab2.adopt(i, new QTabWidget(page));
    // The Enter order selects a section tab by int(page), so this order must follow the numbering
    // of credit::Page.
    const std::pair<const char*, const Rows*> pages[] = {
        {"&Addresses", &kAddresses}, {"&Personal Refs", &kPersonalRefs}, {"&Employment", &kEmployment},
        {"B&anking", &kBanking},     {"&Credit", &kCredit},             {"Approval &Status", &kApproval},
    };
    for (const auto& [caption, rows] : pages)
        sections->addTab(buildPage(i, *rows, new QWidget(sections)), QString::fromLatin1(caption));
    // Clicking any section tab recomputes that applicant's ratio.
    connect(sections, &QTabWidget::tabBarClicked, this, [this, i](int) { Calc_Ratio(i); });

    lm::VBox(page, {identity, {sections, 1}});

    // What recomputes the totals.
    for (const char* name : {"txtSalary", "txtOthIncome"})
        connect(BoxAs<QLineEdit>(QString::fromLatin1(name), i), &QLineEdit::textChanged, this,
                [this, i] { totalAnnual(i); });
    return page;
}

// Every box is capitalised except those marked OwnCapitals. Enter walks all the buyer's fields in
// credit::Fields order, then all the co-buyer's, and each box gets its key rule. Boxes marked
// ZeroIfBlank or Ratio are watched by eventFilter.
void frmCredit::buildEntryRules()
{
    m_rules = new lm::EntryRules(this);
    m_rules->capitals();
    lm::EnterOrder order;
    int position = 0;
    for (int i = 0; i <= 1; ++i) {
        for (const credit::FieldSpec& spec : credit::Fields()) {
            QWidget* w = Box(QString::fromLatin1(spec.control), i);
            order.at(position++, w);
            const lm::KeyRule rule = credit::KeyRuleOf(spec);
            if (rule != lm::KeyRule::Any)
                m_rules->keys(w, rule);
            if (spec.rules & credit::OwnCapitals)
                m_rules->exclude(w);
            if (spec.rules & (credit::ZeroIfBlank | credit::Ratio))
                w->installEventFilter(this);
        }
    }
    order.stayAtLast();
    // A next field on another section tab: that tab is shown first, so Enter
    // walks the whole application rather than stopping at a page's end.
    order.nextBy([this, stops = order.stops](int p) {
        const int target = p + 1;
        QWidget* w = stops.value(target);
        if (!w)
            return target;
        const auto found = m_specOf.constFind(w);
        if (found == m_specOf.constEnd() || found->first->page == credit::Page::Identity)
            return target;
        const int applicant = found->second;
        QTabWidget* sections = SSIndexTab2(applicant);
        const QWidget* shown = sections->currentWidget();
        if (SSIndexTab1->currentWidget() == applicantPage(applicant) && shown && !shown->isAncestorOf(w))
            sections->setCurrentIndex(int(found->first->page));
        return target;
    });
    m_rules->enterMoves(order);
}

// On leaving a ZeroIfBlank text box, the box goes to No_Blank with 0. On each key released in a
// Ratio box, that applicant's ratio is recomputed. The event is always passed on, never consumed.
bool frmCredit::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusOut || e->type() == QEvent::KeyRelease) {
        auto* w = qobject_cast<QWidget*>(watched);
        const auto found = m_specOf.constFind(w);
        if (found != m_specOf.constEnd()) {
            const credit::FieldSpec& spec = *found->first;
            if (e->type() == QEvent::FocusOut && (spec.rules & credit::ZeroIfBlank))
                if (auto* box = qobject_cast<QLineEdit*>(w))
                    No_Blank(box, 0);
            if (e->type() == QEvent::KeyRelease && (spec.rules & credit::Ratio))
                Calc_Ratio(found->second);
        }
    }
    return QDialog::eventFilter(watched, e);
}

QWidget* frmCredit::Box(const QString& control, int applicant) const
{
    // Null when no box has that name for that applicant.
    return m_boxes.value(boxName(control, applicant));
}

bool frmCredit::hasCustomer(int i) const
{
    return customers(i)->hasCurrentRow();
}

// 0 when the applicant has no customer row; otherwise the number shown by the Cust ID label.
qlonglong frmCredit::ApplicantId(int applicant) const
{
    if (!hasCustomer(applicant))
        return 0;
    return qlonglong(lm::Val(labCustID(applicant)->text()));
}

// Nothing happens without credit bureau access. The hourglass covers saving the settings and
// opening the form, and ends before handOver. When Set_DBs throws, handOver is not called.
void frmCredit::OpenFrom(QString buyer, QString coBuyer, const std::function<void()>& saveSettings,
                         void (*handOver)())
{
    if (!lmbas::Chk_Access(lmbas::CurrentUser.CreditBureau))
        return;
    {
        lm::Hourglass busy;
        saveSettings();
        if (!lm::Trap([&] { lm::Form<frmCredit>()->Set_DBs(buyer, coBuyer); }))
            return;
    }
    handOver();
}

// Customers, lenders and templates come from the main file; the applications come from credit.mdb.
// Each step is trapped on its own, so a failure loading the templates still opens both applicants.
void frmCredit::Set_DBs(const QString& buyer, const QString& coBuyer)
{
    lm::ProcScope scope(kModule, "Set_DBs");
    const QString credit = GetFilePath(QStringLiteral("\\credit.mdb"));
    for (lm::DataControl* d : {Data1, Data3, Data5, Data6})
        d->setDatabaseName(MainDBPath);
    for (lm::DataControl* d : {Data2, Data4})
        d->setDatabaseName(credit);
    lm::Trap([this] {
        Data5->setRecordSource(QStringLiteral("Select * From Vendors Where [VendType] = 2 Order By [Name] Asc"));
        Data5->Refresh();
        for (int i = 0; i <= 1; ++i)
            BoxAs<lm::DataCombo>(QStringLiteral("dbcLender"), i)
                ->setRowSource(Data5->database(),
                               QStringLiteral("Select [Vend_ID], [Name], [Phone] From [Vendors] Where [VendType] = 2 "
                                              "Order By [Name] Asc"),
                               {}, QStringLiteral("Name"), QStringLiteral("Vend_ID"));
    });
    lm::Trap([this] { loadTemplates(); });
    lm::Trap([this, &buyer] { openApplicant(0, buyer); });
    lm::Trap([this, &coBuyer] { openApplicant(1, coBuyer); });
}

// Loads applicant i's customer row and application row, and makes the application row on first
// opening. For example "12 " loads customer 12, while "12a" binds a null, and "= null" matches no
// row. Without a customer the totals are not computed.
void frmCredit::openApplicant(int i, const QString& number)
{
    // Only a whole number names a customer; any other text matches none.
    bool ok = false;
    const qlonglong id = number.trimmed().toLongLong(&ok);
    lm::DataControl* people = customers(i);
    people->setRecordSource(QStringLiteral("Select * From [Customers] Where [Cust_ID] = ?"),
                            {ok ? QVariant(id) : QVariant()});
    people->Refresh();
    if (!people->hasCurrentRow()) {
        totalAnnual(i);
        return;
    }
    const QVariant custId = people->recordset()->value(QStringLiteral("Cust_ID"));
    lm::DataControl* apps = applications(i);
    apps->setRecordSource(QStringLiteral("Select * From [CreditInfo] Where [Cust_ID] = ?"), {custId});
    apps->Refresh();
    if (!apps->hasCurrentRow()) {
        // The first opening makes the customer's application, with the work
        // phone as the employer's.
        // The customer held in its file while the row is made: none for a
        // customer another workstation has just deleted.
        const QVariant workPhone = people->recordset()->value(QStringLiteral("WPhone"));
        // The insert runs inside WriteForOwner on the customer's row. EmpPhone is written only
        // when the customer has a work phone.
        lm::WriteForOwner(*people->database(), QStringLiteral("Customers"), {QStringLiteral("Cust_ID")}, {custId}, [&] {
            if (workPhone.isNull())
                apps->database()->execute(QStringLiteral("Insert Into [CreditInfo] ([Cust_ID]) Values (?)"), {custId});
            else
                apps->database()->execute(
                    QStringLiteral("Insert Into [CreditInfo] ([Cust_ID], [EmpPhone]) Values (?, ?)"), {custId, workPhone});
        });
        // Reloads so the new row becomes the current one.
        apps->Refresh();
    }
    totalAnnual(i);
}

// Rebuilds the list of active custom forms of type 3, in caption order. Grid row r shows
// m_templates[r], and SSCommand1_Click relies on that. The first row is selected so Print always
// has a choice when the list is not empty.
void frmCredit::loadTemplates()
{
    Data6->setRecordSource(QStringLiteral("Select * From [Forms]  Where [Type] = 3 and [InActive] = 0 "
                                          "Order By [MenuCaption] asc"));
    Data6->Refresh();
    m_templates.clear();
    lm::Recordset* rs = Data6->recordset();
    if (rs) {
        for (int r = 0; r < rs->RecordCount(); ++r) {
            rs->setAbsolutePosition(r);
            m_templates.push_back({rs->value(QStringLiteral("MenuCaption")).toString(),
                                   rs->value(QStringLiteral("FileName")).toString()});
        }
    }
    grdApps->setRowCount(int(m_templates.size()));
    for (int r = 0; r < m_templates.size(); ++r)
        grdApps->setItem(r, 0, new QTableWidgetItem(m_templates[r].caption));
    if (!m_templates.isEmpty())
        grdApps->setCurrentCell(0, 0);
}

// Recomputes the annual total from the salary and other income boxes, then the ratio. Calc_Ratio
// reads labTotIncome back, so the label must be updated first.
void frmCredit::totalAnnual(int i)
{
    if (!hasCustomer(i))
        return;
    credit::TotalsBoxes b;
    b.txtSalary = BoxAs<QLineEdit>(QStringLiteral("txtSalary"), i)->text();
    b.txtOthIncome = BoxAs<QLineEdit>(QStringLiteral("txtOthIncome"), i)->text();
    credit::TotalAnnual(b);
    if (labTotIncome(i)->text() != b.labTotIncome)
        labTotIncome(i)->setText(b.labTotIncome);
    // Every new "Total Annual" carries on into the ratio.
    Calc_Ratio(i);
}

// Debts 1 to 5 come from the Credit tab and 6 from the Approval tab. The total income is taken
// from its label's text, so it is whatever totalAnnual last set.
void frmCredit::Calc_Ratio(int i)
{
    if (!hasCustomer(i))
        return;
    credit::TotalsBoxes b;
    for (int k = 0; k < 6; ++k) {
        b.txtCurrent[k] = BoxAs<QLineEdit>(QStringLiteral("txtCurrent%1").arg(k + 1), i)->text();
        b.txtMonthly[k] = BoxAs<QLineEdit>(QStringLiteral("txtMonthly%1").arg(k + 1), i)->text();
    }
    b.labTotIncome = labTotIncome(i)->text();
    credit::CalcRatio(b);
    labTotDebt(i)->setText(b.labTotDebt);
    labTotOblig(i)->setText(b.labTotOblig);
    labMoIncome(i)->setText(b.labMoIncome);
    labRatio(i)->setText(b.labRatio);
}

void frmCredit::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

// Runs on each show and after each modal screen returns.
void frmCredit::Form_Activate()
{
    lm::ProcScope scope(kModule, "Form_Activate");
    // The screen that opened the application is kept from the first
    // activation on: a screen opened from here may set CallerForm to itself.
    if (m_caller.isEmpty())
        m_caller = CallerForm;
    else
        CallerForm = m_caller;
    lm::Trap([this] { Chk_ShutOffTips(this); });
    // Without credit bureau rights under security, the controls are locked and the title marks the
    // screen read only.
    if (SecurityOn && CurrentUser.CreditBureau != 1) {
        setWindowTitle(QStringLiteral("Credit Info   [READ ONLY]"));
        lm::Trap([this] { Lock_Controls(this); });
    }
    // With no co-buyer the co-buyer tab is removed, and it is never added back while the form
    // lives.
    if (!hasCustomer(1)) {
        const int tab = SSIndexTab1->indexOf(m_coBuyerPage);
        if (tab >= 0)
            SSIndexTab1->removeTab(tab);
    }
}

void frmCredit::afterModal()
{
    // Skipped when the modal screen has already unloaded this form.
    if (lm::IsLoaded(this))
        Form_Activate();
}

void frmCredit::saveSources()
{
    // The applicants and their applications are one save: checked together
    // before any is written, so another workstation's change refuses all
    // of them and the boxes show what is stored.
    lm::UpdateRecords({{Data1, QStringLiteral("the buyer")},
                       {Data3, QStringLiteral("the co-buyer")},
                       {Data2, QStringLiteral("the buyer's application")},
                       {Data4, QStringLiteral("the co-buyer's application")}});
}

void frmCredit::Save_All()
{
    lm::ProcScope scope(kModule, "Save_All");
    // The link row and the four sources are written in one transaction, and commit is reached only
    // when both steps return. An absent applicant is written as 0.
    lm::Trap([this] {
        lm::DatabasePtr db = lm::Database::open(MainDBPath);
        lm::Transaction t(*db);
        db->execute(QStringLiteral("Update [CreditLink] Set [Co_ID] = ?, [BuyerID] = ?, [CoBuyerID] = ?, [DealID] = ?"),
                    {core::ActiveCompanyId(), ApplicantId(0), ApplicantId(1),
                     CurrentDealNum});
        saveSources();
        t.commit();
    });
}

// The templates are reloaded on every press so the list is current. While the panel shows, Done,
// Help and the applicant tabs are disabled. With no templates the button pops back up and the
// distributor notice is shown instead, with two carriage returns separating its lines.
void frmCredit::SSRibbon1_Click(bool pressed)
{
    lm::ProcScope scope(kModule, "SSRibbon1_Click");
    lm::Trap([this] { loadTemplates(); });
    auto showPanel = [this](bool on) {
        SSRibbon1->setChecked(on);
        panApps->setVisible(on);
        cmdCancel->setEnabled(!on);
        cmdHelp->setEnabled(!on);
        SSIndexTab1->setEnabled(!on);
    };
    if (pressed && m_templates.isEmpty()) {
        showPanel(false);
        lm::MsgBox(QStringLiteral("For custom credit applications contact...") + QString(2, QChar(13))
                       + lm::Form<frmInfo>()->labDist->text(),
                   lm::vbInformation, QStringLiteral("Note"));
        return;
    }
    showPanel(pressed);
}

// Hides the panel first, then checks the selected row against m_templates. The dates are checked
// before anything is written, and Save_All writes the hand-over row before the template is
// printed.
void frmCredit::SSCommand1_Click()
{
    lm::ProcScope scope(kModule, "SSCommand1_Click");
    SSRibbon1_Click(false);
    const int row = grdApps->currentRow();
    if (row < 0 || row >= m_templates.size())
        return;
    const Template chosen = m_templates[row];
    if (!datesAcceptable())
        return;
    Save_All();
    lm::Trap([&chosen] { PrintHandOver(chosen.file, chosen.caption); });
    afterModal();
}

void frmCredit::SSCommand2_Click()
{
    lm::ProcScope scope(kModule, "SSCommand2_Click");
    // Nothing is saved first: the request screen reads the customer's own row.
    const int applicant = SSIndexTab1->currentIndex() == 1 ? 1 : 0;
    lm::Form<frmBureau>()->Set_Applicant(QString::number(ApplicantId(applicant)));
    lm::ShowModal<frmBureau>();
    afterModal();
}

// Stops at the first of the four sources with an unacceptable date.
bool frmCredit::datesAcceptable()
{
    // A date the file cannot take is told as the box's own, and nothing is
    // written: the screen stays with what was typed.
    for (const lm::DataControl* d : {Data1, Data2, Data3, Data4})
        if (!lm::BoundDateEdit::EditsAcceptable(d))
            return false;
    return true;
}

void frmCredit::cmdCancel_Click()
{
    lm::ProcScope scope(kModule, "cmdCancel_Click");
    if (!datesAcceptable())
        return;
    // Taken before saving, because the save itself may clear the changed state.
    const bool changed = FormChanged(this);
    // Refused by another workstation's change, the screen stays on the rows
    // as stored, so the changes can be made again; the next Done closes.
    if (!lm::TrapRefusable([this] { saveSources(); }))
        return;
    // Transaction_Snd runs only when the screen was changed.
    if (changed)
        Transaction_Snd();
    // Routes back by the screen that opened the form: deals or search, system data, BHPH, or else
    // unloads.
    CallerForm = m_caller;
    if (m_caller == u"frmDeals" || m_caller == u"frmSearch")
        Go_CreditToDeals();
    else if (m_caller == u"frmSysData")
        Go_CreditToSysDat();
    else if (m_caller == u"frmBHPH")
        Go_CreditToBHPH();
    else {
        // No screen to go back to: the frame shows the main menu again.
        hide();
        lm::Unload(this);
    }
}

// Saves the sources again on unload. Each step is trapped separately, so a failed save still logs
// "OUT".
void frmCredit::formUnload()
{
    lm::ProcScope scope(kModule, "Form_Unload");
    lm::Trap([this] { saveSources(); });
    lm::Trap([] { LogUsage(QStringLiteral("OUT"), QString::fromLatin1(kFormName)); });
}
