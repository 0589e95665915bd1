#include "deals/lahrates.h"

#include "core/contextids.h"
#include "core/help.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "deals/calc/coverage.h"
#include "deals/calc/dbsources.h"
#include "deals/calc/lahtables.h"
#include "platform/db/datacontrol.h"
#include "platform/db/datagrid.h"
#include "platform/basic.h"
#include "platform/errorkit.h"
#include "platform/hourglass.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace deals {

FlagOptionSet::FlagOptionSet(QWidget* parent, int nullOption) : lm::BoundOptionSet(parent), nullOption_(nullOption) {}

QVariant FlagOptionSet::boundValue() const
{
    const int v = Value();
    if (v < 0)
        return {};
    return v == 0 ? -1 : 0;
}

void FlagOptionSet::showValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        setValue(nullOption_);
    else
        setValue(value.toInt() == 0 ? 1 : 0);
}

} // namespace deals

namespace {

const QString kFormName = QStringLiteral("frmLAHRates");

lm::DatabasePtr mainDb() { return lm::Database::open(lmbas::MainDBPath); }
lm::DatabasePtr sysDb() { return lm::Database::open(lmbas::SysDBPath); }

// The grid's columns in their groups; the order is the one the coverage
// layout counts its columns in.
struct GridColumn {
    const char* field;
    const char* caption;
};
const GridColumn kColumns[] = {
    {"TermMos", "Months"},
    {"AH3", "7 Day Retro"}, {"AH1", "14 Day Retro"}, {"AH2", "30 Day Retro"}, {"AH8", "7 Day Non-Retro"},
    {"AH6", "14 Day Non-Retro"}, {"AH7", "30 Day Non-Retro"}, {"AH4", "14 Day Elim"}, {"AH5", "30 Day Elim"},
    {"JAH3", "7 Day Retro"}, {"JAH1", "14 Day Retro"}, {"JAH2", "30 Day Retro"}, {"JAH8", "7 Day Non-Retro"},
    {"JAH6", "14 Day Non-Retro"}, {"JAH7", "30 Day Non-Retro"}, {"JAH4", "14 Day Elim"}, {"JAH5", "30 Day Elim"},
    {"SL1", "Single Decreasing"}, {"JL1", "Joint Decreasing"}, {"SL2", "Single Level"}, {"JL2", "Joint Level"},
};
constexpr int kColumnCount = int(std::size(kColumns));
const char* const kGroups[4] = {"TERM", "SINGLE DISABILITY", "JOINT DISABILITY", "LIFE"};
constexpr int kGroupFirst[5] = {0, 1, 9, 17, kColumnCount};

// The coverage panels: caption and the General flag, single in the left
// column, joint in the right.
struct Coverage {
    const char* caption;
    const char* field;
};
const Coverage kCoverages[20] = {
    {"Single 7 Day Retro", "AH3"},         {"Joint 7 Day Retro", "JAH3"},
    {"Single 14 Day Retro", "AH1"},        {"Joint 14 Day Retro", "JAH1"},
    {"Single 30 Day Retro", "AH2"},        {"Joint 30 Day Retro", "JAH2"},
    {"Single 7 Day Non-Retro", "AH8"},     {"Joint 7 Day Non-Retro", "JAH8"},
    {"Single 14 Day Non-Retro", "AH6"},    {"Joint 14 Day Non-Retro", "JAH6"},
    {"Single 30 Day Non-Retro", "AH7"},    {"Joint 30 Day Non-Retro", "JAH7"},
    {"Single 14 Day Elimination", "AH4"},  {"Joint 14 Day Elimination", "JAH4"},
    {"Single 30 Day Elimination", "AH5"},  {"Joint 30 Day Elimination", "JAH5"},
    {"Single Decreasing", "SL1"},          {"Joint Decreasing", "JL1"},
    {"Single Level", "SL2"},               {"Joint Level", "JL2"},
};

const char* const kMobCaptions[4] = {"Single Decreasing", "Joint Decreasing", "Single Level", "Joint Level"};

} // namespace

