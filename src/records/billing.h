#pragma once
// frmBilling: the billing screen ("Billing"). Prints the dealer's deal forms
// (Forms rows of Type 1) for one deal of the active company, with top and
// left offsets for pre-printed paper.
#include "platform/formkit.h"

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class frmBilling : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    explicit frmBilling(QWidget* parent = nullptr);

    void Activate();
    // The deal list for the deal type and the search text.
    void GetData();
    // Makes row `row` of the forms list the current form.
    void ChooseForm(int row);
    // Preview (0) and Print Form (1) of the current form for the current deal.
    void PrintForm(int dest);
    // The offsets as the boxes show them, written to the form's row.
    void SaveOffsets();
    // The current deal's number, 0 when the list is empty.
    int currentDeal() const;
    // Makes the deal the current row when the list shows it.
    void ShowDeal(int deal);

    QLabel* labGuide = nullptr;
    QComboBox* Combo1 = nullptr;
    QLineEdit* txtSearch = nullptr;
    QLabel* labCount = nullptr;
    QTableWidget* dbgDeals = nullptr;
    QTableWidget* dbgForms = nullptr;
    QLineEdit* txtReport = nullptr;
    QLineEdit* txtTop = nullptr;
    QLineEdit* txtLeft = nullptr;
    QLabel* labFID = nullptr;
    QFrame* panPaper = nullptr;
    QLabel* panText = nullptr;
    QPushButton* cmdView = nullptr;
    QPushButton* cmdClear = nullptr;
    QPushButton* cmdAlign = nullptr;
    QPushButton* cmdOptions = nullptr;
    QPushButton* cmdUndo = nullptr;
    QPushButton* cmdPreview = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdDone = nullptr;
    QPushButton* cmdHelp = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void formUnload() override;

private:
    struct FormRow {
        int formId = 0;
        QString fileName, caption, top, left;
    };
    void loadForms();
    void offsetChanged(QLineEdit* box);
    void offsetLeft(QLineEdit* box);
    void cmdUndo_Click();
    void cmdAlign_Click();
    void cmdView_Click();

    QList<FormRow> forms_;
    QList<int> deals_;
    int currentForm_ = -1;
};
