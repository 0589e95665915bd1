#pragma once
// frmTech "Technical Toolbox": the support technician's screen. A raw view of
// every table of the five databases, the error and usage logs, the service
// addresses, and file, folder and archive tools for the data folder.

#include "platform/formkit.h"

#include <QDialog>
#include <QLabel>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QTreeView;

namespace lm {
class DataControl;
class DataGrid;
}

class frmTech : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmTech();

    enum Page { DataPage = 0, SystemPage = 1, AuxiliaryPage = 2, LogPage = 3, ServicesPage = 4 };

    QTabWidget* tabInfo;
    QGroupBox* fraTables;
    QComboBox* cboDB;
    QComboBox* cboTable;
    lm::DataControl* Data1;
    QLabel* panCount;
    QLabel* panTask;
    QPushButton* cmdDone;
    // Data
    lm::DataGrid* grdTable;
    QToolButton* cmdDelete;
    QLabel* labWarn;
    QPushButton* cmdVerify;
    // System Info
    QPlainTextEdit* txtSystem;
    QPushButton* cmdEmail;
    // Auxiliary
    QComboBox* Drive1;
    QTreeView* Dir1;
    QLabel* panPath;
    QLabel* labPath;
    QListWidget* File1;
    LM_CONTROL_ARRAY(QRadioButton, SSOption1);
    QLineEdit* Text1;
    QPushButton* cmdClear;
    QLabel* labCount;
    QLabel* labSize;
    QLabel* labModified;
    QLabel* labName;
    QLabel* labSelected;
    QPushButton* cmdSelectAll;
    QPushButton* cmdDeselectAll;
    QPushButton* cmdZip;
    QPushButton* cmdUnzip;
    QPushButton* cmdFloppy;
    QPushButton* cmdDetails;
    QPushButton* cmdZipRepair;
    QPushButton* cmdDeleteAll;
    // Log Files
    QComboBox* Combo1;
    QPushButton* cmdRefresh;
    QPushButton* cmdDeleteLog;
    QPushButton* cmdTest;
    QPlainTextEdit* txtError;
    QCheckBox* chkUsage;
    QPushButton* cmdKill;
    // Services
    QLineEdit* txtNewAcct;
    QLineEdit* txtSupport;
    QLineEdit* txtUpdates;
    QLineEdit* txtCredit;
    QLineEdit* txtTech;
    QPushButton* cmdAccount;

    void Form_Activate();
    void tabInfo_Click();
    void cboDB_Click();
    void cboTable_Click();
    void Fill_Cbo();
    void DisconnectDBs();
    void cmdDelete_Click();
    void cmdVerify_Click();
    void panTask_RightClick();
    // Log Files and Services
    void Get_Errors();
    void Save_Settings();
    void Load_Settings();
    void cmdDeleteLog_Click();
    void cmdTest_Click();
    void cmdKill_Click();
    // Auxiliary
    void SetFolder(const QString& folder);
    void SetPattern(const QString& pattern);
    void SSOption1_Click(int index);
    void Text1_Change();
    void File1_Click();
    void cmdZip_Click();
    void cmdUnzip_Click();
    void cmdDetails_Click();
    void cmdZipRepair_Click();
    void cmdFloppy_Click();
    void cmdDeleteAll_Click();
    QString Folder() const { return labPath->text(); }

    bool queryUnload(lm::UnloadMode mode) override;
    void formUnload() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // No close box: only Done closes it, with its settings written. Esc
    // would only hide it, and the next opening would show it again as left.
    void reject() override {}

private:
    QString databasePath(int index) const;
    QString clickedFile() const;
    void refreshFiles();
    void showWarning();
    QFileSystemModel* m_dirs;
    QString m_pattern = QStringLiteral("*.MDB");
    bool m_activated = false;
};
