#pragma once
// frmBackup "Backup/Restore": the dealership's data into LOTMARK.ZIP on the
// backup drive and back. frmAutBU is the small progress window of the daily
// backup at exit, frmZipDetails the listing of an archive's entries.

#include "platform/formkit.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QToolButton;

class frmBackup : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmBackup();

    LM_CONTROL_ARRAY(QLabel, Label1);
    QLabel* Label2;
    QComboBox* Combo1;
    QCheckBox* chkDBs;
    QPushButton* SSCommand1;
    QPushButton* SSCommand2;
    QToolButton* cmdHelp;
    QGroupBox* SSFrame1;
    QProgressBar* ProgressBar;
    QLabel* labStat;

    // The archive and its folder, as the settings name them and as files.
    QString ArchiveText() const { return m_archiveText; }
    QString ArchivePath() const { return m_archive; }
    // Whether a removable target disk would be erased (the "Clear Disks" option).
    bool EraseRemovableDisks() const { return m_eraseDisks; }

    void Form_Activate();
    void Combo1_Click();
    void SSCommand1_Click();
    void SSCommand2_Click();

    bool queryUnload(lm::UnloadMode mode) override;
    void reject() override;
    void formUnload() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void backUp();
    void restore();
    void progress(int percent);
    void status(const QString& text);

    QString m_folder;
    QString m_archive;
    QString m_archiveText;
    QString m_destination; // the drive name and path as the settings hold them
    bool m_eraseDisks = false;
    bool m_activated = false;
};

class frmAutBU : public QWidget, public lm::FormHooks {
    Q_OBJECT
public:
    frmAutBU();

    QLabel* SSPanel1;
    QProgressBar* ProgressBar;

    void formUnload() override;
};

class frmZipDetails : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmZipDetails();

    QTableWidget* dbgOther;

    // One row of the listing.
    void AddEntry(const QString& name, qint64 size, const QDateTime& modified);
    void Clear();

    void formUnload() override;

protected:
    void showEvent(QShowEvent* event) override;
};

namespace maint {

// The daily backup at the frame's unload: once a day the next archive of
// the rotation, with frmAutBU showing the progress.
void AutoBackUp();

// The listing row's date-time text, month first.
QString ListingDateText(const QDateTime& modified);

} // namespace maint
