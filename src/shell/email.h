#pragma once
// frmEmail: the support ticket. The dealer describes a problem and sends it,
// with a contact person, phone and e-mail, to the maker's support service.
// The four texts stay in the settings between openings, so an unsent
// description is still there next time.

#include "platform/formkit.h"
#include "platform/forms.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace lm {
class EntryRules;
}

class frmEmail : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmEmail();

    QLabel* labHeader;
    QLabel* labDlr;
    QLabel* labNotSent;
    // 0 description (several lines), 1 contact person, 2 phone, 3 e-mail.
    LM_CONTROL_ARRAY(QWidget, txtMsg);
    QPushButton* cmdSubmit;
    QPushButton* cmdDone;
    QPushButton* cmdHelp;

    QString Text(int index) const;
    void SetText(int index, const QString& text);

    void Get_Settings();
    void Save_Settings();
    void cmdSubmit_Click();
    void cmdDone_Click();

    // A phone stored as ten digits, as the box shows it: "417-555-0100".
    static QString PhoneText(const QString& stored);

    void formUnload() override;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override { lm::Unload(this); }

private:
    void showNotSent();
    lm::EntryRules* rules_ = nullptr;
};
