#include "accounts/pmthist.h"

namespace accounts {

HistoryPage::HistoryPage(QWidget* parent) : QWidget(parent) {}

void HistoryPage::Update_Account(int deal)
{
    deal_ = deal;
}

} // namespace accounts
