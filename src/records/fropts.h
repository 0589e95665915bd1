#pragma once
// frmFROpts: the form and report options ("Form & Report Options"), the
// catalogue editor of Forms: one list per kind of file, where the menu
// caption, margins, in-active flag and (for reports) the report menu's tab
// are edited in place.
#include "platform/formkit.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTabWidget;

namespace lm {
class DataControl;
class DataGrid;
} // namespace lm

class frmFROpts : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    explicit frmFROpts(QWidget* parent = nullptr);

    void Activate();
    // The data control and grid of a tab (0 reports, 1 print forms, 2 credit applications, 3 others).
    lm::DataControl* data(int tab) const;
    lm::DataGrid* grid(int tab) const;
    void cmdPrint_Click();

    QLabel* labHeader = nullptr;
    QTabWidget* tabList = nullptr;
    lm::DataControl* Data1 = nullptr;
    lm::DataControl* Data2 = nullptr;
    lm::DataControl* Data3 = nullptr;
    lm::DataControl* Data4 = nullptr;
    lm::DataGrid* dbgReports = nullptr;
    lm::DataGrid* SSDBGrid1 = nullptr;
    lm::DataGrid* SSDBGrid2 = nullptr;
    lm::DataGrid* SSDBGrid3 = nullptr;
    QLabel* panModified = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdDone = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void formUnload() override;

private:
    void rowChanged(int tab);
};
