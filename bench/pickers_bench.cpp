// Opening the two screens whose customer box lists every customer, at 0.25x,
// 1x and 4x of the ten-year set (12,500 / 50,000 / 200,000 customers): the
// wholesale wizard and the joint-applicant picker, each shown and painted with
// its box filled, then unloaded. The first opening (the list read) and the
// mean of the later ones (read again only after the file changed) are printed
// with each size's growth over the smallest (flat is 1). The wizard also
// lists the company's vehicles in stock, whole (162 / 666 / 2,604 on these
// sets), and looks up the company's last batch number among its deals: the
// time of each alone is printed beside it (vehicles_ms, batch_id_ms).
// LM_BENCH_SETS keeps the generated sets between runs.
#include <benchmark/benchmark.h>

#include "accounts/custselect.h"
#include "core/info.h"
#include "dataset.h"
#include "deals/wholesale.h"
#include "platform/db/database.h"
#include "platform/forms.h"
#include "screens.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTableWidget>
#include <map>

namespace {

// The program's files on the ten-year set at this scale, its first company
// active; false (the run skipped) when the set cannot be made.
bool useScaledSet(benchmark::State& state, double scale)
{
    lmbench::Screens();
    QString error;
    const QString folder = lmbench::ScaledSet(scale, &error);
    if (folder.isEmpty()) {
        state.SkipWithError(qPrintable(error));
        return false;
    }
    lmbench::UseDataFolder(folder, QStringLiteral("1"));
    return true;
}

// A screen's own part of the time that is not its customer box, timed once on
// the open screen into the state's counters.
template <class Screen>
using Beside = void (*)(Screen*, benchmark::State&);

template <class Screen>
void Open(benchmark::State& state, double scale, QComboBox* (*box)(Screen*), Beside<Screen> beside = nullptr)
{
    if (!useScaledSet(state, scale))
        return;
    static std::map<double, double> firstMs, laterMs;
    qint64 first = 0, later = 0;
    bool opened = false;
    QString shown;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        Screen* f = lm::Form<Screen>();
        f->show();
        f->repaint();
        QCoreApplication::processEvents();
        const qint64 ns = t.nsecsElapsed();
        (opened ? later : first) += ns;
        state.PauseTiming();
        shown = QStringLiteral("%1 rows read, first %2").arg(box(f)->count()).arg(box(f)->itemText(1));
        if (beside && !opened)
            beside(f, state);
        opened = true;
        lm::Unload<Screen>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    firstMs[scale] = first / 1e6;
    laterMs[scale] = state.iterations() > 1 ? later / 1e6 / double(state.iterations() - 1) : 0;
    state.counters["first_ms"] = firstMs[scale];
    state.counters["later_ms"] = laterMs[scale];
    if (firstMs.count(0.25) && firstMs[0.25] > 0)
        state.counters["first_growth"] = firstMs[scale] / firstMs[0.25];
    if (laterMs.count(0.25) && laterMs[0.25] > 0)
        state.counters["later_growth"] = laterMs[scale] / laterMs[0.25];
    state.SetLabel(shown.toStdString());
    lm::Unload<frmInfo>();
}

void OpenWholesale(benchmark::State& state, double scale)
{
    Open<frmWholesale>(state, scale, [](frmWholesale* f) { return f->dbcCust; },
                       [](frmWholesale* f, benchmark::State& s) {
                           QElapsedTimer t;
                           t.start();
                           f->Update_Vehicles();
                           s.counters["vehicles_ms"] = t.nsecsElapsed() / 1e6;
                           s.counters["in_stock"] = f->dbgInvent->rowCount();
                           t.restart();
                           lm::Form<frmInfo>()->Get_BatchID();
                           s.counters["batch_id_ms"] = t.nsecsElapsed() / 1e6;
                       });
}

void OpenJointApplicantPicker(benchmark::State& state, double scale)
{
    Open<frmCustSelect>(state, scale, [](frmCustSelect* f) -> QComboBox* { return f->dbcCustomer; });
}

// Typing into the wizard's closed buyer box the first letter of the last name
// in the list, just after the screen opened: the box reads the rows up to the
// name found (not measuring them), so this grows with the list; it is the
// longest such wait. The file is touched before each opening, so each one
// reads the list anew.
void TypeLastLetterInWholesale(benchmark::State& state, double scale)
{
    if (!useScaledSet(state, scale))
        return;
    const lm::DatabasePtr main = lm::Database::open(lmbas::MainDBPath);
    const QString letter = main->scalar(QStringLiteral("Select Max([Last/CoName]) From [Customers]")).toString().left(1);
    QString shown;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        main->execute(QStringLiteral("Update [Customers] Set [Last/CoName] = [Last/CoName] Where [Cust_ID] = "
                                     "(Select Min([Cust_ID]) From [Customers])"));
        frmWholesale* f = lm::Form<frmWholesale>();
        f->show();
        QCoreApplication::processEvents();
        f->dbcCust->setFocus();
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, letter);
        QApplication::sendEvent(f->dbcCust, &press);
        f->repaint();
        QCoreApplication::processEvents();
        state.PauseTiming();
        shown = f->dbcCust->currentText();
        rows = f->dbcCust->count();
        lm::Unload<frmWholesale>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.SetLabel(QStringLiteral("'%1' found %2, %3 rows read").arg(letter, shown).arg(rows).toStdString());
    lm::Unload<frmInfo>();
}

BENCHMARK_CAPTURE(OpenWholesale, scale_0_25, 0.25)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(OpenWholesale, scale_1, 1.0)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(OpenWholesale, scale_4, 4.0)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(OpenJointApplicantPicker, scale_0_25, 0.25)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(OpenJointApplicantPicker, scale_1, 1.0)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(OpenJointApplicantPicker, scale_4, 4.0)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(TypeLastLetterInWholesale, scale_0_25, 0.25)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(TypeLastLetterInWholesale, scale_1, 1.0)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(TypeLastLetterInWholesale, scale_4, 4.0)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
