/*
 * Fixture for the website tests. It points the sample company's WebURL at a local SOAP service,
 * sets the server time-out and silences the Internet notice. It also offers helpers to queue
 * standard replies, read and write settings, read Company fields and open the screen. The service
 * is a member, so it exists before SetUp reads its URL and lasts until the fixture goes.
 */
#pragma once
// The website screen on the sample company, its site being a small service
// of the test's own on 127.0.0.1.
#include "inventory_env.h"
#include "soapservice.h"

#include "inventory/webmain.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QPushButton>

namespace invtest {

class WebsiteEnv : public InventoryEnv {
protected:
    void SetUp() override
    {
        InventoryEnv::SetUp();
        setting("Messages", "2", "1"); // the Internet notice is not shown again
        // A short time-out keeps the cases where the server never answers quick.
        setting("Options", "SVR Timeout", "1");
        main->execute(QStringLiteral("Update [Company] Set [WebURL] = ? Where [Co_ID] = 0"), {site.url()});
    }
    void TearDown() override
    {
        if (lm::IsLoaded<frmWebMain>())
            lm::Unload<frmWebMain>();
        // Runs the pending deleteLater of the unloaded form, so it is destroyed before
        // InventoryEnv tears down what the form used.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InventoryEnv::TearDown();
    }
    static void setting(const char* section, const char* key, const QString& value)
    {
        lm::SaveSetting(lmbas::AppName, QString::fromLatin1(section), QString::fromLatin1(key), value);
    }
    static QString setting(const char* section, const char* key)
    {
        return lm::GetSetting(lmbas::AppName, QString::fromLatin1(section), QString::fromLatin1(key));
    }
    QVariant company(const char* field)
    {
        return main->scalar(QStringLiteral("Select [%1] From [Company] Where [Co_ID] = 0").arg(QLatin1String(field)));
    }
    // Queues a reply with all three Server fields. The defaults, num "0" and an empty error, make
    // a plain success.
    void answer(const QByteArray& element, const QByteArray& msg, const QByteArray& num = "0",
                const QByteArray& error = "")
    {
        site.answers << lmtest::SoapService::Answer{
            lmtest::SoapReply(element, {{"ServerMSG", msg}, {"ServerERROR", error}, {"ServerERRORNum", num}})};
    }
    frmWebMain* screen() { return lm::Form<frmWebMain>(); }

    lmtest::SoapService site;
};

} // namespace invtest
