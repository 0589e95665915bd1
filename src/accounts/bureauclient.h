#pragma once
// The credit-report service as the request screen sees it, without widgets:
// the query strings of the four modes (order, status, view, document list),
// the checks a profile must pass before an order, the exchange with the
// service and the repeat-order notice to the maker's notice service.
//
// Query values are percent-encoded one by one, so a name holding "&" or "="
// cannot add a field of its own; letters, digits and "-", ".", "_", "~" go as
// they are, which is every byte of an ordinary order.

#include "core/webcall.h"

#include <QList>
#include <QPair>
#include <QString>
#include <array>
#include <optional>

namespace accounts::bureau {

// Bureau order everywhere: Equifax, Experian, Trans Union.
enum Bureau { Equifax = 0, Experian = 1, TransUnion = 2 };

// The dealer's account at the service (settings section Credit).
struct Account {
    QString url;      // ServerURL: ends in "?", the query follows directly
    QString login;    // NU
    QString password; // WP
};

// The options sent with every order, in the setup dialog's column order:
// index 0 Experian, 1 Trans Union, 2 Equifax.
struct CreditOptions {
    std::array<int, 3> addresses{1, 1, 1}; // CGA-XPN, CGA-TU, CGA-EFX
    std::array<int, 3> fraud{0, 0, 0};     // FD-XPN, FD-TU, FD-EFX
    std::array<QString, 3> risk;           // RS-XPN, RS-TU, RS-EFX; empty for none
};

struct Applicant {
    QString first, last, middle, gen;
    QString ssn; // as the masked box shows it: "123-45-6789", or blank when nothing was typed
};

// What an order reads of the request screen.
struct Profile {
    int type = 0; // 0 Individual, 1 Joint
    std::array<Applicant, 2> person; // 0 applicant, 1 spouse
    QString street, city, state, zip;
    std::array<bool, 3> bureaus{true, true, true}; // Equifax, Experian, Trans Union
};

using Items = QList<QPair<QString, QString>>;

// The settings section and the service addresses.
inline constexpr const char* kSection = "Credit";
QString TestingQueryUrl(); // the request screen's default ServerURL
QString LiveQueryUrl();    // the setup dialog's default ServerURL
Account ReadAccount();     // ServerURL (testing default), NU, WP
CreditOptions ReadOptions();
// The setting keys of the three option columns: "XPN", "TU", "EFX".
QString OptionSuffix(int column);

// The parts of an order.
QString HouseNO(const QString& street);
Items App_STR(const Applicant& a, bool spouse);
Items Addr_STR(const Profile& p); // the street is taken trimmed
Items Credit_Flags(const Profile& p, const CreditOptions& o);
Items Control_STR(const QString& reply);
// Whether an order's reply is the service's acceptance: once trimmed,
// "<control number>|<key>", the number digits only, the key not empty and
// without blanks (it may hold "|" itself). Error texts and pages that
// happen to hold a "|" are no acceptance.
bool IsControlKey(const QString& reply);
QString Repositories(const Profile& p);

// "key=value&key=value", each value percent-encoded; with blanksAsPlus a
// blank becomes "+" (a "+" typed in a value then goes as "%2B"), else "%20".
QString Encode(const Items& items, bool blanksAsPlus);

// The four addresses: the service address with the query appended.
QString OrderString(const Account& a, const Profile& p, const CreditOptions& o);
QString StatusString(const Account& a, const QString& controlKey);
QString ViewAddress(const Account& a, const QString& controlKey);
QString ListAddress(const Account& a);

// The leading number of a status reply; 0 when it begins with none.
int StatusValue(const QString& reply);

// The checks before an order. Every check runs; the last failing one's
// message and focus are what the user sees (nothing when all pass).
struct Failure {
    QString message;
    QString focus; // the control's name: "txtFirst(0)", "mskSS(1)", "txtZip" ...
};
std::optional<Failure> CheckProfile(const Profile& p);

// What the request log may show: the password and the Social Security
// numbers as asterisks. The addresses built of them (ForLog shows their
// asterisks plainly) go to the screen; the real ones only to the service.
Account MaskedAccount(const Account& a);
Profile MaskedProfile(const Profile& p);
QString ForLog(QString address);

// One exchange: posts the address with the address itself as the body and
// waits for the reply, at most timeoutSeconds. Only https addresses are
// posted unless plain http was allowed for tests. A reply larger than
// kMaxReplyBytes ends the exchange as a failure.
struct Reply {
    bool ok = false;
    QString text;  // the reply's body, or what came of it
    QString error; // why it failed; never the address (it holds the password)
};
inline constexpr qint64 kMaxReplyBytes = core::web::kMaxReplyBytes;
Reply Post(const QString& address, int timeoutSeconds = 60);

// The repeat-order notice to the maker's notice service (Options/"SVR Credit"):
// posted without waiting, failures ignored.
QByteArray NoticeBody(const QString& userName, const QString& userId, const QString& controlText);
void CBNotify(const QString& controlText);
// Notices posted and not answered yet.
int NoticesInFlight();

// Tests run the service on 127.0.0.1 over plain http.
void AllowPlainHttpForTests(bool allow);
bool IsAllowedAddress(const QString& address);

} // namespace accounts::bureau
