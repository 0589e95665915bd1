/*
 * Runs the report print dialog and the helpers it uses to choose what a report prints. Screens
 * register a row provider so that ReadCurrentRows can gather the quote, vehicle and deal they
 * stand on, along with the active company. SelectionFor turns a report file name and those rows
 * into a title, a selection formula and a sort. frmMargin loads a file's margins from Forms
 * through FindForm, and its company and date range from the first Reports row when shown. PrintTo
 * writes both back and hands the run to frmAux::Print_Report, and PrintHandOver is the entry point
 * that opens the dialog for a file.
 */
#include "records/margin.h"

#include "core/activecompany.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/db/damagetold.h"
#include "platform/db/database.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/datetext.h"
#include "platform/errorkit.h"
#include "platform/prompter.h"
#include "platform/report/engine.h"
#include "platform/settings.h"
#include "records/auxilary.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <vector>

namespace {

// The screen is held by QPointer, so a destroyed screen reads as null instead of dangling.
struct RowProvider {
    QPointer<QWidget> screen;
    std::function<void(CurrentRows&)> fill;
};

std::vector<RowProvider>& rowProviders()
{
    static std::vector<RowProvider> providers;
    return providers;
}

} // namespace

void ProvideCurrentRows(QWidget* screen, std::function<void(CurrentRows&)> fill)
{
    std::vector<RowProvider>& providers = rowProviders();
    // Entries whose screen is gone are dropped on each registration, so the list does not grow
    // with closed screens. A screen registered twice keeps both entries, and both fills run.
    std::erase_if(providers, [](const RowProvider& p) { return p.screen.isNull(); });
    providers.push_back({screen, std::move(fill)});
}

CurrentRows ReadCurrentRows()
{
    CurrentRows rows;
    // activeCompany stays unset when there is no shared form, and every rule that needs it then
    // raises 3021 in required().
    if (core::SharedForm())
        rows.activeCompany = core::ActiveCompanyText();
    // The payment calculator, the inventory list and the deal records browser
    // say which quote, vehicle and deal they stand on.
    for (const RowProvider& p : rowProviders()) {
        // Only live, loaded screens fill in their rows. Providers run in registration order, so a
        // later one can overwrite a field an earlier one set.
        if (p.screen && lm::IsLoaded(p.screen.data()))
            p.fill(rows);
    }
    return rows;
}

