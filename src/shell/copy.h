#pragma once
// frmCopy "Creating LOTMARK Disk Set...": copies the installation files of the
// product CD onto blank floppies, one file a disk, each as setup.exe.

#include "platform/formkit.h"

#include <QDialog>

class QLabel;
class QProgressBar;

class frmCopy : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmCopy();

    QLabel* panHeader;
    QProgressBar* panProgress;

    // The files of the set in the CD's root ("setup.*", by name).
    static QStringList SetFiles(const QString& folder);

    void Form_Activate();
    // Writes the set from the folder; the number of disks written.
    int Copy_Disks(const QString& source);
    // The floppy drive's folder ("A:", else "B:"); empty when neither is there.
    QString Check_Target();
    int DisksWritten() const { return m_written; }

    void formUnload() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_activated = false;
    int m_written = 0;
    int m_total = 0;
};
