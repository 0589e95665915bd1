#pragma once
// frmProspMatch: "Prospect - Inventory Match", the vehicles that fit a prospect.
#include "records/billingrules.h"

#include <QDialog>

class QLabel;
class QTableWidget;

class frmProspMatch : public QDialog {
    Q_OBJECT
public:
    explicit frmProspMatch(QWidget* parent = nullptr);

    // Fills the list from the query; `show` shows the screen modally.
    void Get_Matches(const records::SqlQuery& criteria, bool show = true);

    QLabel* panInfo = nullptr;
    QLabel* labRecords = nullptr; // the list's caption
    QTableWidget* dbgMatches = nullptr;
};