namespace {

const QString kFormName = QStringLiteral("frmMargin");

// How the selection of a file is built.
enum class Sel { Empty, Company, Vehicle, BrowserDeal, QuoteDeal, CurrentDeal, CompanyInventory, AccountRows };

struct FileRule {
    const char* file;
    const char* title;
    Sel sel;
};

// Looked up by the upper-cased file name. A file not listed here gets no selection, and its
// caption is kept as the title.
const FileRule kRules[] = {
    {"CREDIT.REP", "Credit Inquiry Report", Sel::Company},
    {"BUYGUIDE.REP", "Buyers Guide", Sel::Vehicle},
    {"BOS.REP", "Vehicle Purchase", Sel::Vehicle},
    {"DMVBOOK.REP", "DMV Book", Sel::Vehicle},
    {"JKT_IN.REP", "Deal Jacket", Sel::Vehicle},
    {"KEYTAG.REP", "Key Tag", Sel::Vehicle},
    {"INTERNAL.REP", "Repair Order", Sel::Vehicle},
    {"STKCRD.REP", "Inventory Stock Card", Sel::Vehicle},
    {"STKTAG.REP", "Stock Card", Sel::Vehicle},
    {"VEHICLE.REP", "Vehicle History", Sel::Vehicle},
    {"QUOTE.REP", "Finance Quote", Sel::BrowserDeal},
    {"QQUOTE.REP", "Finance Quote", Sel::QuoteDeal},
    {"QUOTE1.REP", "Lease Quote", Sel::BrowserDeal},
    {"RECAP.REP", "Deal Recap", Sel::BrowserDeal},
    {"AMORT.REP", "Amortization Schedule", Sel::CurrentDeal},
    {"SELINVT.REP", "Selected Inventory Report", Sel::CompanyInventory},
    {"RETLDETL.REP", "Inventory Retail Detail", Sel::CompanyInventory},
    {"PASTDUE.REP", "Past Due Accounts", Sel::Empty},
    {"PMTHIST.REP", "Payment History", Sel::CurrentDeal},
    {"PMTRCT.REP", "Payment Receipt", Sel::CurrentDeal},
    {"ACTSUM.REP", "Accounts Summary", Sel::Empty},
    {"AGEALL.REP", "Aging Report (All Accounts)", Sel::Empty},
    {"COLALL.REP", "Collection Letters", Sel::Empty},
    {"INVALL.REP", "Invoice All Accounts", Sel::AccountRows},
    {"RECEIVE.REP", "Inhouse Receivables", Sel::Empty},
    {"OTHALL1.REP", "Inhouse Accounts Other (1)", Sel::Empty},
    {"OTHALL2.REP", "Inhouse Accounts Other (2)", Sel::Empty},
    {"BREAK.REP", "Break Even Analysis", Sel::Empty},
    {"OTHONE1.REP", "Inhouse Customer Other (1)", Sel::CurrentDeal},
    {"OTHONE2.REP", "Inhouse Customer Other (2)", Sel::CurrentDeal},
    {"ACCTDET.REP", "Account Details", Sel::CurrentDeal},
    {"AGEONE.REP", "Customer Account Aging", Sel::CurrentDeal},
    {"COLONE.REP", "Customer Collecttion Letter", Sel::CurrentDeal},
    {"COUPON.REP", "Payment Coupon Booklet", Sel::CurrentDeal},
    {"RECEIPT.REP", "Payment Receipt", Sel::CurrentDeal},
    {"INVONE.REP", "Customer Invoice", Sel::CurrentDeal},
};

QString required(const std::optional<QString>& row)
{
    // A missing row raises 3021 rather than letting a report that needs a record print with no
    // selection.
    if (!row)
        lm::Raise(3021, QStringLiteral("No current record."));
    return *row;
}

// A text inside a formula's single quotes.
QString quoted(const QString& text)
{
    // Embedded quotes are doubled, so AB'C becomes 'AB''C' and cannot end the formula's text
    // early.
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString dateToBox(const QVariant& v)
{
    // A value that is not a date is read from its first ten characters as an ISO date. Anything
    // that does not parse shows as an empty box.
    const QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

QVariant boxToDate(const QString& text)
{
    const QDate d = lm::CDate(text);
    // A box that is no date is stored as a null value, not as text.
    return d.isValid() ? QVariant(d) : QVariant();
}

QString companyText(const CurrentRows& rows)
{
    // "0" stands for no active company, both in labID and in the Reports row.
    return rows.activeCompany.value_or(QStringLiteral("0"));
}

void showDialogError(const lm::RuntimeError& e)
{
    // Damage that the policy has already reported gets no second message box.
    if (lm::DamageToldByPolicy(e))
        return;
    lm::MsgBox(lm::report::FailureText(e), lm::vbOKOnly, QStringLiteral("Error"));
}

} // namespace

DateRange DatePreset(const QString& entry, const QDate& today)
{
    auto fmt = [](const QDate& d) { return d.toString(QStringLiteral("MM/dd/yyyy")); };
    const int y = today.year();
    // MTD runs from the first of the month to today. Last Month steps back a year when the month
    // is 1, giving month 12 of the prior year, and ends on that month's last day through
    // daysInMonth.
    if (entry == QLatin1String("MTD"))
        return {fmt(QDate(y, today.month(), 1)), fmt(today)};
    if (entry == QLatin1String("Last Month")) {
        const QDate first = today.month() == 1 ? QDate(y - 1, 12, 1) : QDate(y, today.month() - 1, 1);
        return {fmt(first), fmt(QDate(first.year(), first.month(), first.daysInMonth()))};
    }
    // YTD runs to the end of the year, not to today.
    if (entry == QLatin1String("YTD"))
        return {fmt(QDate(y, 1, 1)), fmt(QDate(y, 12, 31))};
    if (entry == QLatin1String("Last Year"))
        return {fmt(QDate(y - 1, 1, 1)), fmt(QDate(y - 1, 12, 31))};
    // "ALL" and any other entry give an empty range, which clears both boxes.
    return {};
}

bool IsPlainFileName(const QString& name)
{
    const QString n = name.trimmed();
    // The trimmed name must be non-empty. It is refused if it holds a slash, a backslash, ".." or
    // a colon, so it cannot reach outside the report folder or name a drive.
    return !n.isEmpty() && !n.contains(u'/') && !n.contains(u'\\') && !n.contains(QLatin1String("..")) && !n.contains(u':');
}

ReportChoice SelectionFor(const QString& fileName, const QString& caption, const CurrentRows& src)
{
    ReportChoice c;
    c.title = caption;
    const QString upper = fileName.trimmed().toUpper();
    const FileRule* rule = nullptr;
    // The last matching rule wins; the file names listed are distinct.
    for (const FileRule& r : kRules)
        if (upper == QLatin1String(r.file))
            rule = &r;
    if (!rule)
        return c;
    // A caption with a dot, such as a caption that is only the file name "QUOTE.REP", is replaced
    // by the rule's title, here "Finance Quote".
    if (caption.contains(u'.'))
        c.title = QString::fromLatin1(rule->title);
    switch (rule->sel) {
    case Sel::Empty:
        break;
    case Sel::Company:
        c.selection = QStringLiteral("{Company.Co_ID} = ") + required(src.activeCompany);
        break;
    case Sel::Vehicle:
        // The inventory list shows the active company's vehicles only; another
        // company's vehicle with the same stock number must not print with it.
        c.selection = QStringLiteral("{Inventory.StkNum}= ") + quoted(required(src.inventoryStkNum))
                    + QStringLiteral(" and {Inventory.Co_Link} = ") + required(src.activeCompany);
        break;
    case Sel::BrowserDeal:
        // The deal text goes through Val and then Str, so only its numeric value reaches the
        // formula.
        c.selection = QStringLiteral("{DealInfo.Deal_Number} = ") + lm::Str(lm::Val(required(src.browserDeal)));
        break;
    case Sel::QuoteDeal:
        c.selection = QStringLiteral("{DealInfo.Deal_Number} = ") + lm::Str(lm::Val(required(src.quoteDeal)));
        break;
    case Sel::CurrentDeal:
        // The current deal comes from the global lmbas::CurrentDealNum and is not checked against
        // any screen.
        c.selection = QStringLiteral("{DealInfo.Deal_Number} = ") + QString::number(lmbas::CurrentDealNum);
        break;
    case Sel::CompanyInventory:
        c.selection = QStringLiteral("{Inventory.Co_Link}= ") + required(src.activeCompany);
        // The inventory sort is read from the saved settings, defaults to ascending stock date,
        // and is converted by CRWSorting.
        c.sort = lmbas::CRWSorting(lm::GetSetting(lmbas::AppName, QStringLiteral("Inventory"), QStringLiteral("Sorting"),
                                           QStringLiteral(" Order By [StkDate] Asc")));
        break;
    case Sel::AccountRows:
        c.selection = QStringLiteral("{BHPH_Accounts.Deal#}>0");
        break;
    }
    return c;
}

frmMargin::frmMargin(QWidget* parent) : QDialog(parent)
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Print Report ..."));
    lmbas::LogUsage(QStringLiteral("IN"), kFormName);

    LM_NEW(panPrint, this);
    QFont big = panPrint->font();
    // The header is drawn at 1.3 times the normal size and in bold.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    panPrint->setFont(big);
    // These three hidden labels hold the file name, the menu caption and the company id that
    // PrintTo reads.
    LM_NEW(labFileName, this)->hide();
    LM_NEW(labMenuCap, this)->hide();
    LM_NEW(labID, this)->hide();
    LM_NEW(txtTop, this);
    LM_NEW(txtLeft, this);
    LM_NEW(txtBottom, this);
    LM_NEW(txtRight, this);
    LM_NEW(cboDate, this);
    cboDate->addItems({QStringLiteral("MTD"), QStringLiteral("Last Month"), QStringLiteral("YTD"), QStringLiteral("Last Year"),
                       QStringLiteral("ALL")});
    // No preset is chosen here, so showEvent applies the first one unless the Reports row restores
    // a known entry.
    cboDate->setCurrentIndex(-1);
    LM_NEW(dteFrom, this);
    LM_NEW(dteTo, this);
    for (QLineEdit* d : {dteFrom, dteTo}) {
        d->setPlaceholderText(QStringLiteral("MM/DD/YYYY"));
        // The filter lets a click on either date box stamp the active company; see eventFilter.
        d->installEventFilter(this);
    }
    lm::HoldDates(dteFrom, QStringLiteral("Date Range From"));
    lm::HoldDates(dteTo, QStringLiteral("Date Range To"));
    lm::AddElements(cmdPrint, 0, {QStringLiteral("Print to &Screen"), QStringLiteral("Print to &Printer")}, this);
    LM_NEW(cmdPrtSU, QStringLiteral("Printer Setup"), this);
    LM_NEW(SSCommand1, QStringLiteral("&Done"), this);

    lm::VBox(this, {panPrint,
                    lm::Grid(nullptr, {{"Top", txtTop, "Left", txtLeft},
                                       {"Bottom", txtBottom, "Right", txtRight},
                                       {"Date Range", cboDate, dteFrom, dteTo}}),
                    lm::ButtonRow({cmdPrint(0), cmdPrint(1), cmdPrtSU, SSCommand1})});

    for (QLineEdit* m : {txtTop, txtLeft, txtBottom, txtRight})
        connect(m, &QLineEdit::editingFinished, this, [this, m] { marginLeft(m); });
    connect(cboDate, &QComboBox::activated, this, [this] { applyPreset(); });
    connect(cmdPrint(0), &QPushButton::clicked, this, [this] { PrintTo(0); });
    connect(cmdPrint(1), &QPushButton::clicked, this, [this] { PrintTo(1); });
    connect(cmdPrtSU, &QPushButton::clicked, this, [] { lm::Skip([] { lm::report::ChoosePrinter(); }); });
    connect(SSCommand1, &QPushButton::clicked, this, [this] { lm::Unload(this); });
}

bool frmMargin::FindForm(const QString& file, const QString& caption)
{
    lm::ProcScope scope("MARGIN.FRM", "FindForm");
    // saveMargins writes to the Forms row still held in formID_, before that id is replaced by the
    // new file's row.
    saveMargins(); // the row being left keeps what was typed on it
    lm::QueryResult rows;
    try {
        const lm::DatabasePtr db = lm::Database::open(lmbas::MainDBPath);
        const QString find = QStringLiteral("SELECT [Form_ID], [FileName], [MenuCaption], [Top], [Left], [Bottom], [Right] FROM [Forms]"
                                            " WHERE [FileName] = ? ORDER BY [Form_ID] LIMIT 1");
        rows = db->query(find, {file});
        if (rows.isEmpty()) {
            // An unregistered file gets a Forms row with zero margins, Type 2 and active. The file
            // is then looked up again to pick up the Form_ID the database assigned.
            db->execute(QStringLiteral("INSERT INTO [Forms] ([FileName], [MenuCaption], [Left], [Top], [Bottom], [Right], [Type], [InActive])"
                                       " VALUES (?, ?, '0.00', '0.00', '0.00', '0.00', 2, 0)"),
                        {file, caption});
            rows = db->query(find, {file});
        }
    } catch (const lm::RuntimeError& e) {
        lm::HandleError(e);
        return false;
    }
    // False when even the insert left no row, so PrintHandOver does not show the dialog.
    if (rows.isEmpty())
        return false;
    const QVariantList& r = rows.rows.front();
    formID_ = r[0].toInt();
    labFileName->setText(r[1].toString());
    labMenuCap->setText(r[2].toString());
    panPrint->setText(QStringLiteral("Print ") + labMenuCap->text() + QStringLiteral("...?"));
    txtTop->setText(r[3].toString());
    txtLeft->setText(r[4].toString());
    txtBottom->setText(r[5].toString());
    txtRight->setText(r[6].toString());
    return true;
}

void frmMargin::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    lmbas::Chk_ShutOffTips(this);
    // The Reports row is reloaded on every show, so another workstation's last range is seen.
    loadReportsRow();
    // If the stored Desc matches no preset (index -1), the first preset is applied. This replaces
    // the dates just loaded.
    if (cboDate->currentIndex() < 0) {
        cboDate->setCurrentIndex(0);
        applyPreset();
    }
}

