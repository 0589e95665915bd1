#pragma once
// frmSetup: the dealer's online-service account, the single row of
// KPX_Server. A new dealer fills it in and submits it; the maker's service
// answers with the corporate ID every later call sends along.

#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "platform/forms.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace lm {
class EntryRules;
}

class frmSetup : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmSetup();

    lm::DataControl* Data1;
    QLabel* panHeader;
    lm::BoundTextBox* txtName;
    lm::BoundTextBox* txtAddress;
    lm::BoundTextBox* txtCity;
    lm::BoundTextBox* txtState;
    lm::BoundTextBox* txtZip;
    lm::BoundTextBox* txtPhone;
    lm::BoundTextBox* txtContact;
    lm::BoundTextBox* txtCorpID;
    QPushButton* cmdSubmit;
    QPushButton* Command1;

    void cmdSubmit_Click();
    void Command1_Click();
    // Entering the corporate ID: a warning, and a typed ID as ten digits.
    void txtCorpID_GotFocus();

    // The first failing test of the form's boxes: its question, or empty when all pass.
    struct Missing {
        QString question;
        int box = -1; // 0 name ... 6 contact
    };
    static Missing FirstMissing(const QStringList& texts);

    void formUnload() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override { lm::Unload(this); }

private:
    void showMode();
    lm::EntryRules* rules_ = nullptr;
};
