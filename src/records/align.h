#pragma once
// frmAlign: the form alignment wizard ("Forms Alignment Wizard"). The user
// says in words how far the printed text must move; Ok adds that distance to
// the billing screen's top and left offsets.
#include "platform/formkit.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmAlign : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    explicit frmAlign(QWidget* parent = nullptr);

    // Ok (0) writes the offsets of the billing screen; Cancel (1) only closes.
    void cmdDone_Click(int index);

    QLabel* labFormName = nullptr;
    LM_CONTROL_ARRAY(QComboBox, cboDir);
    LM_CONTROL_ARRAY(QLineEdit, txtInch);
    LM_CONTROL_ARRAY(QLineEdit, txtFrac);
    LM_CONTROL_ARRAY(QComboBox, cboFrac);
    LM_CONTROL_ARRAY(QPushButton, cmdDone);
};
