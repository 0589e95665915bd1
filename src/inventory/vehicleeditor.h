#pragma once
// What the two vehicle editors share: the vehicle row and the boxes that show
// it (description, title, prices, age, cost and the cover over the costs), and
// the handlers of those boxes. The compact editor (frmInvEdit) and the full
// one (frmInvEditor) each lay the boxes out on their own page and add their
// own controls.
#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "platform/forms.h"

#include <QDialog>
#include <functional>
#include <initializer_list>

class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lm {
struct EnterOrder;
}

namespace inventory {

class VehicleEditor : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    ~VehicleEditor() override;

    // The steps each activation runs; the editor's own.
    virtual void Form_Activate() = 0;
    // Leaving the VIN box decodes it into the description boxes (year 0 only).
    void txtVin_LostFocus();
    // Details: the decoder's further data on the VIN, then back to the VIN box.
    void cmdDetails_Click();
    void labMemo_Click();

    void formUnload() override;

    // A write for the vehicle (an expense) was refused: when the vehicle is
    // gone from the file the editor takes it as deleted elsewhere, so its
    // close has nothing more to write or tell.
    void learnVehicleGone();

    lm::DataControl* Data1 = nullptr; // the vehicle row

    lm::BoundTextBox* txtStock = nullptr;
    lm::BoundDateEdit* dteStkDate = nullptr;
    lm::BoundTextBox* txtVin = nullptr;
    lm::BoundTextBox* txtYear = nullptr;
    lm::BoundTextBox* txtMake = nullptr;
    lm::BoundTextBox* txtModel = nullptr;
    lm::BoundTextBox* txtType = nullptr;
    lm::BoundTextBox* txtColor = nullptr;
    lm::BoundComboBox* cboCar = nullptr;
    lm::BoundComboBox* cboTrans = nullptr;
    lm::BoundComboBox* cboNU = nullptr;
    lm::BoundComboBox* cboGas = nullptr;
    lm::BoundComboBox* cboRetail = nullptr;
    lm::BoundTextBox* txtDoors = nullptr;
    lm::BoundTextBox* txtCyls = nullptr;
    lm::BoundTextBox* txtPass = nullptr;
    lm::BoundTextBox* txtMilesIn = nullptr;
    lm::BoundTextBox* txtMiles = nullptr;
    lm::BoundTextBox* txtDOM = nullptr;
    lm::BoundTextBox* txtPrevTitle = nullptr;
    lm::BoundTextBox* txtTtlState = nullptr;
    lm::BoundCheckBox* chkTMU = nullptr;
    lm::BoundCheckBox* chkSalvage = nullptr;
    lm::BoundCheckBox* chkExcess = nullptr;
    lm::BoundTextBox* Text1 = nullptr; // options, captioned by labMemo
    QLabel* labMemo = nullptr;
    lm::BoundTextBox* txtACV = nullptr;
    lm::BoundLabel* labAdjust = nullptr;
    lm::BoundTextBox* txtPack = nullptr;
    lm::BoundTextBox* txtRetail = nullptr;
    QLineEdit* txtCost = nullptr;
    QLineEdit* txtAge = nullptr;
    QPushButton* cmdDetails = nullptr;
    QFrame* panCover = nullptr; // over the cost row

protected:
    // The form's name, its module in the error log, its first caption.
    VehicleEditor(const QString& formName, const char* module, const QString& caption);

    // The shared boxes; Title is the frame of the three title checks, Memo
    // the options box with its caption.
    enum class Box {
        Stock, StockDate, Vin, Year, Make, Model, BodyType, Color, VehicleType, Transmission, NewUsed, Fuel,
        RetailWholesale, Doors, Cylinders, Passengers, MilesIn, Miles, Manufactured, PrevTitle, TitleState, Title,
        Memo, ACV, CostAdjust, Pack, Retail, Cost, Age, Details
    };
    // Makes the boxes on `parent` in the order given, which is the order Tab walks.
    void makeBoxes(QWidget* parent, std::initializer_list<Box> boxes);
    // Once the boxes are in `grid`: room for the descriptions, the cover over
    // the cost row, and the boxes' handlers.
    void finishBoxes(QWidget* parent, QGridLayout* grid, int costRow);
    QGroupBox* titleFrame() const { return m_title; }

    // A raised panel that hides what lies under it; made hidden.
    static QFrame* coverPanel(QWidget* parent);
    // Shows or takes away the cover over the cost row. A covered box takes
    // no focus and no input, so no key or click reaches a cost the user
    // cannot see; uncovered, it is open again unless the form is locked.
    void coverCosts(bool covered);
    // Enter passes over the boxes under the cover to the next open one: a
    // stop there would hold the focus on the box before, whose text the next
    // value typed would replace. `order` is the editor's Enter order.
    void passOverCover(lm::EnterOrder& enter, const QList<QWidget*>& order);
    // Locks the bound boxes for a user who may only look.
    void lockControls();
    static bool securityOn();

    // Points Data1 at the active company's vehicle of this stock number;
    // false, the vehicle shown kept, when a typed date of it is refused.
    bool openVehicle(const QString& stock);
    bool hasVehicle() const;
    // Whether the boxes' figures follow the row now.
    virtual bool rowCurrent() const { return hasVehicle(); }
    // The vehicle's status (incoming, in stock, delivered).
    int inventType() const;
    // Writes the vehicle row's pending edits under the error kit. False when
    // a date box refused what was typed in it (told there) or the write
    // failed (told by the error policy): the edits stay in the boxes, but
    // for a refusal because of another workstation's change or deletion,
    // after which the boxes show the row as stored.
    bool storeVehicle();
    // Writes rows of the vehicle as one save (lm::UpdateRecords) under the
    // error kit; false when it failed. `savedEarlier`, when given, is what a
    // refusal's notice tells was written before all the same.
    bool storeRows(const QList<lm::SaveRow>& rows, const QString& savedEarlier = {});
    // The vehicle was deleted on another workstation: a save told the user
    // so, and the editor has nothing left to save.
    bool vehicleGone() const;
    // A write of the editor was refused for another workstation's work,
    // whichever write it was (a save, a box that writes when it is left, a
    // grid cell): every box shows the record as stored, so the notice that
    // none of the changes were saved is true of the whole screen and the
    // next save writes nothing typed before it. Each editor adds its rows.
    virtual void showStoredRecord();
    // Runs a write of the editor's own (not through a data control) under
    // the error kit; refused for another workstation's work, the editor
    // shows its record as stored before the refusal is told. False when the
    // write failed.
    bool trapWrite(const std::function<void()>& write);

    void computeCost();
    void computeAge();
    // The memo caption as kept in the settings, shown and kept again.
    void showMemoCaption();
    void keepMemoCaption();

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    const QString m_formName;
    const char* const m_module;
    QString m_stock;
    bool m_closing = false; // the VIN is no longer decoded on leaving it

private:
    QGroupBox* m_title = nullptr;
    bool m_locked = false;
};

} // namespace inventory