bool frmMargin::eventFilter(QObject* watched, QEvent* e)
{
    // Clicking a date box keeps its date but makes the range the active company's.
    if ((watched == dteFrom || watched == dteTo) && e->type() == QEvent::MouseButtonPress)
        stampCompany();
    // The event is always passed on, so the click still reaches the box.
    return QDialog::eventFilter(watched, e);
}

void frmMargin::stampCompany(const CurrentRows& rows)
{
    // The company id comes from the given rows, or "0" when there is no active company.
    labID->setText(companyText(rows));
}

void frmMargin::applyPreset()
{
    stampCompany();
    const DateRange r = DatePreset(cboDate->currentText(), lm::Today());
    dteFrom->setText(r.from);
    dteTo->setText(r.to);
}

void frmMargin::marginLeft(QLineEdit* box)
{
    lmbas::No_Blank(box, -1);
}

void frmMargin::loadReportsRow()
{
    lm::QueryResult rows;
    try {
        const lm::DatabasePtr db = lm::Database::open(lmbas::MainDBPath);
        // Only the first Reports row by rowid is used. It is shared by every workstation and
        // company.
        const QString find = QStringLiteral("SELECT rowid, [ID#], [Desc], [DateFrom], [DateTo] FROM [Reports] ORDER BY rowid LIMIT 1");
        rows = db->query(find);
        if (rows.isEmpty()) {
            // The report menu normally makes the row; the dialog makes it too rather than print without one.
            db->execute(QStringLiteral("INSERT INTO [Reports] ([ID#]) VALUES (?)"), {lm::Val(companyText(ReadCurrentRows()))});
            rows = db->query(find);
        }
    } catch (const lm::RuntimeError& e) {
        lm::HandleError(e);
        return;
    }
    if (rows.isEmpty())
        return;
    const QVariantList& r = rows.rows.front();
    reportsRow_ = r[0].toLongLong();
    labID->setText(r[1].toString());
    // A Desc that is not a preset leaves the list with no entry chosen.
    cboDate->setCurrentIndex(cboDate->findText(r[2].toString()));
    dteFrom->setText(dateToBox(r[3]));
    dteTo->setText(dateToBox(r[4]));
}

