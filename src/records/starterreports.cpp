/*
 * Keeps a fixed catalogue of report files, each with its menu caption and report-menu tab, and
 * installs them into a data folder. Installing runs in two passes. The first copies each
 * catalogued file the folder lacks from the shipped-reports folder. The second inserts a Forms row
 * for each file name that no row holds yet. Files and rows already present are never touched, so
 * running it again adds nothing.
 */
#include "records/starterreports.h"

#include "platform/files.h"
#include "platform/report/shipped.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace records {

const QList<StarterReport>& StarterReports()
{
    // Built once on the first call and shared afterwards. The list order is the order of the
    // copies and inserts; the third field is the tab number (1, 2, 3 or 0).
    static const QList<StarterReport> reports = {
        {"instock.rep", "IN-STOCK INVENTORY", 1},
        {"invaging.rep", "INVENTORY AGING", 1},
        {"floorpln.rep", "FLOOR PLAN LIST", 1},
        {"salesjrn.rep", "SALES JOURNAL", 2},
        {"vehsold.rep", "VEHICLES SOLD", 2},
        {"grossprf.rep", "GROSS PROFIT BY DEAL", 2},
        {"tradeins.rep", "TRADE-INS RECEIVED", 2},
        {"commrep.rep", "COMMISSIONS BY SALES REP", 2},
        {"custlist.rep", "CUSTOMER LIST", 3},
        {"vendlist.rep", "VENDOR LIST BY KIND", 3},
        {"emplist.rep", "EMPLOYEE LIST", 3},
        {"prosplst.rep", "PROSPECTS AND WHAT THEY WANT", 0},
        {"dmvlist.rep", "DMV BOOK (TITLE WORK) LIST", 0},
    };
    return reports;
}

int InstallStarterReports(const lm::DatabasePtr& mainDb, const QString& dataFolder)
{
    const QDir shipped(lm::report::ShippedReportsFolder());
    for (const StarterReport& r : StarterReports()) {
        const QString name = QString::fromLatin1(r.file);
        // A file already in the data folder, as located by lm::ResolveFileCI, is kept even if it
        // differs from the shipped copy.
        if (QFileInfo::exists(lm::ResolveFileCI(dataFolder, name)))
            continue;
        QFile::copy(shipped.filePath(name), QDir(dataFolder).filePath(name));
    }
    int added = 0;
    // Only the inserts are inside the transaction; the file copies above are already done by the
    // time it opens.
    lm::Transaction t(*mainDb);
    for (const StarterReport& r : StarterReports()) {
        const QString name = QString::fromLatin1(r.file);
        // The match is on the exact FileName, so a row the user already has keeps its caption,
        // tab, In-Active flag and margins.
        if (mainDb->scalar(QStringLiteral("SELECT count(*) FROM [Forms] WHERE [FileName] = ?"), {name}).toInt() > 0)
            continue;
        // Half-inch margins all round: the definitions are laid out for 7.5 (portrait) or 10 (landscape) inches.
        mainDb->execute(QStringLiteral("INSERT INTO [Forms] ([FileName], [MenuCaption], [Type], [TypeSub], [InActive], "
                                       "[Left], [Right], [Top], [Bottom]) VALUES (?, ?, 0, ?, 0, '0.50', '0.50', '0.50', '0.50')"),
                        {name, QString::fromLatin1(r.caption), r.typeSub});
        ++added;
    }
    t.commit();
    // On a fresh database this is 13, one per catalogue entry; on a second run it is 0.
    return added;
}

} // namespace records
