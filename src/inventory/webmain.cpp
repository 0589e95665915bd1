#include "inventory/webmain.h"

#include "core/info.h"
#include "core/lmbas.h"
#include "inventory/equipfeatures.h"
#include "inventory/equipment.h"
#include "inventory/photofile.h"
#include "inventory/webupload.h"
#include "platform/basic.h"
#include "platform/db/database.h"
#include "platform/db/damagetold.h"
#include "platform/db/dberror.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/files.h"
#include "platform/ownfiles.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QTabWidget>

#include <optional>

namespace inventory {

BoundMemo::BoundMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] { noteChange(); });
}

void BoundMemo::showValue(const QVariant& value)
{
    setPlainText(value.isNull() ? QString() : value.toString());
}

} // namespace inventory

namespace {

const char* const kModule = "WEBMAIN.FRM";

QLabel* wrapped(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* clickable(QLabel* label, QObject* filter)
{
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setCursor(Qt::PointingHandCursor);
    label->setMinimumWidth(lm::Twips(0, 0, 3000, 0).width());
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    label->installEventFilter(filter);
    return label;
}

} // namespace

frmWebMain::frmWebMain()
{
    setObjectName(QStringLiteral("frmWebMain"));
    setWindowTitle(QStringLiteral("My Website"));

    LM_NEW(Data1, this);
    LM_NEW(Data2, this);

    auto* intro = wrapped(QStringLiteral("Use this screen to manage your web based store front.  The first three tabs are "
                                         "where you update the content for your site.  The last tab is where you go to "
                                         "transmit the changes."),
                          this);
    LM_NEW(tabWeb, this);
    buildCompanyTab(lm::AddPage(tabWeb, "tabCompany", "Company Info"));
    buildContentTab(lm::AddPage(tabWeb, "tabContent", "Web Content"));
    buildPhotoTab(lm::AddPage(tabWeb, "tabPhoto", "Home Page Photo"));
    buildTransmitTab(lm::AddPage(tabWeb, "tabTransmit", "Transmit Data"));
    LM_NEW(SSCommand1, QStringLiteral("&Done"), this)->setAutoDefault(false);
    lm::VBox(this, {intro, {tabWeb, 1}, lm::ButtonRow({SSCommand1}, lm::Align::Right)});

    // Enter walks the fields of the tab shown: past the last of Company Info
    // back to its first, past the last of Web Content back to the first marquee.
    QList<QWidget*> order{txtUser, txtPassword, txtName, txtAddr, txtCity, txtState, txtZip, mskPhone, txtEmail};
    order << lm::Widgets(txtMarquee) << txtFrontText << txtDirections;
    lm::EnterOrder enter = lm::EnterOrder::inOrder(order);
    enter.wrap(0, 8, 0).wrap(9, 18, 9).whenNone(txtUser);
    (new lm::EntryRules(this))
        ->enterMoves(enter)
        .keys({txtName, txtAddr, txtCity, txtState}, lm::KeyRule::Upper)
        .exclude(txtFrontText)
        .exclude(txtDirections);

    connect(tabWeb, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == CompanyInfo)
            txtUser->setFocus();
        else if (tab == WebContent)
            txtFrontText->setFocus();
    });
    connect(cmdFill, &QPushButton::clicked, this, [this] { cmdFill_Click(); });
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(cmdHomePage, &QPushButton::clicked, this, [this] { cmdHomePage_Click(); });
    connect(cmdInventory, &QPushButton::clicked, this, [this] { cmdInventory_Click(); });
    connect(cmdPictures, &QPushButton::clicked, this, [this] { cmdPictures_Click(); });
    connect(mnuNew, &QAction::triggered, this, [this] { mnuNew_Click(); });
    connect(mnuSingle, &QAction::triggered, this, [this] { mnuSingle_Click(); });
    connect(mnuResend, &QAction::triggered, this, [this] { mnuResend_Click(); });
    connect(SSCommand2, &QPushButton::clicked, this, [this] { SSCommand2_Click(); });
    connect(SSCommand3, &QPushButton::clicked, this, [this] { SSCommand3_Click(); });
    connect(SSCommand4, &QPushButton::clicked, this, [this] { PhotoPurge(true); });
    connect(SSCommand1, &QPushButton::clicked, this, [this] {
        lm::ProcScope scope(kModule, "SSCommand1_Click");
        if (saveCompany())
            lm::Unload(this);
    });
    // The screen opens on the Company Info page's first field, where choosing that page puts it.
    txtUser->setFocus();

    formLoad();
}

