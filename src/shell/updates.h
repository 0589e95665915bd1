#pragma once
// frmUpdates: a newer program version is available. Shows its notes, then
// starts the maker's updater and closes the program, or sets the notice
// aside until a still newer version is announced.

#include "platform/forms.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class frmUpdates : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmUpdates();

    QLabel* labNotice;
    QLabel* labVersion;
    QPlainTextEdit* txtNotes;
    QPushButton* OKButton;     // Update Me Now
    QPushButton* CancelButton; // Remind Me Later

    void GetList();
    void OKButton_Click();
    void CancelButton_Click();

    // The stored notes as the box shows them: cut at the first "|", each "*"
    // item a paragraph of its own.
    static QString NotesText(const QString& stored);
    // The updater's one argument: user name, "|", corporate ID.
    static QString UpdaterArgument(const QString& userName, const QString& corpId);
    // The Support menu's check: asks the maker's service and shows the
    // notice when it announces a newer version than the running one.
    static void CheckForUpdates();
    // Where the updater is installed: the program folder.
    static QString UpdaterPath();

    void formUnload() override;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override {}
};