void frmMargin::saveReportsRow()
{
    // This has no handler of its own, so a failed write reaches PrintTo's catch and stops the
    // print.
    lm::Database::open(lmbas::MainDBPath)
        ->execute(QStringLiteral("UPDATE [Reports] SET [ID#] = ?, [Desc] = ?, [DateFrom] = ?, [DateTo] = ? WHERE rowid = ?"),
                  {lm::Val(labID->text()), cboDate->currentText(), boxToDate(dteFrom->text()), boxToDate(dteTo->text()), reportsRow_});
}

void frmMargin::saveMargins()
{
    // Nothing is written until FindForm has set formID_ to a positive Form_ID.
    if (formID_ <= 0)
        return;
    try {
        lm::Database::open(lmbas::MainDBPath)
            ->execute(QStringLiteral("UPDATE [Forms] SET [Top] = ?, [Left] = ?, [Bottom] = ?, [Right] = ? WHERE [Form_ID] = ?"),
                      {txtTop->text(), txtLeft->text(), txtBottom->text(), txtRight->text(), formID_});
    } catch (const lm::RuntimeError& e) {
        lm::HandleError(e);
    }
}

void frmMargin::PrintTo(int dest)
{
    // The rows are read at click time, so the print uses whatever the screens stand on now.
    PrintTo(dest, ReadCurrentRows());
}