void frmWebMain::buildCompanyTab(QWidget* page)
{
    auto* fraSite = new QGroupBox(page);
    LM_NEW(labPause, fraSite);
    LM_NEW(labHost, fraSite)->setDataSource(Data2, QStringLiteral("HostName"));
    LM_NEW(labRoot, fraSite)->setDataSource(Data2, QStringLiteral("WebRoot"));
    for (QLabel* l : {static_cast<QLabel*>(labPause), static_cast<QLabel*>(labHost), static_cast<QLabel*>(labRoot)})
        clickable(l, this);
    lm::LabelledRows(fraSite, {{"Pause", labPause}, {"Web Host Name", labHost}, {"Web Root Path", labRoot}});

    auto* fraSecurity = new QGroupBox(QStringLiteral("Web Security"), page);
    LM_NEW(txtUser, fraSecurity)->setDataSource(Data2, QStringLiteral("WebUN"));
    txtUser->setMaxLength(75);
    LM_NEW(txtPassword, fraSecurity)->setDataSource(Data2, QStringLiteral("WebPW"));
    txtPassword->setMaxLength(75);
    txtPassword->setEchoMode(QLineEdit::Password);
    LM_NEW(cmdFill, QStringLiteral("Defaults"), fraSecurity)->setAutoDefault(false);
    lm::LabelledRows(fraSecurity, {{"User Name", txtUser}, {"Password", txtPassword}, {cmdFill}});

    auto* fraCompany = new QGroupBox(page);
    LM_NEW(txtName, fraCompany)->setDataSource(Data2, QStringLiteral("Name"));
    LM_NEW(txtAddr, fraCompany)->setDataSource(Data2, QStringLiteral("Address"));
    LM_NEW(txtCity, fraCompany)->setDataSource(Data2, QStringLiteral("City"));
    LM_NEW(txtState, fraCompany)->setDataSource(Data2, QStringLiteral("State"));
    LM_NEW(txtZip, fraCompany)->setDataSource(Data2, QStringLiteral("ZipCode"));
    LM_NEW(mskPhone, fraCompany)->setDataSource(Data2, QStringLiteral("Phone"));
    mskPhone->setMask(QStringLiteral("(###) ###-####"));
    LM_NEW(txtEmail, fraCompany)->setDataSource(Data2, QStringLiteral("EMail"));
    txtEmail->setMaxLength(100);
    lm::Grid(fraCompany, {{"Company Name", lm::Cell(txtName, 3)},
                          {"Address", lm::Cell(txtAddr, 3)},
                          {"City", txtCity, "State", txtState},
                          {"Zip Code", txtZip, "Phone #", mskPhone},
                          {"Email Address", lm::Cell(txtEmail, 3)}});

    LM_NEW(fraURL, QStringLiteral("Home Page URL"), page);
    LM_NEW(labURL, fraURL)->setDataSource(Data2, QStringLiteral("WebURL"));
    clickable(labURL, this);
    lm::VBox(fraURL, {labURL});

    lm::VBox(page, {lm::HBox(nullptr, {{fraSite, 1}, {fraSecurity, 1}}), fraCompany, fraURL, lm::Item::Stretch(1)});
}

