#pragma once
// What is printed and sent of a vehicle's equipment: the option string of
// the web-site upload, the window sticker's feature lines and the equipment
// description snapshot of the selected-vehicle reports. Each takes a slot's
// name from the master list by the slot's position, as the check boxes do.
#include "inventory/equipment.h"

#include "platform/db/database.h"

#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>

namespace inventory {

// Shared by the builders: an equipment column set (-1), an extra text that
// is not blank, and a slot list's columns for a select.
bool EquipFlagSet(const QVariant& v);
bool FilledText(const QString& text);
QString BracketedColumns(const SlotTexts& columns);

// ---- the option string (frmGetOPTStr.GetOptionSTR)

// "*" + name for each ticked optional box, each filled extra optional text,
// each ticked standard box, each filled extra standard text; empty when the
// vehicle is not in stock in the company or has no sticker row. Captions as
// the boxes carry them (see Chk_EquipUpdate).
QString GetOptionSTR(lm::Database& main, lm::Database& sys, const EquipCaptions& captions, const QVariant& company,
                     const QString& stock);

// ---- the window sticker's feature lines (frmWSticker.BuildList)

// What the sticker screen shows of the vehicle being printed.
struct StickerBoxes {
    std::array<bool, kEquipSlots> SSCheck1{}; // optional, slot 1 at index 0
    std::array<bool, kEquipSlots> SSCheck2{}; // standard
    EquipCaptions captions = EquipCaptions::Initial();
    std::array<QString, 10> txtOpt;
    std::array<QString, 10> txtStd;
    QString txtComments;
    QString txtCity;
    QString txtHwy;
    bool showPrice = true; // optShow(0)
    QString txtSell;
    QString txtAsk;
    QString stock; // labStk(3)
};

constexpr int kStickerLines = 25;

struct StickerLines {
    QStringList lstPrint;  // what the screen lists
    QStringList optional;  // WSOpt's Feature texts, fillers included
    QStringList standard;  // WSStd's
};

// The lines without touching a file: at most 25 a list, boxes before extra
// texts; a list with lines is filled to 25 with five blanks.
StickerLines FeatureLines(const StickerBoxes& boxes);

// BuildList: replaces the company's lines of that stock number in WSOpt and
// WSStd (others' stay) in one transaction and returns the listed lines.
QStringList BuildList(lm::Database& sys, const QVariant& company, const StickerBoxes& boxes);

// ---- the equipment description snapshot (frmInfo.TakeSnapShot)

// Rebuilds Descriptions of features.mdb for the company's selected vehicles
// (Int1 = -1): names and abbreviations of the set standard slots, then the
// set optional slots, joined by ",". `perVehicle` runs once a vehicle (the
// screen lets queued events through). Returns the rows written.
int TakeSnapShot(lm::Database& main, lm::Database& sys, lm::Database& features, const QVariant& company,
                 const std::function<void()>& perVehicle = {});

} // namespace inventory
