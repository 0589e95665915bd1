#include "inventory/vinbas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

#include "core/lmbas.h"
#include "inventory/invedit_vin.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/errorkit.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"
#include "platform/settings.h"

namespace inventory {

namespace {

// Element ids of the vPIC database that the named values are made of.
enum Element : int {
    BodyClass = 5,
    Cylinders = 9,
    DisplacementL = 13,
    Doors = 14,
    FuelPrimary = 24,
    MakeElement = 26,
    ModelElement = 28,
    PlantCity = 31,
    Series = 34,
    Trim = 38,
    EngineConfig = 64,
    PlantCountry = 75,
    PlantState = 77,
};

// Vehicle types (Wmi.VehicleTypeId) whose model year follows position 7:
// passenger cars and multipurpose vehicles always, trucks when light.
constexpr int kPassengerCar = 2;
constexpr int kTruck = 3;
constexpr int kMultipurpose = 7;

const QString kYearCodes = QStringLiteral("ABCDEFGHJKLMNPRSTVWXY123456789");

bool IsVinCharacter(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z') && c != QLatin1Char('I') && c != QLatin1Char('O')
        && c != QLatin1Char('Q');
}

// How much of a key is fixed: a literal counts more than a class, "*" nothing.
// Of two keys of one element that both match, the more specific one wins.
int Specificity(const QString& key)
{
    int score = 0;
    for (int k = 0; k < key.size(); ++k) {
        const QChar c = key[k];
        if (c == QLatin1Char('[')) {
            const int end = key.indexOf(QLatin1Char(']'), k);
            if (end < 0)
                break;
            score += 1;
            k = end;
        } else if (c != QLatin1Char('*') && c != QLatin1Char('|')) {
            score += 2;
        }
    }
    return score;
}

// The layout letter of "V6"/"L4". Where the database gives the cylinders but
// not the layout, the layout every engine of that count is built in: in-line
// for three to five, V for eight and twelve; six and the rest stay unnamed.
QString EngineLetter(const QString& configuration, const QString& cylinders)
{
    if (configuration.isEmpty()) {
        const int n = cylinders.toInt();
        if (n >= 3 && n <= 5)
            return QStringLiteral("L");
        if (n == 8 || n == 12)
            return QStringLiteral("V");
        return {};
    }
    if (configuration.startsWith(QLatin1String("V-"), Qt::CaseInsensitive))
        return QStringLiteral("V");
    if (configuration.startsWith(QLatin1String("In-Line"), Qt::CaseInsensitive))
        return QStringLiteral("L");
    if (configuration.startsWith(QLatin1String("W"), Qt::CaseInsensitive))
        return QStringLiteral("W");
    if (configuration.contains(QLatin1String("boxer"), Qt::CaseInsensitive))
        return QStringLiteral("H");
    return {};
}

// "V6 3.5L", "L4 2.0L", "6 CYL" when the layout is unknown, "ELECTRIC" for an
// engine without cylinders or displacement that runs on electricity.
QString EngineType(const QString& configuration, const QString& cylinders, const QString& litres,
                   const QString& fuel)
{
    QStringList parts;
    if (!cylinders.isEmpty()) {
        const QString letter = EngineLetter(configuration, cylinders);
        parts << (letter.isEmpty() ? cylinders + QStringLiteral(" CYL") : letter + cylinders);
    } else if (configuration.contains(QLatin1String("Rotary"), Qt::CaseInsensitive)) {
        parts << QStringLiteral("ROTARY");
    }
    bool ok = false;
    const double l = litres.toDouble(&ok);
    if (ok && l > 0)
        parts << QString::number(l, 'f', 1) + QStringLiteral("L");
    if (parts.isEmpty() && fuel.contains(QLatin1String("Electric"), Qt::CaseInsensitive))
        parts << QStringLiteral("ELECTRIC");
    return parts.join(QLatin1Char(' '));
}

QString BodyType(const QString& doors, const QString& bodyClass)
{
    if (doors.isEmpty() || doors == QLatin1String("0"))
        return bodyClass;
    return (doors + QStringLiteral(" DOOR ") + bodyClass).trimmed();
}

QString JoinNonEmpty(const QStringList& parts)
{
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty())
            kept << p;
    return kept.join(QStringLiteral(", "));
}

} // namespace

