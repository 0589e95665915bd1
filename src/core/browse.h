#pragma once
// frmBrowse "Choose A Directory": a small modal folder chooser. The folder
// passes in and out through BrowsePath (empty when nothing was chosen).

#include "platform/formkit.h"

#include <QDialog>

class QPushButton;
class QTreeView;
class QFileSystemModel;

class frmBrowse : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmBrowse();

    QTreeView* Dir1;
    LM_CONTROL_ARRAY(QPushButton, cmdDone);

    // The folder Dir1 stands on.
    QString Dir1Path() const;
    // Puts Dir1 on BrowsePath; on failure asks Retry/Cancel. False when the
    // dialog closed (Cancel).
    bool Form_Activate();
    void cmdDone_Click(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override { cmdDone_Click(1); }

private:
    QFileSystemModel* m_model;
    bool m_activated = false;
};
