#pragma once
// frmPref: the system preferences. Three tabs: the program-wide options
// (kept in the settings) with the error log box, the sales-tax table (edited
// in place in the system database) and security, where the owner sets the
// owner's password, switches security on and keeps the employees' profiles
// on the server.

#include "platform/formkit.h"
#include "shell/prefs_rules.h"

#include <QDialog>
#include <QModelIndex>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;

namespace lm {
class BoundLabel;
class DataControl;
class DataGrid;
class EntryRules;
} // namespace lm

class frmPref : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmPref();
    ~frmPref() override;

    enum Tab { General = 0, Taxes = 1, Security = 2 };

    QTabWidget* tabPref;
    QPushButton* cmdHelp;
    QPushButton* cmdDone;

    // General
    QGroupBox* fraGeneral;
    LM_CONTROL_ARRAY(QCheckBox, chkOptions);
    QComboBox* cboDrive;
    QComboBox* cboBasis;
    QComboBox* cboBU;
    QLabel* labPath;
    QPushButton* Command2;
    QPushButton* cmdSetup;
    QLabel* panELog;
    LM_CONTROL_ARRAY(QPushButton, cmdLogStart);
    QPushButton* cmdLogSend;

    // Taxes
    QGroupBox* fraTaxes;
    lm::DataControl* Data1;
    lm::DataGrid* dbgTaxes;
    QTableView* dbgTaxesHeld; // the two columns the splitter holds in view
    QSplitter* splTaxes;
    QPushButton* cmdAdd;
    QPushButton* cmdDelete;
    QCheckBox* chkSplitter;

    // Security
    QWidget* fraSecurity;
    QLabel* labSecurity;
    QLabel* Image1;
    QLabel* labOwner;
    QLabel* labDeveloper;
    QLineEdit* txtDevPassword;
    LM_CONTROL_ARRAY(QLineEdit, txtPassword);
    lm::DataControl* Data3;
    lm::DataGrid* dbgList;
    lm::BoundLabel* labEmpID;
    QLabel* labID;
    QLineEdit* txtUser;
    QPushButton* cmdSave;
    QPushButton* cmdDel;
    QGroupBox* fraPermissions;
    QTabWidget* tabSecurity;
    LM_CONTROL_ARRAY(QComboBox, optRights);
    QListWidget* lstReports;
    LM_CONTROL_ARRAY(QLabel, labCaption);
    LM_CONTROL_ARRAY(QPushButton, Command1);

    void Form_Activate();
    void cmdDone_Click();
    void cmdHelp_Click();
    void Command2_Click();
    void cboBU_Click();
    void labPath_Click();
    void cmdLogStart_Click();
    void cmdLogSend_Click();
    void cmdAdd_Click();
    void cmdDelete_Click();
    void chkSplitter_Click();
    void cmdSave_Click();
    void cmdDel_Click();
    void Image1_Click();
    void Get_Rights();
    // Asks whether to save the profile shown when it has unsaved changes.
    void AskToSaveProfile();
    // Enter or Tab (back: Shift+Tab) in the tax cell `from`: the next cell in
    // reading order becomes current and is edited.
    void TaxCellMoveOn(const QModelIndex& from, bool back);
    // The tax grid's current column changed.
    void dbgTaxes_ColChange(int column);
    // A tax line left: false (and told) when it repeats another line's State
    // and County.
    bool TaxLineLeft(int row);
    // The same for the line being typed in as the screen or the line is
    // left by a button; a clash returns the user to its County.
    bool TaxLineDone();

    void formUnload() override;

protected:
    void showEvent(QShowEvent* event) override;
    // Esc and the window's close button leave as Done does: a tax line that
    // repeats another keeps the screen open.
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGeneral(QWidget* page);
    void buildTaxes(QWidget* page);
    void buildSecurity(QWidget* page);
    void Get_Drives();
    void showOptions(const shell::prefs::Options& options);
    shell::prefs::Options shownOptions() const;
    void BulidReportList();
    void Data3_Reposition();
    void applyCostBlock();
    shell::prefs::Levels shownLevels() const;
    void showLevels(const shell::prefs::Levels& levels);
    void tabPref_Changing(int leaving);

    bool m_firstActivation = true;
    // The owner's password, the DEVELOPER password and "Activate Security"
    // are locked: the server would not take them from this log-on.
    bool m_ownerFieldsLocked = false;
    bool m_countyNotice = true;
    bool m_returningToLine = false;
    lm::EntryRules* m_rules = nullptr;
    bool m_profileExists = false;
    bool m_showingRights = false;
    int m_currentTab = General;
};
