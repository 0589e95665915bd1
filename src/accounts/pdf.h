#pragma once
// frmPDF: before the first credit report the dealer prints the dealer
// agreement (dlragree.pdf in the data folder). The dialog offers to print it
// and records in Settings/"Dlr Agreement" whether it printed; while that is
// not "True" the main menu's credit-bureau button shows this dialog instead of
// the request screen.
#include "platform/formkit.h"

#include <QDialog>

class QLabel;
class QPdfDocument;
class QPushButton;

namespace accounts {

// The agreement in the data folder; empty when it is not there.
QString AgreementFile();
// True once a print of the agreement was confirmed.
bool AgreementPrinted();
// Prints every page of the document on its own paper on the printer chosen in
// Printer Setup (the system's own when that one cannot be reached); when no
// printer can be reached the pages go to a PDF file in the report engine's
// fallback folder and the user is told where. Returns that file, else "".
QString PrintPdf(QPdfDocument& doc, const QString& docName);

} // namespace accounts

class frmPDF : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmPDF();

    enum Answer { Yes = 0, No = 1, Ok = 2 };

    QLabel* panInfo = nullptr;
    QPdfDocument* Pdf = nullptr;
    LM_CONTROL_ARRAY(QPushButton, cmdAnswer);

    void formUnload() override;

protected:
    void reject() override {} // no control box: one of its buttons closes it

private:
    void cmdAnswer_Click(int index);
};
