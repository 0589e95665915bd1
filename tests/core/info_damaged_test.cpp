// The start-up's data steps on a main database they cannot read: a file of
// zero bytes, one of random bytes, one cut short, one without its Customers
// table and one whose Customers lost the name column. Whatever the error
// policy answers, no step crashes and no row is deleted.
#include "info_env.h"

#include "core/check_fields.h"
#include "filedb.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QListWidget>
#include <QRandomGenerator>

namespace {

enum class Damage { ZeroBytes, RandomBytes, Truncated, NoCustomersTable, NoNameColumn };
enum class Policy { Next, Leave, RetryThenNext };

struct Case {
    Damage damage;
    Policy policy;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    static const char* damages[] = {"ZeroBytes", "RandomBytes", "Truncated", "NoCustomersTable", "NoNameColumn"};
    static const char* policies[] = {"Next", "Leave", "RetryThenNext"};
    return std::string(damages[int(info.param.damage)]) + "_" + policies[int(info.param.policy)];
}

QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class DamagedStart : public coretest::InfoEnv, public ::testing::WithParamInterface<Case> {
protected:
    DamagedStart() : InfoEnv(/*withSample=*/true) {}

    void SetUp() override
    {
        InfoEnv::SetUp();
        // Blank customers nobody points to: a cleaning that went on after a
        // failed read would delete these, and more.
        exec(QStringLiteral("Insert Into [Customers] ([Last/CoName]) Values ('  '), (Null)"));
        int calls = 0;
        lm::setErrorPolicy([this, calls](const lm::RuntimeError& e) mutable {
            errors << QStringLiteral("%1 %2").arg(e.number()).arg(e.description());
            switch (GetParam().policy) {
            case Policy::Next: return lm::ErrorAnswer::Next;
            case Policy::Leave: return lm::ErrorAnswer::Leave;
            case Policy::RetryThenNext: break;
            }
            return ++calls % 2 ? lm::ErrorAnswer::Retry : lm::ErrorAnswer::Next;
        });
    }

    void damage()
    {
        const QString path = folder.mainDb();
        switch (GetParam().damage) {
        case Damage::NoCustomersTable:
            exec(QStringLiteral("Drop Table [Customers]"));
            break;
        case Damage::NoNameColumn:
            exec(QStringLiteral("Drop Index [Customers_Last/CoName]"));
            exec(QStringLiteral("Alter Table [Customers] Drop Column [Last/CoName]"));
            break;
        default:
            break;
        }
        mainDb->close();
        mainDb.reset();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        switch (GetParam().damage) {
        case Damage::ZeroBytes:
            ASSERT_TRUE(f.resize(0));
            break;
        case Damage::RandomBytes: {
            QByteArray bytes(int(size), '\0');
            QRandomGenerator gen(7);
            for (char& c : bytes)
                c = char(gen.bounded(256));
            ASSERT_TRUE(f.seek(0));
            ASSERT_EQ(f.write(bytes), size);
            break;
        }
        case Damage::Truncated:
            ASSERT_TRUE(f.resize(size / 3));
            break;
        default:
            break;
        }
    }

    // Rows of every table a file holds, by table.
    static QHash<QString, int> rowCounts(const QString& path)
    {
        QHash<QString, int> out;
        lmtest::FileDb db(path, false);
        for (const QString& t : db.column(QStringLiteral("Select name From sqlite_master Where type = 'table'")))
            out.insert(t, db.column(QStringLiteral("Select Count(*) From [%1]").arg(t)).value(0).toInt());
        return out;
    }

    // The data steps in the frame's order: the schema upgrade, the shared
    // form, the one-time tasks, the run counters and the cleaning.
    void startUp()
    {
        schema::CheckFieldsIn(folder.path(), /*isHost=*/true, /*force=*/false);
        // As the frame loads it: the shared form is open with its files or
        // not loaded, and without it the start goes no further.
        frmInfo* f = nullptr;
        lm::Trap([&] { f = info(); });
        if (!f) {
            EXPECT_FALSE(lm::IsLoaded<frmInfo>());
            return;
        }
        f->Update_LAHID();
        f->Set_RecordsActive();
        f->Task4();
        f->Task5();
        f->Task6();
        f->Task8();
        f->Task_Add();
        f->UpdateRuns();
        f->CompactRuns();
        f->Clean_CustDB();
        f->Clean_VendDB();
        f->Clean_EmpDB();
        f->Clean_InvDB();
        // The company switch and the lists work on what there is.
        f->SetDealer();
        QComboBox combo;
        QListWidget list;
        f->Get_Companies(QString(), &combo, &list);
        f->Get_Employees(&combo);
    }
};

TEST_P(DamagedStart, NoStepCrashesAndNoRowIsDeleted)
{
    damage();
    const QHash<QString, int> mainBefore = rowCounts(folder.mainDb());
    const QHash<QString, int> sysBefore = rowCounts(folder.sysDb());
    const QByteArray mainBytes = digest(folder.mainDb());

    startUp();

    EXPECT_FALSE(errors.isEmpty()); // the damage was reported, not passed over
    const QHash<QString, int> mainAfter = rowCounts(folder.mainDb());
    for (auto it = mainBefore.begin(); it != mainBefore.end(); ++it)
        EXPECT_GE(mainAfter.value(it.key()), it.value()) << it.key().toStdString();
    const QHash<QString, int> sysAfter = rowCounts(folder.sysDb());
    for (auto it = sysBefore.begin(); it != sysBefore.end(); ++it)
        EXPECT_GE(sysAfter.value(it.key()), it.value()) << it.key().toStdString();
    const Damage d = GetParam().damage;
    if (d == Damage::ZeroBytes || d == Damage::RandomBytes || d == Damage::Truncated) {
        EXPECT_EQ(digest(folder.mainDb()), mainBytes) << "a file that cannot be read is left for the repair";
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryDamageAndAnswer, DamagedStart,
    ::testing::ValuesIn([] {
        std::vector<Case> cases;
        for (Damage d : {Damage::ZeroBytes, Damage::RandomBytes, Damage::Truncated, Damage::NoCustomersTable,
                         Damage::NoNameColumn})
            for (Policy p : {Policy::Next, Policy::Leave, Policy::RetryThenNext})
                cases.push_back({d, p});
        return cases;
    }()),
    caseName);

} // namespace
