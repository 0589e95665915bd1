#pragma once
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>

namespace lm {

// Money: a fixed-point amount in ten-thousandths (four decimals), so sums and
// differences are exact. Conversions from floating point round to the fourth
// decimal, halves to even; products round the same way. Results outside the
// range raise 6 "Overflow".
class Currency {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Currency() = default;
    // Whole units (dollars). Explicit, so a floating amount never becomes
    // money by losing its cents: it goes through fromDouble or CCur.
    constexpr explicit Currency(int units) : raw_(static_cast<std::int64_t>(units) * kScale) {}

    static constexpr Currency fromRaw(std::int64_t tenThousandths)
    {
        Currency c;
        c.raw_ = tenThousandths;
        return c;
    }
    // Rounded to four decimals, halves to even; raises 6 when out of range.
    static Currency fromDouble(double value);
    // The text as a money conversion reads it: "$", thousands commas,
    // "(...)" or a sign for negatives, surrounding blanks; raises 13
    // "Type mismatch" when the text is no number.
    static Currency fromText(const QString& text);
    // The leading number of the text (Val), converted; 0 when there is none.
    static Currency fromVal(const QString& text);
    // A database value: null or empty is 0, numbers convert, text as fromText.
    static Currency fromVariant(const QVariant& value);
    // The amount rounded to whole cents, halves away from zero, as the
    // "######0.00" pattern and a read back give it.
    static Currency cents(double value);

    constexpr std::int64_t raw() const { return raw_; }
    double toDouble() const { return static_cast<double>(raw_) / kScale; }
    // Shortest text, no leading blank, no trailing zeros: "1234.5", "900",
    // "-0.25", "0".
    QString toText() const;
    // The number-to-text form with its leading blank: " 1234.5", " .25".
    QString str() const;

    // Whole cents, halves away from zero.
    Currency roundedToCents() const;

    Currency operator-() const;
    Currency& operator+=(Currency o);
    Currency& operator-=(Currency o);
    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    // Exact product rounded to four decimals, halves to even.
    friend Currency operator*(Currency a, Currency b);
    friend Currency operator*(Currency a, std::int64_t n);
    friend Currency operator*(std::int64_t n, Currency a) { return a * n; }
    friend Currency operator*(Currency a, int n) { return a * static_cast<std::int64_t>(n); }
    friend Currency operator*(int n, Currency a) { return a * static_cast<std::int64_t>(n); }
    // Money times a floating factor: computed in floating point, then rounded
    // to four decimals.
    friend Currency operator*(Currency a, double f) { return fromDouble(a.toDouble() * f); }
    friend Currency operator*(double f, Currency a) { return fromDouble(a.toDouble() * f); }
    // Division gives a floating result; convert with fromDouble where money
    // is needed. Division by zero raises 11.
    friend double operator/(Currency a, Currency b);
    friend double operator/(Currency a, double d);

    friend constexpr bool operator==(Currency a, Currency b) { return a.raw_ == b.raw_; }
    friend constexpr std::strong_ordering operator<=>(Currency a, Currency b) { return a.raw_ <=> b.raw_; }

    bool isZero() const { return raw_ == 0; }

private:
    std::int64_t raw_ = 0;
};

// CCur: the conversions by their old names.
inline Currency CCur(double value) { return Currency::fromDouble(value); }
inline Currency CCur(const QString& text) { return Currency::fromText(text); }

// Money formatted with a number pattern ("######0.00"), exact on the decimals.
QString Format(Currency value, const QString& pattern);

} // namespace lm
