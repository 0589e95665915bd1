#pragma once
// frmWebMain: "My Website", the dealer's web store front: the company's site
// data and content, and the transmissions to the site.
#include "platform/forms.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class frmWebMain : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmWebMain();

    // Pictures to the site (webmain_pics.cpp).
    void cmdPictures_Click();
    void mnuNew_Click();
    void mnuSingle_Click();
    void mnuResend_Click();
    void SSCommand3_Click();
    void GetFilesToSend();
    void GetSingleFile(const QString& stockNumber);

    // The files the next transfer sends and their names on the host.
    QStringList lstSend;
    QStringList lstStkNum;
};
