#pragma once
// frmProspect: the prospects ("Prospects"): people looking for a vehicle, with
// what they want, what they can pay and their trade-in. One tab searches the
// list, the other edits one prospect and matches it against the stock.
#include "platform/formkit.h"
#include "records/prosprules.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

class frmProspect : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    explicit frmProspect(QWidget* parent = nullptr);

    // The list for the six search boxes.
    void GetData();
    void cmdReset_Click();
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdPrint_Click();
    // Saves the prospect and shows the vehicles that match it.
    void SSCommand1_Click();
    // Shows prospect `id` in the editor; saves the one being left.
    void ShowProspect(qint64 id);
    // Writes what was typed into the prospect's boxes. False, the user told,
    // when its date is no date, or when another workstation changed a field
    // typed here since it was read (the boxes then show the prospect as
    // stored): nothing is saved. A prospect deleted on another workstation
    // is left (true), the user told when what was typed is lost.
    bool SaveProspect();
    qint64 currentID() const { return current_.id; }
    int listedCount() const;

    QTabWidget* tabProsp = nullptr;
    QLineEdit* txtName = nullptr;
    QLineEdit* txtYR = nullptr;
    QLineEdit* txtMK = nullptr;
    QLineEdit* txtMO = nullptr;
    QLineEdit* txtRange = nullptr;
    QLineEdit* txtPmt = nullptr;
    QPushButton* cmdReset = nullptr;
    QTableWidget* dbgProspects = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdPrint = nullptr;

    QLabel* labID = nullptr;
    QLineEdit* dteDate = nullptr;
    QLineEdit* txtLast = nullptr;
    QLineEdit* txtFirst = nullptr;
    QLineEdit* txtMI = nullptr;
    QLineEdit* mskHome = nullptr;
    QLineEdit* mskWork = nullptr;
    QComboBox* dbdRep = nullptr;
    QLineEdit* txtDown = nullptr;
    QLineEdit* txtPmts = nullptr;
    QLineEdit* txtYear = nullptr;
    QLineEdit* txtMake = nullptr;
    QLineEdit* txtModel = nullptr;
    QLineEdit* txtPriceL = nullptr;
    QLineEdit* txtPriceH = nullptr;
    QPlainTextEdit* txtVehNotes = nullptr;
    QLineEdit* txtTYear = nullptr;
    QLineEdit* txtTMake = nullptr;
    QLineEdit* txtTModel = nullptr;
    QLineEdit* txtACV = nullptr;
    QPlainTextEdit* txtTNotes = nullptr;
    QPushButton* SSCommand1 = nullptr;
    QPushButton* cmdDone = nullptr;

protected:
    bool closeAllowed() override;
    bool queryUnload(lm::UnloadMode mode) override;

private:
    void tabChanged(int tab);
    void toBoxes(const records::Prospect& p);
    records::Prospect fromBoxes() const;
    void fillReps();

    // The prospect as loaded, and its boxes as they showed it: what was
    // typed is what differs from these.
    records::Prospect current_;
    records::Prospect shown_;
    QList<qint64> ids_;
    int lastTab_ = 0;
    bool filling_ = false;
};
