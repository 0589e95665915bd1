#pragma once
// frmMargin: the shared print dialog ("Print Report ..."). A screen hands a
// report file over with PrintHandOver; the dialog shows its margins and a date
// range, works out the selection for the file and runs it through
// frmAux::Print_Report on the screen or the printer.
#include "platform/formkit.h"

#include <QDate>
#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The rows of other screens a selection names; none where that screen is not
// loaded or stands on no row.
struct CurrentRows {
    std::optional<QString> activeCompany;   // frmInfo.txtDlrNum
    std::optional<QString> inventoryStkNum; // StkNum of the inventory list's current row
    std::optional<QString> browserDeal;     // Deal_Number of the deal records browser's current row
    std::optional<QString> quoteDeal;       // Deal_Number of the payment calculator's current row
};
// Reads them from the loaded screens.
CurrentRows ReadCurrentRows();
// A screen whose current row the dialog prints registers, once, what it fills
// in; the dialog asks each such screen that is loaded when it prints.
void ProvideCurrentRows(QWidget* screen, std::function<void(CurrentRows&)> fill);

// The From and To texts ("mm/dd/yyyy") of a date-range preset on a given day.
struct DateRange {
    QString from, to;
};
DateRange DatePreset(const QString& entry, const QDate& today);

// Title, selection and sort the dialog prints a file with. Raises a run-time
// error when the screen a selection needs has no current row.
struct ReportChoice {
    QString title, selection, sort;
};
ReportChoice SelectionFor(const QString& fileName, const QString& caption, const CurrentRows& rows);

// A file name from the Forms table names a file of the data folder itself:
// no folder separators, no "..", not empty.
bool IsPlainFileName(const QString& name);

class frmMargin : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    explicit frmMargin(QWidget* parent = nullptr);

    // The hand-over's search: stands on the first Forms row of `file`; when
    // there is none, adds one (the caption, margins "0.00", Type 2, active)
    // and stands on it. False when the table cannot be read or written.
    bool FindForm(const QString& file, const QString& caption);

    // "Print to Screen" (0) and "Print to Printer" (1), for the rows the
    // screens stand on now or for the rows given.
    void PrintTo(int dest);
    void PrintTo(int dest, const CurrentRows& rows);

    int formID() const { return formID_; }

    QLabel* labFileName = nullptr;
    QLabel* labMenuCap = nullptr;
    QLabel* labID = nullptr;
    QLabel* panPrint = nullptr;
    QLineEdit* txtTop = nullptr;
    QLineEdit* txtLeft = nullptr;
    QLineEdit* txtBottom = nullptr;
    QLineEdit* txtRight = nullptr;
    QComboBox* cboDate = nullptr;
    QLineEdit* dteFrom = nullptr;
    QLineEdit* dteTo = nullptr;
    LM_CONTROL_ARRAY(QPushButton, cmdPrint);
    QPushButton* cmdPrtSU = nullptr;
    QPushButton* SSCommand1 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void formUnload() override;

private:
    void loadReportsRow();
    void saveReportsRow();
    void saveMargins();
    void applyPreset();
    void stampCompany(const CurrentRows& rows = ReadCurrentRows());
    void marginLeft(QLineEdit* box);

    int formID_ = 0;
    qint64 reportsRow_ = 0;
};

// The hand-over of a report file to the print dialog: position it on the
// file's Forms row (added when missing) and show it modally.
void PrintHandOver(const QString& file, const QString& caption);
// The amortization schedule of the current deal (amort.rep) to the print
// dialog; without the report file, how to order it.
void PrintAmortSchedule();