frmLAHRates::frmLAHRates()
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("LA&H Rate Tables"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    LM_NEW(Data1, this);
    LM_NEW(Data2, this);

    LM_NEW(labHeading,
           QStringLiteral("This screen is gives you the ability to edit your Life & Disibility insurance rates for each of "
                          "your LA&H brokers.  You can also specify which coverage options that you sell."),
           this);
    labHeading->setWordWrap(true);
    LM_NEW(SSIndexTab1, this);
    QWidget* rates = lm::AddPage(SSIndexTab1, QStringLiteral("tabRates"), QStringLiteral("&Insurance Rates"));
    QWidget* options = lm::AddPage(SSIndexTab1, QStringLiteral("tabOptions"), QStringLiteral("&Coverage Options"));

    // ---- rates page
    auto* fraBroker = new QGroupBox(QStringLiteral("L/A&&H Tables For"), rates);
    LM_NEW(cboLAH, fraBroker)->setToolTip(QStringLiteral("Used to choose the LA&H broker whos rate you wish to edit."));
    cboLAH->setMinimumContentsLength(28);
    LM_NEW(lstInfo, fraBroker)->hide();
    lm::VBox(fraBroker, {cboLAH});

    auto* fraBasis = new QGroupBox(QStringLiteral("Calculate Life Premiums Based On The ..."), rates);
    optINS = new deals::FlagOptionSet(fraBasis, 1);
    lm::Named(optINS, "optINS");
    optINS->addOption(QStringLiteral("&Monthly Outstanding Balance (MOB)"));
    optINS->addOption(QStringLiteral("&Gross Amount Financed"));
    static_cast<QBoxLayout*>(optINS->layout())->setDirection(QBoxLayout::TopToBottom);
    lm::VBox(fraBasis, {optINS});

    LM_NEW(fraRates, QStringLiteral("Life Insurance (MOB) Rates"), rates);
    auto* mobGrid = new QGridLayout(fraRates);
    for (int i = 0; i < 4; ++i) {
        QLabel* caption = labMOB.add(i, fraRates);
        caption->setText(QString::fromLatin1(kMobCaptions[i]));
        QLineEdit* box = txtRate.add(i, fraRates);
        box->setMaximumWidth(80);
        box->installEventFilter(this);
        mobGrid->addWidget(caption, i / 2, (i % 2) * 2);
        mobGrid->addWidget(box, i / 2, (i % 2) * 2 + 1);
    }

    auto* fraGrid = new QGroupBox(QStringLiteral("INSURANCE RATES"), rates);
    auto* gridCaption = new QLabel(QStringLiteral("LIFE / ACCIDENT & HEALTH RATES"), fraGrid);
    gridCaption->setAlignment(Qt::AlignCenter);
    QWidget* groupStrip;
    LM_NEW(groupStrip, fraGrid);
    for (int g = 0; g < 4; ++g) {
        QLabel* caption = labGroup.add(g, groupStrip);
        caption->setText(QString::fromLatin1(kGroups[g]));
        caption->setAlignment(Qt::AlignCenter);
        caption->setFrameShape(QFrame::Box);
    }
    groupStrip->setFixedHeight(labGroup(0)->sizeHint().height() + 2);
    LM_NEW(dbgList, fraGrid);
    dbgList->setDataSource(Data2);
    for (const GridColumn& c : kColumns) {
        dbgList->recordsetModel()->addColumn(QString::fromLatin1(c.field), QString::fromLatin1(c.caption));
        // A premium rate is never below zero and never more than a rate; a
        // term is a month or more.
        if (&c == kColumns)
            dbgList->recordsetModel()->setLowest(QString::fromLatin1(c.field), 1);
        else
            dbgList->recordsetModel()->setRange(QString::fromLatin1(c.field), lm::RateRange());
    }
    dbgList->verticalHeader()->hide();
    dbgList->setMinimumHeight(220);
    lm::VBox(fraGrid, {gridCaption, groupStrip, {dbgList, 1}});
    connect(dbgList->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placeGroupCaptions(); });
    connect(dbgList->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] { placeGroupCaptions(); });
    connect(dbgList->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeGroupCaptions(); });

    lm::VBox(rates, {lm::HBox(nullptr, {fraBroker, fraBasis, {fraRates, 1}}), {fraGrid, 1}});

    // ---- coverage page
    auto* lifeHeading = new QLabel(QStringLiteral("The following life insurance coverage options are available in my State..."), options);
    auto* disabilityHeading
        = new QLabel(QStringLiteral("The following disability insurance coverage options are available in my State..."), options);
    auto* disabilityGrid = new QGridLayout;
    auto* lifeGrid = new QGridLayout;
    for (int i = 0; i < 20; ++i) {
        QGroupBox* panel = panCover.add(i, options);
        panel->setTitle(QString::fromLatin1(kCoverages[i].caption));
        deals::FlagOptionSet* yn = ssoptYN.adopt(i, new deals::FlagOptionSet(panel, 0));
        yn->addOption(QStringLiteral("&YES"));
        yn->addOption(QStringLiteral("&NO"));
        lm::VBox(panel, {yn});
        const bool life = i >= 16;
        // Four a row, so the page fits a 1024x768 screen.
        (life ? lifeGrid : disabilityGrid)->addWidget(panel, (life ? i - 16 : i) / 4, i % 4);
    }
    lm::VBox(options, {disabilityHeading, disabilityGrid, lifeHeading, lifeGrid, lm::Item::Stretch(1)});

    LM_NEW(cmdHelp, QStringLiteral("?"), this)->setToolTip(QStringLiteral("Displays help for this screen."));
    LM_NEW(cmdDone, QStringLiteral("&Done"), this)->setToolTip(QStringLiteral("Exit the LA&H Rate Table screen."));
    for (QPushButton* b : {cmdHelp, cmdDone})
        b->setAutoDefault(false);
    lm::VBox(this, {labHeading, {SSIndexTab1, 1}, lm::ButtonRow({cmdHelp, cmdDone}, lm::Align::Right)});
    resize(1000, 640);

    connect(cboLAH, &QComboBox::activated, this, [this] { cboLAH_Click(); });
    connect(optINS, &lm::BoundOptionSet::Click, this, [this] { Rate_Options(); });
    connect(SSIndexTab1, &QTabWidget::currentChanged, this, [this](int page) { pageChanged(page); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        lm::Skip([this] {
            ContextIDs::Help_Context(SSIndexTab1->currentIndex() == 0 ? help::InsuranceRates : help::CoverageOptions);
        });
    });
    connect(cmdDone, &QPushButton::clicked, this, [this] { lm::Unload(this); });
    // The screen opens on its broker list, not on its row of tabs.
    cboLAH->setFocus();

    lm::ProcScope scope("LAHRATES.FRM", "Form_Load");
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
    lm::Trap([this] {
        optINS->setDataSource(Data1, QStringLiteral("Option5"));
        for (int i = 0; i < 20; ++i)
            ssoptYN(i)->setDataSource(Data1, QString::fromLatin1(kCoverages[i].field));
        Data1->setDatabaseName(lmbas::SysDBPath);
        Data1->setRecordSource(QStringLiteral("General"));
        Data1->Refresh();
    });
    lm::Trap([this] {
        Data2->setDatabaseName(lmbas::MainDBPath);
        // Until a broker is chosen the grid shows no broker's rows.
        Data2->setRecordSource(QStringLiteral("select * from [LAHIns] where [Co_Link] = ? Order By [TermMos] Asc"), {QVariant()});
        Data2->Refresh();
    });
}