QString VinStatusText(VinStatus status)
{
    switch (status) {
    case VinStatus::Decoded:
        return {};
    case VinStatus::IllegalCharacters:
        return QStringLiteral("VIN Number contains illegal characters!");
    case VinStatus::TooShort:
        return QStringLiteral("VIN to short to decode!");
    case VinStatus::TooLong:
        return QStringLiteral("VIN Execeds 17 characters!");
    case VinStatus::Incorrect:
        return QStringLiteral("VIN is incorrect!");
    case VinStatus::Deactivated:
        return QStringLiteral(
            "The VIN Decoder has been deactivated! To turn it back on you must go to the Preferences screen.");
    case VinStatus::DatabaseMissing:
        return QStringLiteral("The VIN database was not found:\n%1\nVIN decoding is not available; what you typed is "
                              "kept.")
            .arg(QDir::toNativeSeparators(VinDatabasePath()));
    case VinStatus::NotFound:
        break;
    }
    return QStringLiteral("No vehicle information found in VIN database!");
}

QString VinValues::value(const QString& name) const
{
    for (const VinItem& item : items)
        if (item.name == name)
            return item.value;
    return {};
}

bool VinKeyMatches(const QString& key, const QString& descriptor)
{
    const int kn = int(key.size());
    const int dn = int(descriptor.size());
    int k = 0;
    int i = 0;
    while (k < kn) {
        if (i >= dn)
            return false;
        const QChar v = descriptor[i];
        const QChar c = key[k];
        if (c == QLatin1Char('[')) {
            const int end = int(key.indexOf(QLatin1Char(']'), k));
            if (end < 0)
                return false;
            bool hit = false;
            for (int j = k + 1; j < end && !hit;) {
                if (j + 2 < end && key[j + 1] == QLatin1Char('-')) {
                    hit = v >= key[j] && v <= key[j + 2];
                    j += 3;
                } else {
                    hit = v == key[j];
                    ++j;
                }
            }
            if (!hit)
                return false;
            k = end + 1;
        } else {
            if (c != QLatin1Char('*') && c != v)
                return false;
            ++k;
        }
        ++i;
    }
    return true;
}

QList<int> VinYearCandidates(QChar code)
{
    const int n = int(kYearCodes.indexOf(code));
    if (n < 0)
        return {};
    return {2010 + n, 1980 + n};
}

VinDatabase::VinDatabase(const QString& path)
    : m_db(lm::Database::open(path))
    , m_latestYear(lm::Today().year() + 1)
{
    // Reference data: this connection never writes to it (SQLite also opens
    // a write-protected file for reading only).
    m_db->execute(QStringLiteral("PRAGMA query_only = 1"));
    for (const QString& t : m_db->tableNames())
        m_tables.insert(t.toLower());
    const lm::QueryResult elements =
        m_db->query(QStringLiteral("SELECT Id, Name, LookupTable, weight FROM Element WHERE IFNULL(IsPrivate, 0) = 0"));
    for (const QVariantList& row : elements.rows) {
        ElementInfo e{row[1].toString(), row[2].toString(), row[3].toInt()};
        if (!m_tables.contains(e.lookupTable.toLower()))
            e.lookupTable.clear();
        m_elements.insert(row[0].toInt(), e);
    }
}

bool VinDatabase::findWmi(const QString& code, WmiRow& row)
{
    lm::Statement st = m_db->prepare(QStringLiteral(
        "SELECT w.Id, w.VehicleTypeId, m.Name, c.Name, t.Name FROM Wmi w LEFT JOIN Manufacturer m ON m.Id = "
        "w.ManufacturerId LEFT JOIN Country c ON c.Id = w.CountryId LEFT JOIN VehicleType t ON t.Id = "
        "w.VehicleTypeId WHERE w.Wmi = ? ORDER BY w.CreatedOn DESC LIMIT 1"));
    st.bind({code});
    if (!st.next())
        return false;
    row.id = st.value(0).toLongLong();
    row.vehicleTypeId = st.value(1).toInt();
    row.manufacturer = st.value(2).toString();
    row.country = st.value(3).toString();
    row.vehicleType = st.value(4).toString();
    return true;
}

