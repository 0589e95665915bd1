#pragma once
// The prospects screen's rules without widgets: the search of the prospect
// list, the prospect's row, and the match of a prospect against the active
// company's incoming and in-stock vehicles. Typed texts reach SQL only as
// bound parameters.
#include "platform/db/database.h"
#include "records/billingrules.h"

#include <QString>

namespace records {

struct ProspectSearch {
    QString name, year, make, model, range, payments;
};
// Every prospect (of any company) that the filled boxes select, in stored order.
SqlQuery ProspectQuery(const ProspectSearch& s);

// One prospect as the editor's boxes show it.
struct Prospect {
    qint64 id = 0;
    QString repId, date, last, first, middle, homePhone, workPhone, cashDown, payments;
    QString year, make, model, priceLow, priceHigh, vehicleNotes;
    QString tradeYear, tradeMake, tradeModel, appraisal, tradeNotes;
    bool operator==(const Prospect&) const = default;
};

// Where a save of the editor's boxes ended.
enum class ProspectSaved {
    Saved,
    ChangedElsewhere, // a field typed here was changed on another workstation since: nothing written
    Deleted,          // the prospect is gone: nothing written
};

class ProspectStore {
public:
    explicit ProspectStore(lm::DatabasePtr db) : db_(std::move(db)) {}
    // A new prospect dated `today`; its record number.
    qint64 add(const QDate& today);
    Prospect load(qint64 id) const;
    // Writes the fields where `typed` differs from `shown`, what the boxes
    // showed when they were filled from `read` (the row as loaded), in one
    // transaction that reads the row again first. When another workstation
    // changed one of those fields since `read`, to other than what is typed
    // here, none is written. Blank numbers are kept as 0. `stored` receives
    // the row as it is stored afterwards (empty when deleted).
    ProspectSaved save(const Prospect& read, const Prospect& shown, const Prospect& typed, Prospect& stored);
    void remove(qint64 id);

private:
    lm::DatabasePtr db_;
};

// The company's incoming and in-stock vehicles that fit the prospect: year,
// make and model as given, retail within the price range when a low price is
// given, payment at most what the prospect can pay.
SqlQuery MatchQuery(int company, const Prospect& p);

} // namespace records
