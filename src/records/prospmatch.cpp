/*
 * Runs a prospect match query against the main database and shows the vehicles it returns in a
 * grid, one row per vehicle with its status, stock details, retail price and payment. The header
 * line and the record count follow the number of rows, and the screen is then shown modally.
 */
#include "records/prospmatch.h"

#include "core/lmbas.h"
#include "platform/db/database.h"
#include "platform/forms.h"
#include "platform/formkit.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

frmProspMatch::frmProspMatch(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProspMatch"));
    setWindowTitle(QStringLiteral("Prospect - Inventory Match"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    LM_NEW(panInfo, QStringLiteral("No matches were found in your Inventory for this prospect..."), this);
    LM_NEW(dbgMatches, 0, 9, this);
    dbgMatches->setHorizontalHeaderLabels({QStringLiteral("Status"), QStringLiteral("StkNum"), QStringLiteral("Year"), QStringLiteral("Make"),
                                           QStringLiteral("Model"), QStringLiteral("Color"), QStringLiteral("Miles"), QStringLiteral("Retail"),
                                           QStringLiteral("Payments")});
    dbgMatches->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgMatches->verticalHeader()->hide();
    LM_NEW(labRecords, QStringLiteral("Records = 0"), this);
    lm::VBox(this, {panInfo, labRecords, {dbgMatches, 1}});
    resize(760, 360);
}

// Rows are written in query order. The header text starts as the no-match message and changes only
// when the query returns rows.
void frmProspMatch::Get_Matches(const records::SqlQuery& criteria, bool show)
{
    const lm::QueryResult q = lm::Database::open(lmbas::MainDBPath)->query(criteria.sql, criteria.params);
    // InventType picks the status word by position (0 Incoming, 1 In-Stock, 2 Delivered); any
    // other value shows a blank status.
    static const QStringList kStatus = {QStringLiteral("Incoming"), QStringLiteral("In-Stock"), QStringLiteral("Delivered")};
    dbgMatches->setRowCount(int(q.rows.size()));
    for (size_t i = 0; i < q.rows.size(); ++i) {
        const int type = q.value(i, QStringLiteral("InventType")).toInt();
        QStringList cells{kStatus.value(type)};
        for (const char* f : {"StkNum", "Year", "Make", "Model", "Color", "Miles"})
            cells << q.value(i, QString::fromLatin1(f)).toString();
        // Retail and the Amt3 payment show two decimals, and a null reads 0.00.
        for (const char* f : {"Retail", "Amt3"})
            cells << QString::number(q.value(i, QString::fromLatin1(f)).toDouble(), 'f', 2);
        for (int c = 0; c < cells.size(); ++c)
            dbgMatches->setItem(int(i), c, new QTableWidgetItem(cells[c]));
    }
    if (!q.rows.empty())
        panInfo->setText(QStringLiteral("The following vehicles are potential matches for this propect..."));
    labRecords->setText(QStringLiteral("Records = ") + QString::number(q.rows.size()));
    if (show)
        lm::ShowModal(this);
}
