/*
 * Builds the query addresses for the credit-report service, posts them, and sends a side notice
 * for each order. An order is a list of key/value pairs built in a fixed sequence: the head (mode
 * and login), the applicant, the spouse when the type is joint, the address, the bureau flags and
 * options, and the process fields. Encode turns the list into a query string that is appended to
 * the account address, which already ends in '?'. A reply that IsControlKey accepts is split by
 * Control_STR for the later status and view calls. Post only sends to addresses that
 * IsAllowedAddress passes. The masking helpers, together with ForLog, keep the password and SSNs
 * out of logged addresses.
 */
#include "accounts/bureauclient.h"

#include "core/lmbas.h"
#include "core/webcall.h"
#include "platform/basic.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>

namespace accounts::bureau {

namespace {

const QString kServiceHost = QStringLiteral("https://credit.lotmark.example");
const QString kNoticeDefault = QStringLiteral("https://support.lotmark.example/SVRCredit.asp");

// A function-local static, so the flag exists before any caller uses it. It starts false and only
// AllowPlainHttpForTests changes it; IsAllowedAddress reads it.
bool& plainHttpAllowed()
{
    static bool allowed = false;
    return allowed;
}

// Reads key from this module's settings section under the application name, returning def when the
// key is absent.
QString setting(const QString& key, const QString& def)
{
    return lm::GetSetting(lmbas::AppName, QString::fromLatin1(kSection), key, def);
}

QString yesNo(bool yes)
{
    return yes ? QStringLiteral("Y") : QStringLiteral("N");
}

// The number as the masked box writes it; digits typed without the dashes get them.
QString ssnText(const QString& typed)
{
    // For example, "123456789" becomes "123-45-6789". Any other text, such as an already dashed
    // number or a partial entry, comes back trimmed but otherwise as typed.
    const QString t = typed.trimmed();
    static const QRegularExpression nineDigits(QStringLiteral("^\\d{9}$"));
    if (nineDigits.match(t).hasMatch())
        return t.left(3) + u'-' + t.mid(3, 2) + u'-' + t.mid(5);
    return t;
}

bool blankSsn(const QString& typed)
{
    // Underscores and dashes are the mask's placeholders, so an untouched "___-__-____" counts as
    // blank.
    QString t = typed;
    t.remove(u'_').remove(u'-');
    return t.trimmed().isEmpty();
}

// The street name: what follows the first blank, else the whole text.
QString streetName(const QString& street)
{
    // For example, "12 Main St" gives "Main St", and "Main" (no blank) gives "Main".
    const int blank = int(street.indexOf(u' '));
    return blank < 0 ? street : street.mid(blank + 1);
}

Items head(const Account& a, const char* mode)
{
    // Order matters because Encode keeps it. The fixed first pair and the mode come first,
    // "source=api" follows only for an add, and login and password always close the head.
    Items items{{QStringLiteral("junk"), QStringLiteral("junk")}, {QStringLiteral("mode"), QString::fromLatin1(mode)}};
    if (QLatin1String(mode) == QLatin1String("add"))
        items << qMakePair(QStringLiteral("source"), QStringLiteral("api"));
    items << qMakePair(QStringLiteral("login"), a.login) << qMakePair(QStringLiteral("password"), a.password);
    return items;
}

QNetworkAccessManager& noticeManager()
{
    // The QPointer drops to null if the manager is ever deleted, and the next call then makes a
    // new one. The manager is parented to the application instance so it lives past any single
    // notice.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

} // namespace

QString TestingQueryUrl()
{
    // Both service addresses end in '?' so Encode's output can be appended directly.
    return kServiceHost + QStringLiteral("/cgi-bin/testing/query.pl?");
}

QString LiveQueryUrl()
{
    return kServiceHost + QStringLiteral("/cgi-bin/query.pl?");
}

Account ReadAccount()
{
    // With nothing saved, orders go to the testing address and the two credentials are empty.
    return {setting(QStringLiteral("ServerURL"), TestingQueryUrl()), setting(QStringLiteral("NU"), QString()),
            setting(QStringLiteral("WP"), QString())};
}

QString OptionSuffix(int column)
{
    // column must be 0, 1 or 2; no other index is checked.
    static const char* const suffix[] = {"XPN", "TU", "EFX"};
    return QString::fromLatin1(suffix[column]);
}

CreditOptions ReadOptions()
{
    CreditOptions o;
    for (int i = 0; i < 3; ++i) {
        // With no saved setting, each bureau defaults to addresses 1, fraud 0 and no risk model.
        // lm::Val's result is truncated to int.
        o.addresses[i] = int(lm::Val(setting(QStringLiteral("CGA-") + OptionSuffix(i), QStringLiteral("1"))));
        o.fraud[i] = int(lm::Val(setting(QStringLiteral("FD-") + OptionSuffix(i), QStringLiteral("0"))));
        o.risk[i] = setting(QStringLiteral("RS-") + OptionSuffix(i), QString());
    }
    return o;
}

QString HouseNO(const QString& street)
{
    const int blank = int(street.indexOf(u' '));
    if (blank < 0)
        return {};
    // The left part keeps the blank; lm::Val reads the leading number, so "123 Main" gives 123.
    const double n = lm::Val(street.left(blank + 1));
    // Rounded to a whole 16-bit number: above that range no house number is read.
    if (n >= 32767.5 || n < 0.5)
        return {};
    // nearbyint rounds to nearest, so "12.6 Main" gives "13". "40000 Oak" and "0 Main" were
    // already rejected above and give "".
    const long whole = std::lround(std::nearbyint(n));
    return whole > 0 ? QString::number(whole) : QString();
}

Items App_STR(const Applicant& a, bool spouse)
{
    const QString p = spouse ? QStringLiteral("ca_") : QStringLiteral("a_");
    // Last and first name are always sent, even empty. Middle, generation and SSN are added only
    // when non-blank. The prefix is "ca_" for the spouse and "a_" for the applicant.
    Items items{{p + QStringLiteral("lname"), a.last.trimmed()}, {p + QStringLiteral("fname"), a.first.trimmed()}};
    if (!a.middle.trimmed().isEmpty())
        items << qMakePair(p + QStringLiteral("mi"), a.middle.trimmed());
    if (!a.gen.trimmed().isEmpty())
        items << qMakePair(p + QStringLiteral("gen"), a.gen.trimmed());
    if (!blankSsn(a.ssn))
        items << qMakePair(p + QStringLiteral("ssno"), ssnText(a.ssn));
    return items;
}

Items Addr_STR(const Profile& p)
{
    const QString street = p.street.trimmed();
    // All five keys are always present. ca_house is empty when the street has no usable house
    // number.
    return {{QStringLiteral("ca_house"), HouseNO(street)},
            {QStringLiteral("ca_street_name"), streetName(street)},
            {QStringLiteral("ca_city"), p.city.trimmed()},
            {QStringLiteral("ca_state"), p.state.trimmed()},
            {QStringLiteral("ca_zip"), p.zip.trimmed()}};
}

Items Credit_Flags(const Profile& p, const CreditOptions& o)
{
    // The bureaus array is indexed in this order, which differs from the option columns below.
    static const char* const code[] = {"efx", "xpn", "tu"};
    Items items;
    for (int b = 0; b < 3; ++b) {
        const QString c = QString::fromLatin1(code[b]);
        items << qMakePair(QStringLiteral("a_") + c, yesNo(p.bureaus[b]));
        // The "ca_" flag is left out only for a wanted bureau on a single applicant. With type 0
        // and bureaus {true,false,true}, the result is a_efx=Y, a_xpn=N, ca_xpn=N, a_tu=Y.
        if (!p.bureaus[b] || p.type != 0)
            items << qMakePair(QStringLiteral("ca_") + c, yesNo(p.bureaus[b]));
    }
    // The option columns run Experian, Trans Union, Equifax.
    static const char* const column[] = {"xpn", "tu", "efx"};
    // Only a setting of exactly 1 gives "Y"; the default 1 for addresses does, and the default 0
    // for fraud does not.
    for (int i = 0; i < 3; ++i)
        items << qMakePair(QStringLiteral("cg_") + QString::fromLatin1(column[i]), yesNo(o.addresses[i] == 1));
    for (int i = 0; i < 3; ++i)
        items << qMakePair(QStringLiteral("fd_") + QString::fromLatin1(column[i]), yesNo(o.fraud[i] == 1));
    for (int i = 0; i < 3; ++i) {
        // The risk-model key is left out entirely when no model is set.
        if (!o.risk[i].isEmpty())
            items << qMakePair(QString::fromLatin1(column[i]) + QStringLiteral("_risk_model"), o.risk[i]);
    }
    return items;
}

Items Control_STR(const QString& reply)
{
    // The split is at the first bar: "123|abc" gives controlno=123 and dcontrolno_key=abc. With no
    // bar the list is empty, and status and view requests carry only the head.
    const int bar = int(reply.indexOf(u'|'));
    if (bar < 0)
        return {};
    return {{QStringLiteral("controlno"), reply.left(bar)}, {QStringLiteral("dcontrolno_key"), reply.mid(bar + 1)}};
}

bool IsControlKey(const QString& reply)
{
    const QString text = reply.trimmed();
    const int bar = int(text.indexOf(u'|'));
    // This rejects both a missing bar and a reply that starts with one.
    if (bar <= 0)
        return false;
    // Error texts come as "<code>|<words>" too ("404|Not Found", "ERR1|Invalid
    // login"): a control number is digits alone and a key one word.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression oneWord(QStringLiteral("^\\S+$"));
    // "12|a b" fails because the key holds a blank, while "12|a|b" passes with the key "a|b".
    return digits.match(text.left(bar)).hasMatch() && oneWord.match(text.mid(bar + 1)).hasMatch();
}

QString Repositories(const Profile& p)
{
    QString code;
    for (bool wanted : p.bureaus)
        code += !wanted ? u'0' : p.type == 0 ? u'1' : u'2';
    return code;
}

QString Encode(const Items& items, bool blanksAsPlus)
{
    QUrlQuery query;
    for (const auto& [key, value] : items) {
        // toPercentEncoding escapes everything but unreserved characters, so a literal '+' becomes
        // %2B and '*' becomes %2A. When blanksAsPlus is set, the blank is exempted and then turned
        // into '+', so "Main St" gives "Main+St" instead of "Main%20St".
        QByteArray encoded = QUrl::toPercentEncoding(value, blanksAsPlus ? QByteArray(" ") : QByteArray());
        if (blanksAsPlus)
            encoded.replace(' ', '+');
        query.addQueryItem(key, QString::fromLatin1(encoded));
    }
    return query.toString(QUrl::FullyEncoded);
}

QString OrderString(const Account& a, const Profile& p, const CreditOptions& o)
{
    // Pairs stay in the order they are added, so the service receives the head first and the
    // process fields last.
    Items items = head(a, "add");
    items << App_STR(p.person[0], false);
    if (p.type != 0)
        items << App_STR(p.person[1], true);
    items << Addr_STR(p) << Credit_Flags(p, o);
    items << qMakePair(QStringLiteral("top"), QStringLiteral("Process"))
          << qMakePair(QStringLiteral("bottom"), QStringLiteral("Process"))
          << qMakePair(QStringLiteral("returncodes"), QStringLiteral("2"));
    return a.url + Encode(items, true);
}

QString StatusString(const Account& a, const QString& controlKey)
{
    // Status, view and list encode blanks as %20; only the order uses '+'.
    return a.url + Encode(head(a, "status") + Control_STR(controlKey), false);
}

QString ViewAddress(const Account& a, const QString& controlKey)
{
    Items items = head(a, "view") + Control_STR(controlKey);
    items << qMakePair(QStringLiteral("formatHTML"), QStringLiteral("Y"))
          << qMakePair(QStringLiteral("formatPDF"), QStringLiteral("N"))
          << qMakePair(QStringLiteral("formatXML"), QStringLiteral("N"))
          << qMakePair(QStringLiteral("formatASCII"), QStringLiteral("N"));
    return a.url + Encode(items, false);
}

QString ListAddress(const Account& a)
{
    return a.url + Encode(head(a, "list"), false);
}

int StatusValue(const QString& reply)
{
    // A non-finite or out-of-int-range value gives 0. Otherwise the value is rounded to nearest,
    // so "2.5" gives 2 under the default rounding mode.
    const double n = lm::Val(reply);
    if (!std::isfinite(n) || std::fabs(n) > 2147483647.0)
        return 0;
    return int(std::lround(std::nearbyint(n)));
}

std::optional<Failure> CheckProfile(const Profile& p)
{
    std::optional<Failure> last;
    // Every check runs, and each failure overwrites the previous one, so the last failing check in
    // list order is reported. For example, a blank first name and a blank zip report the zip.
    auto check = [&last](bool failed, const char* message, const char* focus) {
        if (failed)
            last = Failure{QString::fromLatin1(message), QString::fromLatin1(focus)};
    };
    const Applicant& a = p.person[0];
    const Applicant& s = p.person[1];
    check(a.first.trimmed().isEmpty(), "Applicants First Name cannot be left blank!", "txtFirst(0)");
    check(a.last.trimmed().isEmpty(), "Applicants Last Name cannot be left blank!", "txtLast(0)");
    check(blankSsn(a.ssn), "Applicants Social Security # cannot be left blank!", "mskSS(0)");
    if (p.type != 0) {
        check(s.first.trimmed().isEmpty(), "Spouses First Name cannot be left blank!", "txtFirst(1)");
        check(s.last.trimmed().isEmpty(), "Spouses Last Name cannot be left blank!", "txtLast(1)");
        check(blankSsn(s.ssn), "Spouses Social Security # cannot be left blank!", "mskSS(1)");
    }
    // An empty street fails here and also two lines down; the later "Street Name" message wins.
    check(HouseNO(p.street.trimmed()).isEmpty(), "Street address must begin with a house number!", "txtStreetName");
    check(p.street.trimmed().isEmpty(), "Street Name cannot be left blank!", "txtStreetName");
    check(p.city.trimmed().isEmpty(), "City cannot be left blank!", "txtCity");
    check(p.state.trimmed().isEmpty(), "State cannot be left blank!", "txtState");
    check(p.zip.trimmed().isEmpty(), "Zip Code cannot be left blank!", "txtZip");
    return last;
}

Account MaskedAccount(const Account& a)
{
    Account m = a;
    // An empty password stays empty, so the log still shows that none was set.
    if (!m.password.isEmpty())
        m.password = QStringLiteral("********");
    return m;
}

Profile MaskedProfile(const Profile& p)
{
    Profile m = p;
    for (Applicant& person : m.person) {
        // A blank SSN is kept as typed; only a filled one is hidden.
        if (!blankSsn(person.ssn))
            person.ssn = QStringLiteral("***-**-****");
    }
    return m;
}

QString ForLog(QString address)
{
    // Encode turns each masked '*' into %2A; restoring it makes the log show "********" and
    // "***-**-****".
    return address.replace(QLatin1String("%2A"), QLatin1String("*"));
}

void AllowPlainHttpForTests(bool allow)
{
    plainHttpAllowed() = allow;
}

bool IsAllowedAddress(const QString& address)
{
    // The address is parsed from the trimmed Latin-1 bytes, the same bytes that Post and CBNotify
    // send.
    const QUrl url = QUrl::fromEncoded(address.trimmed().toLatin1());
    const QString scheme = url.scheme().toLower();
    // A valid URL with a host is required. https always passes, and http passes only while the
    // test flag is on; the scheme is compared in lower case.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    return scheme == QLatin1String("https") || (plainHttpAllowed() && scheme == QLatin1String("http"));
}

Reply Post(const QString& address, int timeoutSeconds)
{
    Reply out;
    if (!IsAllowedAddress(address)) {
        out.error = QStringLiteral("The credit-report service address must be an https address.");
        return out;
    }
    const QByteArray bytes = address.trimmed().toLatin1();
    // The whole address, query included, is both the request URL and the posted body.
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl::fromEncoded(bytes));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml"));
    // Qt aborts a transfer that stalls this long with OperationCanceledError, which is reported
    // below as a timeout.
    request.setTransferTimeout(timeoutSeconds * 1000);
    QNetworkReply* reply = manager.post(request, bytes);
    const core::web::TlsWatch tls(reply);
    const core::web::Received received = core::web::Receive(reply, timeoutSeconds);
    // Conditions are checked in order: an oversized reply first (no text is kept), then no finish,
    // a refused TLS check, cancellation, and any other network error. The reply text is kept even
    // when there is an error, and ok is set only when none of these apply.
    if (received.tooLarge) {
        out.error = QStringLiteral("The credit-report service sent a reply larger than %1 MB; it was not read.")
                        .arg(kMaxReplyBytes / (1024 * 1024));
    } else {
        out.text = QString::fromLatin1(received.body);
        if (!received.finished) {
            out.error = QStringLiteral("The credit-report service did not answer in time.");
        } else if (tls.refused()) {
            out.error = tls.text();
        } else if (reply->error() == QNetworkReply::OperationCanceledError) {
            out.error = QStringLiteral("The credit-report service did not answer in time.");
        } else if (reply->error() != QNetworkReply::NoError) {
            // Qt's own error text names the address, which carries the password: say it in our words.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            out.error = status > 0
                ? QStringLiteral("The credit-report service answered with HTTP status %1.").arg(status)
                : QStringLiteral("The credit-report service could not be reached.");
        } else {
            out.ok = true;
        }
    }
    // Aborting before deleteLater stops any transfer still running once the result has been taken.
    reply->abort();
    reply->deleteLater();
    return out;
}

QByteArray NoticeBody(const QString& userName, const QString& userId, const QString& controlText)
{
    // Plain concatenation as the notice service reads it; "&" would end its
    // form field early, so it goes as "+".
    QString body = QStringLiteral("<SOAP:Envelope xmlns:SOAP=\"urn:schemas-xmlsoap-org:soap.v1\">"
                                  "<SOAP:Header></SOAP:Header><SOAP:Body>"
                                  "<m:CreditRequest xmlns:m=\"urn:myserver/soap:Credit\">")
        + QStringLiteral("<UserName>") + userName + QStringLiteral("</UserName>") + QStringLiteral("<UserID>") + userId
        + QStringLiteral("</UserID>") + QStringLiteral("<ControlSTR>") + controlText + QStringLiteral("</ControlSTR>")
        + QStringLiteral("</m:CreditRequest></SOAP:Body></SOAP:Envelope>");
    // The values are inserted unescaped. The replacement applies to the whole body, so an '&' in a
    // user name or control text also becomes '+'.
    body.replace(u'&', u'+');
    return body.toLatin1();
}

void CBNotify(const QString& controlText)
{
    try {
        // The address comes from the Options section, and an address IsAllowedAddress rejects
        // skips the notice silently.
        const QString address =
            lm::GetSetting(lmbas::AppName, QStringLiteral("Options"), QStringLiteral("SVR Credit"), kNoticeDefault);
        if (!IsAllowedAddress(address))
            return;
        QString userName, userId;
        lmbas::GetUserData(userName, userId);
        QNetworkRequest request(QUrl::fromEncoded(address.trimmed().toLatin1()));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml"));
        request.setRawHeader("SOAPMethodName", "urn:myserver/soap:Credit#CreditRequest");
        request.setTransferTimeout(60000);
        // Nobody reads the answer: it is dropped as it comes, up to the cap of every call.
        core::web::Discard(noticeManager().post(request, NoticeBody(userName, userId, controlText)));
    } catch (...) {
    }
}

int NoticesInFlight()
{
    int n = 0;
    // Replies are children of the shared manager, so this counts those still existing that have
    // not finished.
    for (QNetworkReply* r : noticeManager().findChildren<QNetworkReply*>())
        n += r->isFinished() ? 0 : 1;
    return n;
}

} // namespace accounts::bureau
