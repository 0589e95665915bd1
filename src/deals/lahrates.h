#pragma once
// frmLAHRates: "LA&H Rate Tables", each insurance broker's credit life and
// disability rates by term, the broker's MOB life rates, and the coverages
// the dealership sells.
#include "platform/db/boundwidgets.h"
#include "platform/formkit.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace lm {
class DataControl;
class DataGrid;
} // namespace lm

namespace deals {
// A YES/NO (or first/second) choice stored as a flag: the first option is -1,
// the second 0. An empty field shows the option given for it.
class FlagOptionSet : public lm::BoundOptionSet {
    Q_OBJECT
public:
    FlagOptionSet(QWidget* parent, int nullOption);
    QVariant boundValue() const override;
    void showValue(const QVariant& value) override;

private:
    int nullOption_;
};
} // namespace deals

class frmLAHRates : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmLAHRates();

    lm::DataControl* Data1 = nullptr; // the General row
    lm::DataControl* Data2 = nullptr; // the chosen broker's rate rows

    QLabel* labHeading = nullptr;
    QTabWidget* SSIndexTab1 = nullptr;
    QComboBox* cboLAH = nullptr;
    QListWidget* lstInfo = nullptr;
    deals::FlagOptionSet* optINS = nullptr;
    QGroupBox* fraRates = nullptr;
    LM_CONTROL_ARRAY(QLabel, labMOB);
    LM_CONTROL_ARRAY(QLineEdit, txtRate);
    lm::DataGrid* dbgList = nullptr;
    LM_CONTROL_ARRAY(QLabel, labGroup); // the grid's column groups
    LM_CONTROL_ARRAY(QGroupBox, panCover);
    LM_CONTROL_ARRAY(deals::FlagOptionSet, ssoptYN);
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdDone = nullptr;

    void Form_Activate();
    void cboLAH_Click();
    void Rate_Options();
    void GetMOBRates();
    void SaveMOBRates();

    // The broker whose rows and MOB rates the screen shows ("" when none).
    QString shownBroker() const { return broker_; }

    void formUnload() override;

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void pageChanged(int page);
    void placeGroupCaptions();

    QString broker_;
    int page_ = 0;
    bool activating_ = false;
};
