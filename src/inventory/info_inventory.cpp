// The shared form's vehicle routines: each runs its step of the vehicle
// files under the error kit and keeps its first answer when the step fails.
#include "core/info.h"

#include "core/info_steps.h"
#include "core/lmbas.h"
#include "inventory/equipfeatures.h"
#include "inventory/vehiclefiles.h"

#include "platform/basic.h"
#include "platform/errorkit.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"

#include <QApplication>
#include <QLabel>

namespace {

// Module name given to every ProcScope in this file, paired with each routine's own name.
const char kModule[] = "INFO.FRM";

// Turns the vehicle files' bool answers into the lm::vbTrue or lm::vbFalse values these routines
// return as int. A step that fails never reaches flag, so the caller gets the initial 0 instead.
int flag(bool b) { return b ? lm::vbTrue : lm::vbFalse; }

} // namespace

// The files of the active company; a file the form could not open raises 91.
static inventory::VehicleFiles vehicleFiles(const frmInfo& info)
{
    // Built afresh on each call inside the caller's Trap or Skip lambda, so the error raised for
    // an unopened database is caught within that same step. Nothing is cached between calls.
    return inventory::VehicleFiles(infosteps::Opened(info.mainDb()), infosteps::Opened(info.sysDb()),
                                   info.companyValue());
}

int frmInfo::Dup_Stk(const QString& stock)
{
    lm::ProcScope scope(kModule, "Dup_Stk");
    int result = 0;
    // If the step throws, result keeps 0; otherwise it holds flag of the answer. The routines down
    // to Vehicle_Linked follow this same pattern.
    lm::Trap([&] { result = flag(vehicleFiles(*this).Dup_Stk(stock)); });
    return result;
}

int frmInfo::Global_Dup_Stk(const QString& company, const QString& stock)
{
    lm::ProcScope scope(kModule, "Global_Dup_Stk");
    int result = 0;
    lm::Trap([&] { result = flag(vehicleFiles(*this).Global_Dup_Stk(company, stock)); });
    return result;
}

int frmInfo::IsValid_StkNum(const QString& stock)
{
    lm::ProcScope scope(kModule, "IsValid_StkNum");
    int result = 0;
    lm::Trap([&] { result = flag(vehicleFiles(*this).IsValid_StkNum(stock)); });
    return result;
}

int frmInfo::Is_Instock(const QString& company, const QString& stock)
{
    lm::ProcScope scope(kModule, "Is_Instock");
    int result = 0;
    lm::Trap([&] { result = flag(vehicleFiles(*this).Is_Instock(company, stock)); });
    return result;
}

int frmInfo::Veh_Status(const QString& stock)
{
    int result = 0;
    // Runs under Skip and opens no ProcScope, unlike the trapped routines. The status number comes
    // back as it is, without flag, and 0 when the step fails.
    lm::Skip([&] { result = vehicleFiles(*this).Veh_Status(stock); });
    return result;
}

int frmInfo::Vehicle_Linked(const QString& stock, qlonglong exceptDeal)
{
    lm::ProcScope scope(kModule, "Vehicle_Linked");
    int result = 0;
    lm::Trap([&] { result = flag(vehicleFiles(*this).Vehicle_Linked(stock, exceptDeal)); });
    return result;
}

int frmInfo::Global_VehLinked(const QString& company, const QString& stock)
{
    int result = 0;
    // Also under Skip with no ProcScope, so a failure answers 0.
    lm::Skip([&] { result = flag(vehicleFiles(*this).Global_VehLinked(company, stock)); });
    return result;
}

int frmInfo::Chk_Pending(const QString& stock, QString& note)
{
    // Cleared first so a failed lookup never hands back the note of an earlier call. Result and
    // note are both set only when Chk_Pending returns.
    note.clear();
    int result = 0;
    lm::Skip([&] {
        const inventory::PendingNote p = vehicleFiles(*this).Chk_Pending(stock);
        result = flag(p.found);
        note = p.note;
    });
    return result;
}

QString frmInfo::Get_DelDate(const QString& stock)
{
    lm::ProcScope scope(kModule, "Get_DelDate");
    QString result;
    lm::Trap([&] { result = vehicleFiles(*this).Get_DelDate(stock); });
    return result;
}

QString frmInfo::Get_SoldTo(const QString& stock)
{
    lm::ProcScope scope(kModule, "Get_SoldTo");
    QString result;
    lm::Trap([&] { result = vehicleFiles(*this).Get_SoldTo(stock); });
    return result;
}

QString frmInfo::Get_ArrivalDate(const QString& stock)
{
    lm::ProcScope scope(kModule, "Get_ArrivalDate");
    // A step that fails leaves this default, so callers get "Unknown" rather than an empty date.
    QString result = QStringLiteral("Unknown");
    lm::Trap([&] { result = vehicleFiles(*this).Get_ArrivalDate(stock); });
    return result;
}

void frmInfo::Get_XferFrom(const QString& company, const QString& stock, QLabel* label)
{
    lm::ProcScope scope(kModule, "Get_XferFrom");
    // Emptied before the lookup so the label never keeps the previous vehicle's transfer source
    // when this lookup fails.
    label->clear();
    lm::Trap([&] { label->setText(vehicleFiles(*this).Get_XferFrom(company, stock)); });
}

