#pragma once
// frmWSticker: "Window Stickers", the dealer's own window stickers: pick an
// in-stock vehicle, tick its features, add extra lines, a comment, the EPA
// estimates and the price or a message, look over the lines and print or
// preview wsticker.rep.
#include "inventory/equipfeatures.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "platform/db/datagrid.h"
#include "platform/db/sqlquery.h"
#include "platform/formkit.h"
#include "platform/errorkit.h"
#include "platform/forms.h"

#include <QDialog>
#include <QPlainTextEdit>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QFrame;
class QGroupBox;

namespace inventory {

// The in-stock vehicles of a company, newest year first; with a search text,
// only the stock numbers that begin with it (taken literally).
using StickerQuery = lm::SqlQuery;
StickerQuery StickerVehicles(const QVariant& company, const QString& search);

// The report selection of one vehicle of a company.
QString StickerSelection(const QVariant& company, const QString& stock);

// The help context of a page of the screen (0 when there is none).
long StickerHelpContext(int page);

// A sticker price that stands for none: blank or a number of 0 (a sticker
// made before its vehicle was priced). Such a sticker shows and prints the
// vehicle's retail price; any other price prints as it was typed.
bool StickerPriceMissing(const QString& price);

} // namespace inventory

class frmWSticker : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    enum Page { Selection = 0, Optional = 1, Standard = 2, Comments = 3, Print = 4 };

    frmWSticker();
    ~frmWSticker() override;

    // The steps each activation runs: caption and rights, the vehicle list
    // positioned on CurrentStkNum, the report's margins, the box captions.
    void Form_Activate();
    // Fills WSOpt/WSStd and lstPrint from the boxes.
    void BuildList();
    // The stock number of the vehicle being stickered ("" when none).
    QString StockNumber() const;

    // ---- data sources
    lm::DataControl* Data1 = nullptr; // the company's in-stock vehicles
    lm::DataControl* Data2 = nullptr; // the current vehicle's WSticker row (system)
    lm::DataControl* Data3 = nullptr; // the sticker report's Forms row

    QTabWidget* tabInfo = nullptr;
    LM_CONTROL_ARRAY(QLabel, panStatus); // 0..4, a hint line per page
    LM_CONTROL_ARRAY(QLabel, labStk);    // 0..3, pages 1..4
    LM_CONTROL_ARRAY(QLabel, labYear);
    LM_CONTROL_ARRAY(QLabel, labMake);
    LM_CONTROL_ARRAY(QLabel, labModel);

    // ---- Vehicle Selection
    QLineEdit* txtSearch = nullptr;
    QPushButton* cmdClr = nullptr;
    lm::DataGrid* dbgInvent = nullptr;

    // ---- Optional / Standard Equip
    LM_CONTROL_ARRAY(lm::BoundCheckBox, SSCheck1);
    LM_CONTROL_ARRAY(lm::BoundCheckBox, SSCheck2);
    LM_CONTROL_ARRAY(lm::BoundTextBox, txtOpt);
    LM_CONTROL_ARRAY(lm::BoundTextBox, txtStd);
    LM_CONTROL_ARRAY(QPushButton, cmdEquip); // 0 optional page, 1 standard page
    LM_CONTROL_ARRAY(QGroupBox, fraOpt);     // the features' frames, as cmdEquip
    LM_CONTROL_ARRAY(QGroupBox, fraOther);   // the other features' frames

    // ---- Vehicle Comments
    QPlainTextEdit* txtComments = nullptr; // bound to Comment
    lm::BoundTextBox* txtSell = nullptr;
    lm::BoundTextBox* txtAsk = nullptr;
    LM_CONTROL_ARRAY(QRadioButton, optShow); // 0 price, 1 message
    lm::BoundTextBox* txtCity = nullptr;
    lm::BoundTextBox* txtHwy = nullptr;

    // ---- Print Sticker
    QListWidget* lstPrint = nullptr;
    lm::BoundTextBox* txtTop = nullptr;
    lm::BoundTextBox* txtLeft = nullptr;
    QLabel* labFID = nullptr;
    QFrame* panMargins = nullptr; // covers the margins when the report has no row
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdPreview = nullptr;

    // ---- outside the pages
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdDone = nullptr;
    lm::BoundCheckBox* chkShow = nullptr;

    // ---- commands, as the controls run them
    void txtSearch_Change();
    void cmdClr_Click();
    void optShow_Click(int index);
    void cmdEquip_Click();
    void cmdPrint_Click();
    void cmdPreview_Click();
    void cmdHelp_Click();
    void cmdDone_Click();
    void tabInfo_Click(int page);

    bool queryUnload(lm::UnloadMode mode) override;
    void formUnload() override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* vehiclePanel(QWidget* page, int index);
    void buildSelection(QWidget* page);
    void buildEquip(QWidget* page, bool optional);
    void buildComments(QWidget* page);
    void buildPrint(QWidget* page);
    void hint(QWidget* control, int page, const QString& text);
    void requery();
    void vehicleMoved();
    void saveSticker();
    // What the screen writes as it closes; false when another workstation's
    // change or deletion refused it.
    bool saveRows();
    // A missing sticker price becomes the vehicle's retail price as it is now.
    void priceFromRetail();
    // The vehicle shown was found deleted on another workstation (3168): its row is marked so.
    void markVehicleGone(const lm::RuntimeError& e);
    void showPricing(bool price);
    void applyCaptions();
    bool mayChange() const;
    // Print and preview: destination "1" printer, "2" preview.
    void printSticker(const QString& destination);

    QHash<QObject*, QPair<int, QString>> m_hints;
    QString m_shownStock;
    bool m_loading = false;
    bool m_positioning = false;
};
