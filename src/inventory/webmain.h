#pragma once
// frmWebMain: "My Website", the dealer's web store front: the company's site
// data and content, and the transmissions to the site.
#include "platform/db/boundwidgets.h"
#include "inventory/websoap.h"
#include "platform/forms.h"
#include "platform/formkit.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QFrame;
class QGroupBox;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace lm {
class EntryRules;
}

namespace inventory {

// A multi-line box bound to a memo field.
class BoundMemo : public QPlainTextEdit, public lm::BoundControl {
    Q_OBJECT
public:
    explicit BoundMemo(QWidget* parent = nullptr);
    QVariant boundValue() const override { return toPlainText(); }
    void showValue(const QVariant& value) override;
    bool isTextBox() const override { return true; }
    QString boxText() const override { return toPlainText(); }
    void setBoxText(const QString& text) override { setPlainText(text); }
};

} // namespace inventory

class frmWebMain : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmWebMain();

    // Tabs of tabWeb, in order.
    enum Tab { CompanyInfo = 0, WebContent = 1, HomePagePhoto = 2, TransmitData = 3 };

    // Pictures to the site (webmain_pics.cpp).
    void cmdPictures_Click();
    void mnuNew_Click();
    void mnuSingle_Click();
    void mnuResend_Click();
    void SSCommand3_Click();
    void GetFilesToSend();
    void GetSingleFile(const QString& stockNumber);

    // The web services of the site.
    void SSCommand2_Click();                // company data and content
    void IssueDeleteCMD(bool showMessages); // empties the site's inventory
    void PhotoPurge(bool showMessages);     // the site removes its old pictures
    void cmdInventory_Click();              // the retail stock to the site
    void cmdHomePage_Click();
    void cmdFill_Click();
    void cmdBrowse_Click();
    // The four clickable settings; each asks for its new value.
    void labHost_Click();
    void labRoot_Click();
    void labURL_Click();
    void labPause_Click();

    // Where the home-page photo lives (data folder, Photos, webcars.jpg).
    static QString HomePagePhotoPath();

    // Shows or ends the transmitting state of the last tab.
    void ShowTransmitting(bool on);

    bool queryUnload(lm::UnloadMode mode) override;
    void formUnload() override;

    // The files the next transfer sends and their names on the host.
    QStringList lstSend;
    QStringList lstStkNum;

    lm::DataControl* Data1 = nullptr; // vehicles of the picture and inventory operations
    lm::DataControl* Data2 = nullptr; // the active company's row

    QTabWidget* tabWeb = nullptr;

    // Company Info
    QLabel* labPause = nullptr;
    lm::BoundLabel* labHost = nullptr;
    lm::BoundLabel* labRoot = nullptr;
    lm::BoundTextBox* txtUser = nullptr;
    lm::BoundTextBox* txtPassword = nullptr;
    QPushButton* cmdFill = nullptr;
    lm::BoundTextBox* txtName = nullptr;
    lm::BoundTextBox* txtAddr = nullptr;
    lm::BoundTextBox* txtCity = nullptr;
    lm::BoundTextBox* txtState = nullptr;
    lm::BoundTextBox* txtZip = nullptr;
    lm::BoundMaskedEdit* mskPhone = nullptr;
    lm::BoundTextBox* txtEmail = nullptr;
    QGroupBox* fraURL = nullptr;
    lm::BoundLabel* labURL = nullptr;

    // Web Content
    LM_CONTROL_ARRAY(lm::BoundTextBox, txtMarquee);
    inventory::BoundMemo* txtFrontText = nullptr;
    inventory::BoundMemo* txtDirections = nullptr;

    // Home Page Photo
    QPushButton* cmdBrowse = nullptr;
    QFrame* panHPPic = nullptr;
    QLabel* imgLogo = nullptr;

    // Transmit Data
    QPushButton* cmdHomePage = nullptr;
    QPushButton* cmdInventory = nullptr;
    QPushButton* cmdPictures = nullptr;
    QPushButton* SSCommand2 = nullptr;
    QPushButton* SSCommand3 = nullptr;
    QPushButton* SSCommand4 = nullptr;
    QPushButton* SSCommand1 = nullptr;
    QMenu* mnuSend = nullptr;
    QAction* mnuNew = nullptr;
    QAction* mnuSingle = nullptr;
    QAction* mnuResend = nullptr;
    QLabel* panCover = nullptr;
    QLabel* panTrans = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPlainTextEdit* XMLreply = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void buildCompanyTab(QWidget* page);
    void buildContentTab(QWidget* page);
    void buildPhotoTab(QWidget* page);
    void buildTransmitTab(QWidget* page);
    void formLoad();
    void showHomePagePhoto(const QString& path);
    // Writes the company row under the error kit; false when another
    // workstation's change or deletion refused it.
    bool saveCompany();
    void savePause();
    inventory::site::Account account() const;
    std::function<void(const QString&)> replyShown();
    QStringList dealerInfoValues(const inventory::site::Account& a) const;
};