void frmLAHRates::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

void frmLAHRates::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        Form_Activate();
}

void frmLAHRates::Form_Activate()
{
    if (activating_)
        return;
    activating_ = true;
    lm::ProcScope scope("LAHRATES.FRM", "Form_Activate");
    lm::Trap([this] { lmbas::Chk_ShutOffTips(this); });
    lm::Trap([this] {
        // The list is read afresh: brokers may have been added meanwhile. The
        // broker shown stays chosen.
        const deals::BrokerList brokers = deals::InsuranceBrokers(*mainDb());
        cboLAH->clear();
        lstInfo->clear();
        cboLAH->addItems(brokers.names);
        lstInfo->addItems(brokers.ids);
        cboLAH->setCurrentIndex(brokers.ids.indexOf(broker_));
    });
    lm::Trap([this] {
        if (cboLAH->currentIndex() < 0 && cboLAH->count() > 0) {
            cboLAH->setCurrentIndex(0);
            cboLAH_Click();
        }
    });
    lm::Trap([this] { Rate_Options(); });
    activating_ = false;
}

void frmLAHRates::cboLAH_Click()
{
    lm::ProcScope scope("LAHRATES.FRM", "cboLAH_Click");
    const int index = cboLAH->currentIndex();
    if (index < 0 || index >= lstInfo->count())
        return;
    const QString chosen = lstInfo->item(index)->text();
    if (chosen == broker_)
        return;
    const lm::Hourglass busy;
    // The MOB boxes belong to the broker they were read for: what was typed
    // goes to that broker's row before the chosen broker's rates are shown.
    SaveMOBRates();
    lm::Trap([&] {
        lmbas::SQLText = QStringLiteral("select * from [LAHIns] where [Co_Link] = ? Order By [TermMos] Asc");
        Data2->setRecordSource(lmbas::SQLText, {lm::Val(chosen)});
        Data2->Refresh();
        if (Data2->recordset() && Data2->recordset()->RecordCount() == 0) {
            deals::Add_LAHTable(*mainDb(), chosen);
            Data2->Refresh();
        }
    });
    broker_ = chosen;
    GetMOBRates();
}

