#pragma once
// frmReports: the report menu ("Reports"). Lists the report-menu files of
// Forms on five tabs, keeps each report's margins, saved sort and filter
// lines, and runs the chosen report through frmAux::Print_Report.
#include "platform/formkit.h"
#include "records/reportfilters.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabBar;
class QTableWidget;
class QWidget;

namespace lm {
class NoCellUntilPicked;
}

class frmReports : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    explicit frmReports(QWidget* parent = nullptr);

    // Activation: caption, rights, the caller's tab (ReportsTab) and its list.
    void Activate();
    // The reports of the current tab.
    void BuildList();
    // Makes row `row` of the list the current report.
    void ChooseReport(int row);
    // "Print to Screen" (0) and "Print to Printer" (1).
    void PrintTo(int dest);

    // What the print step works out; read by tests.
    QString selection() const { return selection_; }
    QString sortField() const { return sort_; }
    int sampleKind() const { return kind_.sampleKind; }
    int formID() const { return formID_; }
    int reportCount() const;

    QLabel* labHeader = nullptr;
    QTabBar* tabReports = nullptr;
    QTableWidget* SSDBGrid1 = nullptr;
    QLabel* labFileName = nullptr;
    QLabel* labMenuCap = nullptr;
    QLabel* labMenuCap1 = nullptr;
    QLabel* labSub = nullptr;
    QLabel* labFID = nullptr;
    QCheckBox* chkInAct = nullptr;
    QLineEdit* txtLeft = nullptr;
    QLineEdit* txtRight = nullptr;
    QLineEdit* txtTop = nullptr;
    QLineEdit* txtBottom = nullptr;
    LM_CONTROL_ARRAY(QGroupBox, panOpts);
    QComboBox* cboSort = nullptr;
    QComboBox* cboOrder = nullptr;
    QComboBox* cboDate = nullptr;
    QLineEdit* dteFrom = nullptr;
    QLineEdit* dteTo = nullptr;
    QComboBox* cboRep = nullptr;
    QListWidget* lstRep = nullptr;
    QLabel* labRep = nullptr;
    QCheckBox* chkFiltered = nullptr;
    QGroupBox* panFilters = nullptr;
    QLabel* panCover = nullptr;
    QTableWidget* dbgQuery = nullptr;
    QComboBox* cboField = nullptr;
    QComboBox* cboOperator = nullptr;
    QComboBox* cboValue = nullptr;
    QLabel* labRptFName = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdXRow = nullptr;
    QLabel* labID = nullptr;
    QLabel* labDesc = nullptr;
    QLabel* labFrom = nullptr;
    QLabel* labTo = nullptr;
    QPushButton* cmdScreen = nullptr;
    QPushButton* cmdPrinter = nullptr;
    QPushButton* cmdPrtSU = nullptr;
    QPushButton* cmdDone = nullptr;
    QPushButton* cmdHelp = nullptr;

    // The filter box: ticking asks for a first line when the report has none.
    void chkFiltered_Click();
    void cmdAdd_Click();
    void cmdXRow_Click();
    // The current filter line from the three boxes, saved in place.
    void SaveCurrentLine();
    // The rep list (refilled when opened) and the choice of one.
    void FillReps();
    void ChooseRep(int index);

protected:
    void showEvent(QShowEvent* e) override;
    void formUnload() override;

private:
    struct Row {
        int formId = 0;
        QString fileName, caption;
        int typeSub = 0, inActive = 0;
        QString left, right, top, bottom;
    };
    void loadSortAndLines();
    void saveSort();
    // The report's filter lines read again; the first is chosen unless
    // `chooseFirst` is false, when no line is current and the boxes show none.
    void fillLines(bool chooseFirst = true);
    void lineChosen(int row);
    void fieldChosen();
    void applyPreset();
    void saveMargins(QLineEdit* box);
    void chcReportsTable();
    void prepReportsTable();
    void showPanels(const records::ReportPanels& p);
    QString company() const;

    QList<Row> rows_;
    QList<records::FilterLine> lines_;
    int current_ = -1;
    int currentLine_ = -1;
    int formID_ = 0;
    qint64 reportsRow_ = 0;
    records::ReportKind kind_;
    QString selection_, sort_;
    bool loading_ = false;
    lm::NoCellUntilPicked* noLine_ = nullptr;
};