QHash<int, VinDatabase::Match> VinDatabase::matchPatterns(qint64 wmiId, int year, const QString& descriptor)
{
    QList<qint64> schemas;
    {
        lm::Statement st = m_db->prepare(
            QStringLiteral("SELECT VinSchemaId FROM Wmi_VinSchema WHERE WmiId = ? AND YearFrom <= ? AND (YearTo IS NULL "
                           "OR YearTo >= ?) ORDER BY Id"));
        st.bind({wmiId, year, year});
        while (st.next())
            schemas << st.value(0).toLongLong();
    }
    QHash<int, Match> best;
    for (const qint64 schema : std::as_const(schemas)) {
        // The connection keeps the prepared statement; each borrow starts reset.
        lm::Statement st =
            m_db->prepare(QStringLiteral("SELECT Keys, ElementId, AttributeId FROM Pattern WHERE VinSchemaId = ?"));
        st.bind({schema});
        while (st.next()) {
            const int element = st.value(1).toInt();
            if (!m_elements.contains(element))
                continue;
            const QString key = st.value(0).toString();
            if (!VinKeyMatches(key, descriptor))
                continue;
            const int score = Specificity(key);
            Match& m = best[element];
            if (score > m.specificity)
                m = Match{element, st.value(2).toString(), score};
        }
    }
    return best;
}

QString VinDatabase::lookUp(int elementId, const QString& attribute)
{
    const ElementInfo& e = m_elements[elementId];
    if (e.lookupTable.isEmpty())
        return attribute.trimmed();
    bool ok = false;
    const qint64 id = attribute.toLongLong(&ok);
    if (!ok)
        return attribute.trimmed();
    // The table name comes from the database's own Element rows and was
    // checked against its tables when the file was opened.
    lm::Statement st = m_db->prepare(QStringLiteral("SELECT Name FROM %1 WHERE Id = ?")
                                         .arg(lm::Database::quoteName(e.lookupTable)));
    st.bind({id});
    return st.next() ? st.value(0).toString().trimmed() : QString();
}

QString VinDatabase::makeOf(qint64 wmiId, const QString& modelId)
{
    QList<QPair<qint64, QString>> makes;
    {
        lm::Statement st = m_db->prepare(QStringLiteral(
            "SELECT wm.MakeId, k.Name FROM Wmi_Make wm JOIN Make k ON k.Id = wm.MakeId WHERE wm.WmiId = ?"));
        st.bind({wmiId});
        while (st.next())
            makes.append({st.value(0).toLongLong(), st.value(1).toString()});
    }
    if (makes.size() == 1)
        return makes.first().second;
    // Several makes under one WMI (or none listed): the model's own make.
    if (!modelId.isEmpty()) {
        lm::Statement st = m_db->prepare(QStringLiteral(
            "SELECT mm.MakeId, k.Name FROM Make_Model mm JOIN Make k ON k.Id = mm.MakeId WHERE mm.ModelId = ?"));
        st.bind({modelId.toLongLong()});
        QString any;
        while (st.next()) {
            const qint64 make = st.value(0).toLongLong();
            if (any.isEmpty())
                any = st.value(1).toString();
            for (const auto& m : std::as_const(makes))
                if (m.first == make)
                    return m.second;
        }
        if (makes.isEmpty())
            return any;
    }
    return makes.isEmpty() ? QString() : makes.first().second;
}