void frmWebMain::buildContentTab(QWidget* page)
{
    auto* fraMarquee = new QGroupBox(
        QStringLiteral("Content for Home page marquee (these items will rotate across the bottom of your Home page)"), page);
    lm::AddElements(txtMarquee, 0, 7, fraMarquee);
    for (int i = 0; i <= 7; ++i) {
        txtMarquee(i)->setDataSource(Data2, QStringLiteral("Marquee") + QString::number(i + 1));
        txtMarquee(i)->setMaxLength(50);
    }
    lm::Flow(lm::Grid(fraMarquee, {}), lm::Widgets(txtMarquee), 2, 1);

    auto* fraFront = new QGroupBox(
        QStringLiteral("Content for website Home page (paragraph should contain a brief description of your store)"), page);
    LM_NEW(txtFrontText, fraFront)->setDataSource(Data2, QStringLiteral("FrontText"));
    lm::VBox(fraFront, {txtFrontText});
    auto* fraDirections = new QGroupBox(
        QStringLiteral("Content for website Directions page (paragraph should contain detailed directions to your store)"),
        page);
    LM_NEW(txtDirections, fraDirections)->setDataSource(Data2, QStringLiteral("Directions"));
    lm::VBox(fraDirections, {txtDirections});
    lm::VBox(page, {fraMarquee, {fraFront, 1}, {fraDirections, 1}});
}

void frmWebMain::buildPhotoTab(QWidget* page)
{
    LM_NEW(cmdBrowse, QStringLiteral("&Browse"), page)->setAutoDefault(false);
    LM_NEW(panHPPic, page)->setFrameShape(QFrame::Panel);
    panHPPic->setFrameShadow(QFrame::Sunken);
    LM_NEW(imgLogo, panHPPic)->setAlignment(Qt::AlignCenter);
    imgLogo->setMinimumSize(320, 240);
    lm::VBox(panHPPic, {{imgLogo, 1}});
    lm::VBox(page, {lm::ButtonRow({cmdBrowse}, lm::Align::Left),
                    {panHPPic, 1},
                    wrapped(QStringLiteral("This photo will be displayed on the Home page of your website."), page)});
}

void frmWebMain::buildTransmitTab(QWidget* page)
{
    LM_NEW(cmdHomePage, QStringLiteral("Visit My Home Page"), page);
    LM_NEW(cmdInventory, QStringLiteral("Send Inventory Now"), page);
    LM_NEW(cmdPictures, QStringLiteral("Send Pictures Now"), page);
    LM_NEW(SSCommand3, QStringLiteral("Send Home Page Photo Now"), page);
    LM_NEW(SSCommand2, QStringLiteral("Send Company Info Now"), page);
    LM_NEW(SSCommand4, QStringLiteral("Purge Old Pictures"), page);
    for (QPushButton* b : {cmdHomePage, cmdInventory, cmdPictures, SSCommand3, SSCommand2, SSCommand4})
        b->setAutoDefault(false);

    LM_NEW(mnuSend, this);
    lm::Named(mnuNew = mnuSend->addAction(QStringLiteral("Send &New Pictures")), "mnuNew");
    lm::Named(mnuSingle = mnuSend->addAction(QStringLiteral("Send &Single Picture")), "mnuSingle");
    lm::Named(mnuResend = mnuSend->addAction(QStringLiteral("&Re-Send All Pictures")), "mnuResend");

    // The cover lies over the transfer panel and the bar until a transmission runs.
    auto* status = new QWidget(page);
    auto* stack = new QStackedLayout(status);
    LM_NEW(panCover,
           QStringLiteral("Make sure that you are connected to your Internet service before attempting to send data to "
                          "your web server."),
           status)
        ->setWordWrap(true);
    panCover->setAlignment(Qt::AlignCenter);
    panCover->setFrameShape(QFrame::Panel);
    auto* transfer = new QWidget(status);
    LM_NEW(panTrans, QStringLiteral("Transmitting  -  Please Wait..."), transfer)->setAlignment(Qt::AlignCenter);
    LM_NEW(ProgressBar, transfer)->setValue(0);
    ProgressBar->setTextVisible(false);
    lm::VBox(transfer, {panTrans, ProgressBar});
    stack->addWidget(transfer);
    stack->addWidget(panCover);
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->setCurrentWidget(panCover);
    panCover->setAutoFillBackground(true);

    // Two lines of the cover's text, so the tab holds its rows and the reply box on the smallest screen.
    status->setFixedHeight(lm::Twips(0, 0, 0, 900).height());

    LM_NEW(XMLreply, page)->setReadOnly(true);
    XMLreply->setMaximumHeight(80);

    lm::Grid(page,
             {{cmdHomePage, wrapped(QStringLiteral("Click this button to visit your Home page.  You must be logged on to your "
                                                   "Internet service first and your default web browser will open to your "
                                                   "Home page automatically."),
                                    page)},
              {cmdInventory, wrapped(QStringLiteral("Click this button to tranfer your inventory records to your website.  "
                                                    "Only in-stock, retail vehicles are sent and the website will "
                                                    "automatically delete delivered units from the web."),
                                     page)},
              {cmdPictures, wrapped(QStringLiteral("Click this button to tranfer your inventory pictures.  The application "
                                                   "will keep track of what has already been sent so you don't have to."),
                                    page)},
              {SSCommand3, wrapped(QStringLiteral("Click this button to send the picture that is diplayed on your Home page.  "
                                                  "This can be a picture of anything that you like such as a picture of "
                                                  "your store front or even a snapshot of some inventory."),
                                   page)},
              {SSCommand2, nullptr},
              {SSCommand4, wrapped(QStringLiteral("Click this button to have LOTMARK clean up and remove any left over and "
                                                  "unnecessary photos.  This task should be done at least once a month."),
                                   page)},
              {lm::Cell(status, 2)},
              {"Reply From Web:", XMLreply}});
}