void frmMargin::PrintTo(int dest, const CurrentRows& rows)
{
    lm::ProcScope scope("MARGIN.FRM", "cmdPrint_Click");
    // A range end that is no date is put right first, never read as no bound.
    if (!lm::DatesAcceptable(this))
        return;
    try {
        // The row is shared by every workstation and company: the run is always the active company's.
        stampCompany(rows);
        // The range is saved before the access check, so it is kept even when the user is then
        // refused.
        saveReportsRow();
        // The access check applies only when security is on (-1) and the user is not the owner.
        if (lmbas::SecurityOn == -1 && lmbas::CurrentUser.IsOwner != -1
            && !lmbas::ReportAccess(lmbas::CurrentUser.UserID, labFileName->text())) {
            lmbas::No_AccessMsg();
            return;
        }
        const QString file = labFileName->text();
        // The name is checked before it is joined to a path; a name that fails raises error 52.
        if (!IsPlainFileName(file))
            lm::Raise(52, QStringLiteral("Bad file name or number: %1").arg(file), QStringLiteral("frmMargin"));
        const ReportChoice choice = SelectionFor(file, labMenuCap->text(), rows);
        // The header is updated only when SelectionFor chose a different title.
        if (choice.title != labMenuCap->text()) {
            labMenuCap->setText(choice.title);
            panPrint->setText(QStringLiteral("Print ") + choice.title + QStringLiteral("...?"));
        }
        saveMargins();
        lm::report::RunParams run;
        // The company comes from labID, which stampCompany has just set from the same rows the
        // selection used.
        run.company = int(lm::Val(labID->text()));
        run.desc = cboDate->currentText();
        run.from = lm::DateIn(dteFrom);
        run.to = lm::DateIn(dteTo);
        // The file is located through GetFilePath with a leading backslash. The destination goes
        // as text, "0" for screen and "1" for printer, and the margins go exactly as typed.
        lm::Form<frmAux>()->Print_Report(lmbas::GetFilePath(QStringLiteral("\\") + file), labMenuCap->text(), choice.selection,
                                         choice.sort, QString::number(dest), txtLeft->text(), txtRight->text(), txtTop->text(),
                                         txtBottom->text(), run);
    } catch (const lm::RuntimeError& e) {
        showDialogError(e);
    }
}

