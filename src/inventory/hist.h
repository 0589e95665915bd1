#pragma once
// frmHist: "Vehicle Expense History", the expense entries of one vehicle
// (lmbas::CurrentStkNum, handed over by the compact vehicle editor) in a grid
// with their running total, which it passes on to the compact editor's cost
// adjustment while it is open. ExpenseDelegate is the grid's cell editing,
// shared with the full editor's Expenses tab.
#include "platform/currency.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "platform/db/datagrid.h"
#include "platform/forms.h"

#include <QDialog>
#include <QStyledItemDelegate>
#include <functional>

class QLabel;
class QPushButton;

namespace inventory {

// The columns of both expense grids.
enum ExpenseColumn { ColDate = 0, ColRefNum = 1, ColDescription = 2, ColAmount = 3, ColVendor = 4 };

// Adds the five expense columns to a grid bound to VehicleHistory rows.
void AddExpenseColumns(lm::DataGrid* grid);

// Cell editors of an expense grid: the date as "mm/dd/yyyy" (typed whole,
// like every date box, and from 01/01/1990 on), the
// description typed or picked from `descriptions` (field Description), the
// amount, and the vendor picked from `vendors` (Vend_ID and Name). Each cell
// write runs through `writeScope`, which stores the cost adjustment with it.
class ExpenseDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using WriteScope = std::function<void(const std::function<void()>&)>;
    ExpenseDelegate(lm::DataControl* vendors, lm::DataControl* descriptions, WriteScope writeScope,
                    QObject* parent = nullptr);
    // Only the characters of numbers may be typed into the amount.
    void setNumericAmount(bool on) { m_numericAmount = on; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // What a cell's typed text is stored as.
    static QVariant CellValue(int column, const QString& text);
    // Why a typed date may not be stored (an impossible date, or one before
    // the first stock date); empty when it may, or when the cell is empty.
    static QString DateRefusal(const QString& text);

protected:
    bool eventFilter(QObject* object, QEvent* e) override;
    // Dates as "mm/dd/yyyy", amounts as money.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    lm::DataControl* m_vendors;
    lm::DataControl* m_descriptions;
    WriteScope m_write;
    bool m_numericAmount = false;
    bool m_telling = false; // a refused date's message is up
};

// Starts editing the date of the grid's current row with its text selected,
// so that typing replaces it.
void EditNewEntryDate(lm::DataGrid* grid);

// How an expense screen writes a change of its entries (with the vehicle's
// total, in one transaction).
using ExpenseWriter = std::function<void(const std::function<void()>&)>;

// Add Expense of either expense grid: a new entry of the vehicle, dated
// today, then its date opened for typing. False when none was made (the
// vehicle deleted elsewhere: told by the writer).
bool AddExpenseEntry(lm::DataControl* data, lm::DataGrid* grid, const QString& stock, const ExpenseWriter& write);

// Delete Expense of either expense grid: beeps when there is no entry, asks,
// and deletes the current one. True when it was deleted.
bool DeleteExpenseEntry(lm::DataControl* data, const ExpenseWriter& write);

} // namespace inventory

class frmHist : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmHist();
    ~frmHist() override;

    // The steps each activation runs: caption, rights, the entries of
    // CurrentStkNum, the header and the total.
    void Form_Activate();

    lm::DataControl* Data1 = nullptr; // the entries
    lm::DataControl* Data2 = nullptr; // the vendor list
    lm::DataControl* Data3 = nullptr; // the description list

    lm::BoundLabel* labStk = nullptr;
    QLabel* labYear = nullptr;
    QLabel* labMake = nullptr;
    QLabel* labModel = nullptr;
    QLabel* labVin = nullptr;
    QLabel* labTot = nullptr;
    lm::BoundLabel* labCoLink = nullptr;
    lm::DataGrid* SSDBGrid1 = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdAddVend = nullptr;
    QPushButton* cmdDone = nullptr;
    QPushButton* cmdHelp = nullptr;
    QLabel* panStatus = nullptr;

    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdAddVend_Click();
    void cmdDone_Click();

    bool queryUnload(lm::UnloadMode mode) override;
    void formUnload() override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    bool mayChange() const;
    void showTotal();
    void setTotal(lm::Currency total);
    void writeEntries(const std::function<void()>& write);
    void columnChanged(int column);
    bool m_activating = false;
};