bool frmWebMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == labHost)
            labHost_Click();
        else if (watched == labRoot)
            labRoot_Click();
        else if (watched == labURL)
            labURL_Click();
        else if (watched == labPause)
            labPause_Click();
    }
    return QDialog::eventFilter(watched, event);
}

void frmWebMain::formLoad()
{
    lm::ProcScope scope(kModule, "Form_Load");
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), QStringLiteral("frmWebMain")); });
    lm::Trap([] {
        const lm::DatabasePtr features = lm::Database::open(lmbas::DataPath + QStringLiteral("/features.mdb"));
        const lm::DatabasePtr main = lm::Database::open(lmbas::MainDBPath);
        inventory::Record_Check(*features, *main);
    });
    const QVariant company = lm::Form<frmInfo>()->companyValue();
    lm::Trap([&] {
        lmbas::SQLText = inventory::site::NewPicturesSource();
        Data1->setDatabaseName(lmbas::MainDBPath);
        Data1->setRecordSource(lmbas::SQLText, {company});
        Data1->Refresh();
    });
    lm::Trap([&] {
        Data2->setDatabaseName(lmbas::MainDBPath);
        Data2->setRecordSource(QStringLiteral("Select * From [Company] Where [Co_ID] = ?"), {company});
        Data2->Refresh();
    });
    lm::Trap([this] {
        if (lmbas::FileExists(HomePagePhotoPath()))
            showHomePagePhoto(HomePagePhotoPath());
    });
    lm::Trap([this] {
        labPause->setText(lm::GetSetting(lmbas::AppName, QStringLiteral("Settings"), QStringLiteral("PicPause"),
                                         QStringLiteral("1")));
    });
}

void frmWebMain::savePause()
{
    lm::SaveSetting(lmbas::AppName, QStringLiteral("Settings"), QStringLiteral("PicPause"), labPause->text());
}

bool frmWebMain::saveCompany()
{
    return lm::TrapRefusable([this] {
        if (Data2->hasCurrentRow())
            Data2->UpdateRecord();
    });
}