VinValues VinDatabase::Decode(const QString& text)
{
    VinValues out;
    const QString vin = text.trimmed().toUpper();
    if (!std::all_of(vin.begin(), vin.end(), IsVinCharacter)) {
        out.status = VinStatus::IllegalCharacters;
        return out;
    }
    if (vin.size() < 17) {
        out.status = VinStatus::TooShort;
        return out;
    }
    if (vin.size() > 17) {
        out.status = VinStatus::TooLong;
        return out;
    }
    if (!CheckVin(vin, QString()).passed) {
        out.status = VinStatus::Incorrect;
        return out;
    }

    // A maker of fewer than 1000 vehicles a year has "9" in position 3 and
    // its code in positions 12-14; its serial number is then 15-17.
    const bool smallMaker = vin[2] == QLatin1Char('9');
    const QString wmiCode = smallMaker ? vin.left(3) + vin.mid(11, 3) : vin.left(3);
    WmiRow wmi;
    if (!findWmi(wmiCode, wmi)) {
        out.status = VinStatus::NotFound;
        return out;
    }

    QList<int> years = VinYearCandidates(vin[9]);
    if (years.isEmpty()) {
        out.status = VinStatus::NotFound;
        return out;
    }
    const bool followsPosition7 =
        wmi.vehicleTypeId == kPassengerCar || wmi.vehicleTypeId == kMultipurpose || wmi.vehicleTypeId == kTruck;
    if (followsPosition7 && vin[6].isDigit())
        std::swap(years[0], years[1]); // a digit in position 7 means 1980-2009
    if (years[0] > m_latestYear)
        std::swap(years[0], years[1]);
    if (years[0] > m_latestYear && years[1] > m_latestYear) {
        out.status = VinStatus::NotFound;
        return out;
    }

    const QString descriptor = vin.mid(3, 5) + QLatin1Char('|') + vin.mid(9, 8);
    const bool strictYear = wmi.vehicleTypeId == kPassengerCar || wmi.vehicleTypeId == kMultipurpose;
    int year = years[0];
    QHash<int, Match> matches = matchPatterns(wmi.id, year, descriptor);
    if (matches.isEmpty() && !strictYear && years[1] <= m_latestYear) {
        // Heavy trucks and other vehicles: the year whose schemas know the VIN.
        QHash<int, Match> other = matchPatterns(wmi.id, years[1], descriptor);
        if (!other.isEmpty()) {
            year = years[1];
            matches = std::move(other);
        }
    }

    QHash<int, QString> values;
    for (auto it = matches.cbegin(); it != matches.cend(); ++it) {
        const QString v = lookUp(it.key(), it.value().attribute);
        if (!v.isEmpty() && v.compare(QLatin1String("Not Applicable"), Qt::CaseInsensitive) != 0)
            values.insert(it.key(), v);
    }
    QString make = makeOf(wmi.id, matches.value(ModelElement).attribute);
    if (make.isEmpty())
        make = values.value(MakeElement);
    const QString doors = values.value(Doors);

    out.status = VinStatus::Decoded;
    out.items = {
        {QStringLiteral("Model Year"), QString::number(year)},
        {QStringLiteral("Make"), make},
        {QStringLiteral("Model"), values.value(ModelElement)},
        {QStringLiteral("Body Type"), BodyType(doors, values.value(BodyClass))},
        {QStringLiteral("Trim Level"), values.value(Trim, values.value(Series))},
        {QStringLiteral("Engine Type"), EngineType(values.value(EngineConfig), values.value(Cylinders),
                                                   values.value(DisplacementL), values.value(FuelPrimary))},
        {QStringLiteral("Assy. Plant"),
         JoinNonEmpty({values.value(PlantCity), values.value(PlantState), values.value(PlantCountry)})},
        {QStringLiteral("Country"), wmi.country},
        {QStringLiteral("Production Seq. Number"), vin.mid(smallMaker ? 14 : 11)},
        {QStringLiteral("Check Digit"), vin.mid(8, 1)},
        {QStringLiteral("Manufacturer Name"), wmi.manufacturer},
        {QStringLiteral("Vehicle Type"), wmi.vehicleType},
    };
    // Every further item the database knows, heaviest elements first.
    QList<int> ids = values.keys();
    std::sort(ids.begin(), ids.end(), [this](int a, int b) {
        const int wa = m_elements[a].weight;
        const int wb = m_elements[b].weight;
        return wa != wb ? wa > wb : a < b;
    });
    for (const int id : std::as_const(ids))
        if (id != MakeElement && id != ModelElement) // already named above
            out.items.append({m_elements[id].name, values[id]});
    return out;
}

QString VehCyls(const QString& engineType)
{
    static const std::pair<const char*, const char*> kTests[] = {
        {"V6", "6"}, {"V8", "8"}, {"V12", "12"}, {"L3", "3"}, {"L4", "4"}, {"L5", "5"}, {"L6", "6"},
    };
    QString result;
    for (const auto& [text, count] : kTests)
        if (engineType.contains(QLatin1String(text)))
            result = QString::fromLatin1(count);
    return result;
}

DecodedVIN ToDecodedVIN(const VinValues& v)
{
    DecodedVIN d;
    d.Year = v.value(QStringLiteral("Model Year"));
    d.AssyPlant = v.value(QStringLiteral("Assy. Plant"));
    d.BodyType = v.value(QStringLiteral("Body Type")).toUpper();
    d.Country = v.value(QStringLiteral("Country"));
    d.EngineType = v.value(QStringLiteral("Engine Type"));
    d.Make = v.value(QStringLiteral("Make")).toUpper();
    d.Model = v.value(QStringLiteral("Model")).toUpper();
    d.TrimLevel = v.value(QStringLiteral("Trim Level"));
    d.CheckDigit = v.value(QStringLiteral("Check Digit"));
    d.ProdSeqNum = v.value(QStringLiteral("Production Seq. Number"));
    d.Cylinders = VehCyls(d.EngineType);
    // "4 DOOR SEDAN": a one-digit door count before the word DOOR.
    if (d.BodyType.indexOf(QLatin1String("DOOR")) == 2) {
        d.Doors = d.BodyType.left(1);
        d.BodyType = d.BodyType.mid(6).trimmed();
    }
    return d;
}