void frmLAHRates::GetMOBRates()
{
    lm::ProcScope scope("LAHRATES.FRM", "GetMOBRates");
    lm::Trap([this] {
        const deals::MobRates r = deals::GetMOBRates(*mainDb(), broker_);
        for (int i = 0; i < 4; ++i)
            txtRate(i)->setText(r[i]);
    });
}

void frmLAHRates::SaveMOBRates()
{
    if (broker_.isEmpty())
        return;
    lm::ProcScope scope("LAHRATES.FRM", "SaveMOBRates");
    lm::Trap([this] {
        deals::MobRates r;
        for (int i = 0; i < 4; ++i) {
            // The box being typed in is left now: its text is settled first.
            if (txtRate(i)->hasFocus())
                txtRate(i)->setText(deals::MobRateText(txtRate(i)->text()));
            r[i] = txtRate(i)->text();
        }
        deals::SaveMOBRates(*mainDb(), broker_, r);
    });
}

void frmLAHRates::Rate_Options()
{
    lm::ProcScope scope("LAHRATES.FRM", "Rate_Options");
    lm::Trap([this] {
        const deals::CoverageSetup setup = deals::ReadCoverageSetup(*sysDb());
        const deals::RateGridLayout g = deals::Rate_Options(setup.offers, optINS->Value() == 0);
        for (int c = 0; c < kColumnCount; ++c) {
            dbgList->setColumnHidden(c, !g.columnVisible[c]);
            // At least as wide as the layout asks, and wide enough for the caption.
            if (g.columnWidth[c] > 0)
                dbgList->setColumnWidth(c, std::max(g.columnWidth[c] / 15, dbgList->horizontalHeader()->sectionSizeHint(c)));
        }
        for (int group = 0; group < 4; ++group) {
            if (!g.groupVisible[group])
                for (int c = kGroupFirst[group]; c < kGroupFirst[group + 1]; ++c)
                    dbgList->setColumnHidden(c, true);
        }
        fraRates->setEnabled(g.mobFrameEnabled);
        placeGroupCaptions();
    });
}

void frmLAHRates::placeGroupCaptions()
{
    // Each group's caption spans its visible columns.
    const QHeaderView* header = dbgList->horizontalHeader();
    const int offset = dbgList->frameWidth();
    for (int group = 0; group < 4; ++group) {
        int left = -1, right = -1;
        for (int c = kGroupFirst[group]; c < kGroupFirst[group + 1]; ++c) {
            if (dbgList->isColumnHidden(c))
                continue;
            const int x = header->sectionViewportPosition(c);
            if (left < 0)
                left = x;
            right = x + header->sectionSize(c);
        }
        QLabel* caption = labGroup(group);
        caption->setVisible(left >= 0);
        if (left >= 0)
            caption->setGeometry(left + offset, 0, right - left, caption->parentWidget()->height());
    }
}

void frmLAHRates::pageChanged(int page)
{
    const int left = page_;
    page_ = page;
    if (left != 1)
        return;
    lm::ProcScope scope("LAHRATES.FRM", "SSIndexTab1_Click");
    // The coverages chosen on the page just left decide the grid's columns.
    lm::Trap([this] {
        Data1->UpdateRecord();
        Data1->Refresh();
    });
    Rate_Options();
}

bool frmLAHRates::eventFilter(QObject* watched, QEvent* e)
{
    const int box = txtRate.indexOf(watched);
    if (box >= 0) {
        QLineEdit* edit = txtRate(box);
        if (e->type() == QEvent::FocusIn)
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        else if (e->type() == QEvent::FocusOut)
            lm::Skip([edit] { edit->setText(deals::MobRateText(edit->text())); });
    }
    return QDialog::eventFilter(watched, e);
}

void frmLAHRates::formUnload()
{
    SaveMOBRates();
    lm::Skip([this] {
        if (Data1->hasCurrentRow())
            Data1->UpdateRecord();
    });
    lm::Skip([] { lmbas::LogUsage(QStringLiteral("OUT"), kFormName); });
}
