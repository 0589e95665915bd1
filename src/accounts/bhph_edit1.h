#pragma once
// frmBHPH_Edit: "Account Details", the editor of one in-house account. The
// accounts list calls Set_CurrentDeal and then shows it modal.
#include "platform/forms.h"

#include <QDialog>
#include <QString>

class frmBHPH_Edit : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmBHPH_Edit();

    // Opens the account of the deal, creating the account row and its
    // schedule when they are missing.
    void Set_CurrentDeal(const QString& deal);
    int deal() const { return deal_; }

private:
    int deal_ = 0;
};