void frmMargin::formUnload()
{
    // Unload saves the margins and logs OUT, pairing the IN logged by the constructor.
    saveMargins();
    lmbas::LogUsage(QStringLiteral("OUT"), kFormName);
}

void PrintHandOver(const QString& file, const QString& caption)
{
    frmMargin* dlg = lm::Form<frmMargin>();
    // When FindForm fails, the dialog is not shown.
    if (!dlg->FindForm(file, caption))
        return;
    lm::ShowModal(dlg);
}

void PrintAmortSchedule()
{
    // lmbas::TempPath is overwritten with the schedule's path as a side effect.
    lmbas::TempPath = lmbas::GetFilePath(QStringLiteral("\\amort.rep"));
    if (!lmbas::FileExists(lmbas::TempPath)) {
        // The gap is two carriage returns between the message's parts.
        const QString gap(2, QChar(13));
        // Without amort.rep, a message ending with the text of frmInfo's labDist is shown instead
        // of the dialog.
        lm::MsgBox(QStringLiteral("The Amortization Schedule is a free report that you can order today!") + gap
                       + QStringLiteral("SIMPLY CALL ...") + gap + lm::Form<frmInfo>()->labDist->text(),
                   lm::vbInformation, QStringLiteral("Amortization"));
        return;
    }
    PrintHandOver(QStringLiteral("amort.rep"), QStringLiteral("Amortization Schedule"));
}