void frmInfo::UpdateDMV(const QString& stock, const QString& newStock, const QString& prevOwner,
                        const QString& purchFrom, const QString& employee, const QString& soldTo)
{
    lm::ProcScope scope(kModule, "UpdateDMV");
    lm::Trap([&] { vehicleFiles(*this).UpdateDMV(stock, newStock, prevOwner, purchFrom, employee, soldTo); });
    // The refresh runs even when the trapped write failed, and only when Data6 has a recordset to
    // reload. Its own failure is skipped.
    lm::Skip([&] {
        if (Data6->recordset())
            Data6->Refresh();
    });
}

qlonglong frmInfo::Vehicle_Delete(const QString& stock, qlonglong ownDeal)
{
    lm::ProcScope scope(kModule, "Vehicle_Delete");
    qlonglong keptFor = 0;
    // keptFor stays 0 when the delete step fails.
    lm::Trap([&] { keptFor = vehicleFiles(*this).Vehicle_Delete(stock, ownDeal).keptFor; });
    // Each of the three controls is refreshed in its own Skip, so one that fails or has no
    // recordset does not keep the others from reloading. This runs whether or not the delete
    // succeeded.
    for (lm::DataControl* d : {Data6, Data11, Data12}) {
        lm::Skip([&] {
            if (d->recordset())
                d->Refresh();
        });
    }
    return keptFor;
}

lm::Currency frmInfo::Get_Expense(const QString& stock)
{
    lm::ProcScope scope(kModule, "Get_Expense");
    lm::Currency result;
    lm::Trap([&] { result = vehicleFiles(*this).Get_Expense(stock); });
    return result;
}

void frmInfo::Save_Expenses(const QString& stock)
{
    lm::ProcScope scope(kModule, "Save_Expenses");
    lm::Trap([&] { vehicleFiles(*this).Save_Expenses(stock); });
}

void frmInfo::Synchro_Costs()
{
    // Under Skip with no ProcScope: a failure here is passed over.
    lm::Skip([&] { vehicleFiles(*this).Synchro_Costs(); });
}

lm::Currency frmInfo::Get_FloorTot(const QString& lender, const QString& stock)
{
    lm::ProcScope scope(kModule, "Get_FloorTot");
    lm::Currency result;
    lm::Trap([&] { result = vehicleFiles(*this).Get_FloorTot(lender, stock); });
    return result;
}

void frmInfo::Update_Floor(const QString& lender, const QString& limit, QLabel* floored, QLabel* available)
{
    lm::Skip([&] {
        const auto totals = vehicleFiles(*this).Update_Floor(lender, limit);
        // An empty answer leaves both labels as they were.
        if (!totals)
            return;
        floored->setText(totals->floored.toText());
        // available goes through lm::Str and is trimmed of surrounding blanks; floored uses the
        // currency's own text form.
        available->setText(lm::Str(totals->available).trimmed());
    });
}

void frmInfo::AutoMarkup(lm::Currency markup, int changeAll)
{
    lm::ProcScope scope(kModule, "AutoMarkup");
    bool ran = false;
    {
        // The hourglass lives only inside this block, so it is gone before the completion message
        // box appears.
        lm::Hourglass wait;
        // A trapped failure returns with no message, and a step that ran but answered false shows
        // none either. changeAll counts as true for any nonzero value.
        if (!lm::Trap([&] { ran = vehicleFiles(*this).AutoMarkup(markup, changeAll != 0); }))
            return;
    }
    if (ran)
        lm::MsgBox(QStringLiteral("Global Markup Completed!"), lm::vbInformation, QStringLiteral("DONE"));
}

void frmInfo::AutoPack(lm::Currency pack)
{
    lm::ProcScope scope(kModule, "AutoPack");
    bool ran = false;
    {
        lm::Hourglass wait;
        // Same pattern as AutoMarkup: no message after a failure or a false answer.
        if (!lm::Trap([&] { ran = vehicleFiles(*this).AutoPack(pack); }))
            return;
    }
    if (ran)
        lm::MsgBox(QStringLiteral("Global Pack Completed!"), lm::vbInformation, QStringLiteral("DONE"));
}

void frmInfo::Inventory_Selection(int flagValue, const QString& query, const QVariantList& params)
{
    lm::ProcScope scope(kModule, "Inventory_Selection");
    lm::Trap([&] { vehicleFiles(*this).Inventory_Selection(flagValue, query, params); });
}

void frmInfo::TakeSnapShot()
{
    lm::ProcScope scope(kModule, "TakeSnapShot");
    lm::Hourglass wait;
    lm::Trap([&] {
        // features.mdb is opened from the data path on each snapshot and handed in with the form's
        // two opened databases.
        const lm::DatabasePtr features = lm::Database::open(lmbas::DataPath + QStringLiteral("/features.mdb"));
        // The callback runs QCoreApplication::processEvents once per vehicle, so the window keeps
        // painting during a long run under the hourglass.
        inventory::TakeSnapShot(*infosteps::Opened(mainDb()), *infosteps::Opened(sysDb()), *features, companyValue(),
                                [] { QCoreApplication::processEvents(); });
    });
}
