#include "inventory/webmain.h"

void frmWebMain::cmdPictures_Click() {}
void frmWebMain::mnuNew_Click() {}
void frmWebMain::mnuSingle_Click() {}
void frmWebMain::mnuResend_Click() {}
void frmWebMain::SSCommand3_Click() {}

void frmWebMain::GetFilesToSend()
{
    lstSend.clear();
    lstStkNum.clear();
}

void frmWebMain::GetSingleFile(const QString&)
{
    lstSend.clear();
    lstStkNum.clear();
}
