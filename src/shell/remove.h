#pragma once
// frmRemove "Removing Sample Data...": after a typed confirmation deletes the
// sample company and the sample entries of the shared lists, then clears the
// sample-data flag.

#include "platform/formkit.h"

#include <QDialog>

class QLabel;
class QProgressBar;

class frmRemove : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmRemove();

    QLabel* labStatus;
    QProgressBar* panStatus;

    // Asks for the confirmation, removes on "YES" (any case), then unloads.
    void Form_Activate();
    // True when every delete went through and the flag was cleared.
    bool Remove_It();

    void formUnload() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_activated = false;
};
