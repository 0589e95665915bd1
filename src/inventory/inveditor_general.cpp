// The full vehicle editor's General tab: the vehicle's boxes, laid out with
// the inspection check.
#include "inventory/inveditor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Builds the General tab in three steps: the boxes are made from Box values, the inspection check
// is added, and then everything is placed in one grid whose cells name the widget members
// directly.
void frmInvEditor::buildGeneral(QWidget* page)
{
    using B = Box;
    // The grid below reads members such as txtStock, labMemo and cmdDetails, so every box must
    // exist before lm::Grid runs. The Details box is made in a second call after the check.
    makeBoxes(page, {B::StockDate, B::NewUsed,    B::VehicleType, B::Vin,       B::RetailWholesale, B::Transmission,
                     B::Year,      B::Make,       B::Model,       B::BodyType,  B::Color,           B::Doors,
                     B::Cylinders, B::Passengers, B::MilesIn,     B::Miles,     B::Manufactured,    B::PrevTitle,
                     B::TitleState, B::Fuel,      B::ACV,         B::Pack,      B::Retail,          B::Memo,
                     B::Stock,     B::Age,        B::CostAdjust,  B::Cost,      B::Title});
    Text1->installEventFilter(this);
    // The check is bound to the RS field of Data1, so its state follows the editor's record
    // instead of being kept on the page.
    LM_NEW(chkInspected, page)->setText(QStringLiteral("INSPECTED"));
    chkInspected->setDataSource(Data1, QStringLiteral("RS"));
    makeBoxes(page, {B::Details});

    // Each inner list is one grid row of caption and widget pairs. lm::Cell spans a widget over
    // several columns (the VIN box over three), and nullptr leaves a caption spot empty so
    // cmdDetails and chkInspected stand without a label.
    QGridLayout* grid = lm::Grid(page, {{"Stock #", txtStock, "Stock Date", dteStkDate, "Age", txtAge},
                                        {"New / Used", cboNU, "Vehicle Type", cboCar, "Retail / Whsl", cboRetail},
                                        {"V.I.N. #", lm::Cell(txtVin, 3), nullptr, cmdDetails},
                                        {"Transmission", cboTrans, "Year", txtYear, "Make", txtMake},
                                        {"Model", txtModel, "Body Type", txtType, "Color", txtColor},
                                        {"Doors", txtDoors, "Cyls", txtCyls, "Pass", txtPass},
                                        {"Miles (In)", txtMilesIn, "Miles (Out)", txtMiles, "D.O.M.", txtDOM},
                                        {"Previous Title#", txtPrevTitle, "State", txtTtlState, "Fuel Type", cboGas},
                                        {"ACV", txtACV, "Cost Adjust", labAdjust, "Pack", txtPack, "Total Cost", txtCost},
                                        {"Retail", txtRetail, nullptr, chkInspected},
                                        {labMemo, lm::Cell(Text1, 3), lm::Cell(titleFrame(), 2)}});
    // The cover hides the cost row from a user who may not see costs.
    finishBoxes(page, grid, 8);
}