bool frmWebMain::queryUnload(lm::UnloadMode mode)
{
    lm::ProcScope scope(kModule, "Form_Unload");
    lm::Trap([this] { savePause(); });
    // The company row is written however the screen closes. Refused by
    // another workstation's change, the screen stays showing the row as
    // stored, so the change can be made again; the next close goes through.
    return saveCompany() || mode != lm::UnloadMode::User;
}

void frmWebMain::formUnload()
{
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("OUT"), QStringLiteral("frmWebMain")); });
}

void frmWebMain::closeEvent(QCloseEvent* e)
{
    e->ignore();
    lm::Unload(this, lm::UnloadMode::User);
}

void frmWebMain::reject()
{
    lm::Unload(this, lm::UnloadMode::User);
}

QString frmWebMain::HomePagePhotoPath()
{
    return lmbas::DataPath + QStringLiteral("/Photos/webcars.jpg");
}

void frmWebMain::showHomePagePhoto(const QString& path)
{
    const QPixmap photo = QPixmap::fromImage(inventory::ShownPhoto(path));
    if (photo.isNull())
        return;
    imgLogo->setPixmap(photo.scaled(imgLogo->minimumSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void frmWebMain::ShowTransmitting(bool on)
{
    panCover->setVisible(!on);
    if (!on)
        ProgressBar->setValue(0);
}

// ---- the site settings -------------------------------------------------------

namespace {

// A trimmed answer that is not blank replaces the label's caption.
bool askInto(lm::BoundLabel* label, const QString& prompt, const QString& title)
{
    const QString answer = lm::InputBox(prompt, title, label->text());
    if (answer.trimmed().isEmpty())
        return false;
    label->setText(answer);
    return true;
}

} // namespace

void frmWebMain::labHost_Click()
{
    lm::ProcScope scope(kModule, "labHost_Click");
    lm::Trap([this] {
        askInto(labHost, QStringLiteral("Enter the Host Name for your website?"), QStringLiteral("Host Name Change"));
    });
}

void frmWebMain::labRoot_Click()
{
    lm::ProcScope scope(kModule, "labRoot_Click");
    lm::Trap([this] {
        askInto(labRoot, QStringLiteral("Enter the Root path for your website?"), QStringLiteral("Root Change"));
    });
}

void frmWebMain::labURL_Click()
{
    lm::ProcScope scope(kModule, "labURL_Click");
    lm::Trap([this] {
        askInto(labURL, QStringLiteral("Enter your ") + fraURL->title() + QStringLiteral("?"), QStringLiteral("URL Change"));
    });
}

void frmWebMain::labPause_Click()
{
    lm::ProcScope scope(kModule, "labPause_Click");
    lm::Trap([this] {
        const QString answer = lm::InputBox(QStringLiteral("Enter the number of seconds to pause between each photo sent?"),
                                            QStringLiteral("Send Photo Pause"), labPause->text());
        if (!answer.trimmed().isEmpty())
            labPause->setText(QString::number(lm::Val(answer), 'g', 15));
    });
}

void frmWebMain::cmdFill_Click()
{
    lm::ProcScope scope(kModule, "cmdFill_Click");
    lm::Trap([this] {
        bool read = false;
        const QByteArray text = lm::ReadOwnFile(lm::ResolveFileCI(lmbas::DataPath, QStringLiteral("mywebsite.txt")), &read);
        if (!read) {
            lm::MsgBox(QStringLiteral("Default file not found!"), lm::vbInformation, QStringLiteral("Notice"));
            return;
        }
        const QStringList lines = QString::fromLatin1(text).split(QLatin1Char('\n'));
        const auto line = [&](int i) {
            QString l = lines.value(i);
            if (l.endsWith(QLatin1Char('\r')))
                l.chop(1);
            return l;
        };
        // A file ends with its last line's break; only lines that are there count.
        const int count = lines.size() - (lines.value(lines.size() - 1).isEmpty() ? 1 : 0);
        if (count > 0)
            txtUser->setText(line(0));
        if (count > 1)
            txtPassword->setText(line(1));
        if (count > 2)
            labURL->setText(line(2));
        if (count > 3)
            labHost->setText(line(3));
        if (count > 4)
            labRoot->setText(line(4));
        if (txtFrontText->toPlainText().trimmed().isEmpty())
            txtFrontText->setPlainText(
                QStringLiteral("TEXT ENTERED HERE WILL BE DISPLAYED ON THE FRONT PAGE OF YOUR WEBSITE.  USUALLY A "
                               "PARAGRAPH WHICH DESCIBES YOUR DEALERSHIP AND WHAT YOU SPECIALIZE IN."));
        if (txtDirections->toPlainText().trimmed().isEmpty())
            txtDirections->setPlainText(QStringLiteral("ENTER THE DIRECTIONS TO YOUR STORE HERE.  THEY WILL BE "
                                                       "DISPLAYED ON THE DIRECTIONS PAGE OF YOUR WEBSITE."));
        if (txtMarquee(0)->text().trimmed().isEmpty())
            for (int i = 0; i <= 7; ++i)
                txtMarquee(i)->setText(QStringLiteral("MARQUEE ITEM #") + QString::number(i + 1));
    });
}

void frmWebMain::cmdBrowse_Click()
{
    lm::ProcScope scope(kModule, "cmdBrowse_Click");
    // Cancel or a photo that cannot be read or copied ends this without a
    // word; a Photos folder that is no folder of its own is told.
    const QString target = HomePagePhotoPath();
    const auto refused = [&target] {
        lm::MsgBox(inventory::PhotoFolderRefusedText(target, QStringLiteral("the photo was not stored")),
                   lm::vbExclamation, QStringLiteral("Note"));
    };
    if (inventory::PhotoFolderRefused(target)) {
        refused();
        return;
    }
    lm::Skip([&] {
        const QString chosen = inventory::BrowseToPhoto();
        if (chosen.isEmpty())
            return;
        switch (inventory::StorePhoto(chosen, target)) {
        case inventory::PhotoStore::Stored: showHomePagePhoto(target); break;
        case inventory::PhotoStore::FolderRefused: refused(); break;
        default: break;
        }
    });
}

void frmWebMain::cmdHomePage_Click()
{
    lm::ProcScope scope(kModule, "cmdHomePage_Click");
    lm::Trap([this] {
        XMLreply->clear();
        lmbas::GoToWebSite(labURL->text());
    });
}

// ---- the web services ----------------------------------------------------------

inventory::site::Account frmWebMain::account() const
{
    return inventory::site::AccountValues(txtUser->text(), txtPassword->text());
}

std::function<void(const QString&)> frmWebMain::replyShown()
{
    return [this](const QString& text) { XMLreply->setPlainText(text); };
}

QStringList frmWebMain::dealerInfoValues(const inventory::site::Account& a) const
{
    QStringList values{a.user,
                       a.password,
                       txtName->text(),
                       txtAddr->text(),
                       txtCity->text(),
                       txtState->text(),
                       txtZip->text(),
                       lm::FormatText(mskPhone->text(), QStringLiteral("(###) ###-####")),
                       txtFrontText->toPlainText(),
                       txtDirections->toPlainText(),
                       txtEmail->text()};
    for (int i = 0; i <= 7; ++i)
        values << txtMarquee(i)->text();
    return values;
}

void frmWebMain::SSCommand2_Click()
{
    lm::ProcScope scope(kModule, "SSCommand2_Click");
    lm::Trap([this] {
        lmbas::Show_SystemMsg(2, -1);
        const inventory::site::Account a = account();
        inventory::site::Run(inventory::site::Call::DealerInfo, labURL->text(), [&] { return dealerInfoValues(a); }, a,
                             true, replyShown());
    });
}

void frmWebMain::IssueDeleteCMD(bool showMessages)
{
    lm::ProcScope scope(kModule, "IssueDeleteCMD");
    lm::Trap([&] {
        const inventory::site::Account a = account();
        inventory::site::Run(inventory::site::Call::InventoryDelete, labURL->text(),
                             [&] { return QStringList{a.user, a.password}; }, a, showMessages, replyShown());
    });
}

void frmWebMain::PhotoPurge(bool showMessages)
{
    lm::ProcScope scope(kModule, "PhotoPurge");
    lm::Trap([&] {
        const inventory::site::Account a = account();
        inventory::site::Run(inventory::site::Call::PhotoDelete, labURL->text(),
                             [&] { return QStringList{a.user, a.password}; }, a, showMessages, replyShown());
    });
}

void frmWebMain::cmdInventory_Click()
{
    lm::ProcScope scope(kModule, "cmdInventory_Click");
    lm::Trap([this] {
        lmbas::Show_SystemMsg(2, -1);
        const inventory::site::Account a = account();
        // The site's old list goes first; a failure here is not reported and the upload goes on.
        IssueDeleteCMD(false);
        const QVariant company = lm::Form<frmInfo>()->companyValue();
        for (;;) {
            std::optional<inventory::site::Reply> last;
            QString failure;
            bool serverError = false;
            bool none = false;
            std::optional<lm::RuntimeError> damage;
            {
                lm::Hourglass hourglass;
                ShowTransmitting(true);
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                try {
                    XMLreply->clear();
                    lmbas::SQLText = inventory::site::UploadSource();
                    Data1->setDatabaseName(lmbas::MainDBPath);
                    Data1->setRecordSource(lmbas::SQLText, {company});
                    Data1->Refresh();
                    lm::Recordset* rs = Data1->recordset();
                    none = !rs || rs->RecordCount() == 0;
                    if (!none) {
                        const lm::DatabasePtr main = lm::Database::open(lmbas::MainDBPath);
                        const lm::DatabasePtr sys = lm::Database::open(lmbas::SysDBPath);
                        inventory::EquipCaptions captions = inventory::EquipCaptions::Initial();
                        inventory::Chk_EquipUpdate(lmbas::DataPath, captions);
                        rs->MoveLast();
                        rs->MoveFirst();
                        ProgressBar->setMaximum(rs->RecordCount());
                        int counter = 0;
                        for (; !rs->isEOF(); rs->MoveNext()) {
                            ++counter;
                            const QString stock = rs->value(QStringLiteral("StkNum")).toString();
                            const QString options = inventory::GetOptionSTR(*main, *sys, captions, company, stock);
                            const QStringList values = inventory::site::VehicleInfoValues(
                                a, [rs](const QString& name) { return rs->value(name); }, options);
                            last = inventory::site::Attempt(inventory::site::Call::VehicleInfo, labURL->text(), values, a,
                                                            replyShown());
                            if (inventory::site::IsServerError(*last)) {
                                serverError = true;
                                break;
                            }
                            ProgressBar->setValue(counter);
                        }
                    }
                } catch (const lm::RuntimeError& e) {
                    if (e.number() == lm::dbErrDamaged)
                        damage = e;
                    else
                        failure = inventory::site::LocalErrorText(e);
                }
            }
            // The damaged database is the policy's to ask about, never a
            // local error to retry; the screen stands as before the send.
            if (damage) {
                ShowTransmitting(false);
                lm::DamageToldByPolicy(*damage);
                return;
            }
            if (none && failure.isEmpty()) {
                ShowTransmitting(false);
                return;
            }
            if (failure.isEmpty() && !serverError) {
                lm::MsgBox(last ? last->ServerMSG : QString(), lm::vbInformation, QStringLiteral("Server Message"));
                ShowTransmitting(false);
                return;
            }
            const int answer = lm::MsgBox(serverError ? inventory::site::ServerErrorText(*last) : failure,
                                          lm::vbRetryCancel + lm::vbExclamation,
                                          serverError ? QStringLiteral("Server Error") : QStringLiteral("Local Error"));
            if (answer != lm::vbRetry) {
                ShowTransmitting(false);
                return;
            }
        }
    });
}
