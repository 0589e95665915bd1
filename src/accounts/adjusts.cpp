#include "accounts/adjusts.h"

namespace accounts {

AdjustmentsPage::AdjustmentsPage(QWidget* parent) : QWidget(parent) {}

void AdjustmentsPage::Update_Account(int deal)
{
    deal_ = deal;
}

} // namespace accounts
