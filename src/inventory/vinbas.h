#pragma once
// VIN decoding: the decoder over the public vPIC VIN database (SQLite, read
// only), and the module routines both vehicle editors call (DecodeVIN, the
// decoded record, the further items for "Other Vehicle Data").
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "platform/db/database.h"

namespace inventory {

// The decoded vehicle record the editors copy into their boxes.
struct DecodedVIN {
    QString Year;
    QString Make;
    QString Model;
    QString BodyType;
    QString TrimLevel;
    QString EngineType;
    QString AssyPlant;
    QString Country;
    QString ProdSeqNum;
    QString CheckDigit;
    QString Doors;
    QString Cylinders;
};

// The decoder's answers; the first five numbers are the ones its callers
// have always tested.
enum class VinStatus {
    Decoded = 0,
    IllegalCharacters = 1,
    TooShort = 2,
    TooLong = 3,
    Incorrect = 4, // the check digit fails
    NotFound = 5,
    DatabaseMissing = 6,
    Deactivated = 7,
};

// The message a status shows; empty for Decoded.
QString VinStatusText(VinStatus status);

struct VinItem {
    QString name;
    QString value;
};

// One decode as the database answers it: the named values ("Model Year",
// "Make", "Model", "Body Type", "Trim Level", "Engine Type", "Assy. Plant",
// "Country", "Production Seq. Number", "Check Digit") first, then every
// further item the database knows of the VIN, in the decoder's own words.
struct VinValues {
    VinStatus status = VinStatus::NotFound;
    QList<VinItem> items;
    QString value(const QString& name) const;
};

// Whether a pattern key of the database matches a VIN's descriptor
// (positions 4-8, "|", positions 10-17): a prefix pattern where "*" is any
// one character and "[..]" a class of characters and ranges.
bool VinKeyMatches(const QString& key, const QString& descriptor);

// The model years position 10 may stand for, the later cycle first; empty for
// a character that encodes no year.
QList<int> VinYearCandidates(QChar code);

// The vPIC database, opened read only; its statements are prepared on first
// use and kept by the connection. Errors of the file are lm::DbError.
class VinDatabase {
public:
    explicit VinDatabase(const QString& path);
    VinValues Decode(const QString& vin);
    // The year after which a position-10 code counts from the earlier cycle.
    void setLatestYear(int year) { m_latestYear = year; }

private:
    struct ElementInfo {
        QString name;
        QString lookupTable;
        int weight = 0;
    };
    struct Match {
        int elementId = 0;
        QString attribute;
        int specificity = -1;
    };
    struct WmiRow {
        qint64 id = 0;
        int vehicleTypeId = 0;
        QString manufacturer;
        QString country;
        QString vehicleType;
    };

    bool findWmi(const QString& code, WmiRow& row);
    QHash<int, Match> matchPatterns(qint64 wmiId, int year, const QString& descriptor);
    QString lookUp(int elementId, const QString& attribute);
    QString makeOf(qint64 wmiId, const QString& modelId);

    lm::DatabasePtr m_db;
    QHash<int, ElementInfo> m_elements;
    QSet<QString> m_tables; // lower case
    int m_latestYear = 0;
};

// The cylinder count an engine type names ("V6 3.5L" gives "6"); the last of
// V6, V8, V12, L3, L4, L5, L6 found wins, none gives empty text.
QString VehCyls(const QString& engineType);

// The record the editors read from the named values: make, model and body in
// capitals, a leading "<n> DOOR" split off the body into Doors, the
// cylinders from the engine type.
DecodedVIN ToDecodedVIN(const VinValues& values);

// Where the VIN database is: the "VIN Database" option when set, else
// vpic/vpic.lite.db under the user's Lotmark data folder (where
// scripts/install-deps.sh puts it).
QString VinDatabasePath();

// What an editor gets back from one decode.
struct VinDecode {
    VinStatus status = VinStatus::NotFound;
    QString message; // what was shown (or would be shown) to the user
    DecodedVIN vehicle;
    bool ok() const { return status == VinStatus::Decoded; }
};

// The six boxes a vehicle editor fills from a decoded VIN.
struct VinBoxes6 {
    QString txtYear;
    QString txtMake;
    QString txtModel;
    QString txtType;
    QString txtCyls;
    QString txtDoors;
};

// Leaving an editor's VIN box: when the trimmed VIN is not blank, the year's
// value is 0 and the VIN decoder option is on, decodes with messages and, only
// when the decode succeeded, copies year (4 characters), make, model, body
// (15 each), cylinders and doors into `boxes`. A VIN that does not decode
// leaves what the user typed. Returns whether the boxes were filled.
bool DecodeOnLeavingVin(const QString& vin, VinBoxes6& boxes);

// The Details button is usable for a VIN of 17 characters, blanks aside.
bool DetailsEnabled(const QString& vin);

} // namespace inventory

// The module the editors call. One decoder serves the whole run once it has
// started; the decoded record and the further items are those of the last
// decode.
namespace vinbas {

extern inventory::DecodedVIN DecodedVIN;
extern int VINDecoderReady; // -1 once started in this run

// Opens the database; reports a missing or unreadable file in a notice.
// Returns the status: Decoded when ready, else DatabaseMissing.
inventory::VinStatus StartVINDecoder();
// Decodes into DecodedVIN (emptied first) and answers what happened. The
// status messages show only when asked for; "deactivated" and "database
// missing" always show.
inventory::VinDecode DecodeVIN(const QString& vin, bool showMessages);
// The names and values of the further items of the last decode.
QList<inventory::VinItem> GetVINOther();
QString VehCyls();
void Clear_Vehicle();
// Closes the database (at shut-down, and between tests).
void ReleaseVINDecoder();

} // namespace vinbas
