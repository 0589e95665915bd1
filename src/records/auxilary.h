#pragma once
// frmAux: the hidden form that runs every report and print form of the
// program ("Reports Printing", never shown).
#include "platform/report/query.h"

#include <QWidget>
#include <optional>

class frmAux : public QWidget {
    Q_OBJECT
public:
    explicit frmAux(QWidget* parent = nullptr);

    // Runs the report file FName (full path) with the selection formula and
    // sort field, to the screen (Dest "0"), the default printer ("1") or a
    // report window without its print, export, zoom and close buttons (any
    // other value). Margins are inches as typed ("" counts as 0).
    //
    // `run` is the caller's company and date range; without it the Reports
    // row is read as it stands when the call is made.
    //
    // A failure is shown to the user here, once, and its error number is
    // returned; callers that test the result must not show it again. 0 when
    // the report ran.
    int Print_Report(const QString& FName, QString MenuCap, const QString& Select_Criteria, const QString& Sort_Criteria,
                     const QString& Dest, const QString& LMargin, const QString& RMargin, const QString& TMargin,
                     const QString& BMargin, const std::optional<lm::report::RunParams>& run = std::nullopt);
};

// A margin in inches as typed, in twips as the report engine takes it:
// the nearest whole number (halves to even) to inches x 1440 + 1.
int MarginTwips(const QString& inches);

// The Reports row of a data folder (company and date range of the last print).
lm::report::RunParams ReadReportsRow(const QString& dataFolder);
