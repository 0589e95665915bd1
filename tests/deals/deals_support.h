/*
 * Holds broker rate rows in memory, keyed by broker and term, for the insurance code to read
 * through its rate-source interface.
 */
#pragma once
#include "deals/calc/insurance.h"
#include "printers.h"

#include <QMap>
#include <QPair>

// A broker's rate table held in memory; the first row is the lowest term.
class TableRates : public deals::LAHRateSource {
public:
    deals::LAHInsRow& row(const QString& broker, int term)
    {
        // Creates a default row for a new pair, so a test can fill rates field by field through
        // the returned reference.
        auto& r = rows_[{broker, term}];
        r.TermMos = term;
        return r;
    }
    std::optional<deals::LAHInsRow> findTerm(const QString& broker, int termMos) const override
    {
        const auto it = rows_.constFind({broker, termMos});
        if (it == rows_.cend())
            return std::nullopt;
        return *it;
    }
    std::optional<deals::LAHInsRow> firstRow(const QString& broker) const override
    {
        // Keys sort by broker, then term, so the first match is that broker's lowest term.
        for (auto it = rows_.cbegin(); it != rows_.cend(); ++it)
            if (it.key().first == broker)
                return *it;
        return std::nullopt;
    }

private:
    QMap<QPair<QString, int>, deals::LAHInsRow> rows_;
};