bool DetailsEnabled(const QString& vin)
{
    return vin.trimmed().size() == 17;
}

bool DecodeOnLeavingVin(const QString& vin, VinBoxes6& boxes)
{
    if (vin.trimmed().isEmpty())
        return false;
    if (lm::Val(boxes.txtYear) != 0 || !lmbas::OptVINDecoder)
        return false;
    const VinDecode d = vinbas::DecodeVIN(vin, true);
    if (!d.ok())
        return false;
    boxes.txtYear = d.vehicle.Year.left(4);
    boxes.txtMake = d.vehicle.Make.left(15);
    boxes.txtModel = d.vehicle.Model.left(15);
    boxes.txtType = d.vehicle.BodyType.left(15);
    boxes.txtCyls = d.vehicle.Cylinders;
    boxes.txtDoors = d.vehicle.Doors;
    return true;
}

QString VinDatabasePath()
{
    const QString set = lm::GetSetting(lmbas::AppName, QStringLiteral("Options"), QStringLiteral("VIN Database"));
    if (!set.trimmed().isEmpty())
        return set.trimmed();
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Lotmark/vpic/vpic.lite.db");
}

} // namespace inventory

namespace vinbas {

using inventory::VinStatus;

inventory::DecodedVIN DecodedVIN;
int VINDecoderReady = 0;

namespace {

// Released when the program quits (the data layer's registry of open files
// must still be there), or by ReleaseVINDecoder.
inventory::VinDatabase* g_decoder = nullptr;
QList<inventory::VinItem> g_other;

void Notice(const QString& text)
{
    lm::MsgBox(text, lm::vbInformation, QStringLiteral("Notice"));
}

} // namespace

VinStatus StartVINDecoder()
{
    const QString path = inventory::VinDatabasePath();
    if (!QFileInfo(path).isFile()) {
        Notice(inventory::VinStatusText(VinStatus::DatabaseMissing));
        return VinStatus::DatabaseMissing;
    }
    try {
        lm::Hourglass wait;
        delete g_decoder;
        g_decoder = nullptr;
        g_decoder = new inventory::VinDatabase(path);
    } catch (const lm::RuntimeError& e) {
        Notice(QStringLiteral("The VIN database could not be opened:\n%1\n%2\nVIN decoding is not available; what you "
                              "typed is kept.")
                   .arg(QDir::toNativeSeparators(path), e.description()));
        return VinStatus::DatabaseMissing;
    }
    VINDecoderReady = -1;
    static const bool releasedAtQuit = [] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { ReleaseVINDecoder(); });
        return true;
    }();
    Q_UNUSED(releasedAtQuit);
    return VinStatus::Decoded;
}

inventory::VinDecode DecodeVIN(const QString& vin, bool showMessages)
{
    inventory::VinDecode result;
    if (!VINDecoderReady) {
        const QString option = lm::GetSetting(lmbas::AppName, QStringLiteral("Options"), QStringLiteral("VIN Decoder"),
                                              QStringLiteral("1"));
        if (option != QLatin1String("1")) {
            result.status = VinStatus::Deactivated;
            result.message = inventory::VinStatusText(result.status);
            Notice(result.message);
            return result;
        }
        if (StartVINDecoder() != VinStatus::Decoded) {
            result.status = VinStatus::DatabaseMissing;
            result.message = inventory::VinStatusText(result.status);
            return result;
        }
    }
    Clear_Vehicle();
    g_other.clear();
    inventory::VinValues values;
    try {
        // The pointer waits on the database only; notices show with the arrow.
        lm::Hourglass wait;
        values = g_decoder->Decode(vin);
    } catch (const lm::RuntimeError&) {
        values.status = VinStatus::NotFound; // a damaged file knows nothing of the VIN
    }
    result.status = values.status;
    if (values.status == VinStatus::Decoded) {
        DecodedVIN = inventory::ToDecodedVIN(values);
        g_other = values.items;
    } else {
        result.message = inventory::VinStatusText(values.status);
        if (showMessages)
            Notice(result.message);
    }
    result.vehicle = DecodedVIN;
    return result;
}

QList<inventory::VinItem> GetVINOther()
{
    return g_other;
}

QString VehCyls()
{
    return inventory::VehCyls(DecodedVIN.EngineType);
}

void Clear_Vehicle()
{
    DecodedVIN = inventory::DecodedVIN{};
}

void ReleaseVINDecoder()
{
    delete g_decoder;
    g_decoder = nullptr;
    g_other.clear();
    VINDecoderReady = 0;
    Clear_Vehicle();
}

} // namespace vinbas
