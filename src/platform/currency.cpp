/*
 * Holds money as a count of ten-thousandths in one 64-bit integer. Doubles, text, Val results and
 * integer database values enter through fromDouble or a checked integer multiply. Each arithmetic
 * step checks for overflow and raises 6 instead of wrapping. A product of two amounts is formed
 * exactly in 128 bits, then rounded back to four decimals; division leaves money and returns a
 * double.
 */
#include "platform/currency.h"

#include "platform/basic.h"
#include "platform/errorkit.h"

#include <cmath>
#include <limits>

namespace lm {

namespace {

constexpr double kMaxRaw = 9.2233720368547758e18;

std::int64_t checkedRaw(long double scaled)
{
    // The range test comes before the cast, because converting an out-of-range floating value to
    // int64 is undefined.
    if (!std::isfinite(static_cast<double>(scaled)) || scaled >= kMaxRaw || scaled < -kMaxRaw)
        Raise(6);
    return static_cast<std::int64_t>(scaled);
}

// Divides by the scale, halves to even.
std::int64_t descaleHalfEven(__int128 product)
{
    const __int128 scale = Currency::kScale;
    __int128 q = product / scale;
    __int128 r = product % scale;
    const bool negative = product < 0;
    if (negative)
        r = -r;
    const __int128 twice = 2 * r;
    // Rounds on the remainder's magnitude: more than half moves away from zero, exactly half only
    // when q is odd. E.g. raw 3 times raw 5000 is 15000: q 1, r 5000, twice equals the scale and q
    // is odd, so 2 (0.0003 * 0.5 -> 0.0002).
    if (twice > scale || (twice == scale && (q % 2 != 0)))
        q += negative ? -1 : 1;
    if (q > std::numeric_limits<std::int64_t>::max() || q < std::numeric_limits<std::int64_t>::min())
        Raise(6);
    return static_cast<std::int64_t>(q);
}

} // namespace

Currency Currency::fromDouble(double value)
{
    if (!std::isfinite(value))
        Raise(6);
    // An amount within a hundredth of a whole ten-thousandth is that one,
    // whatever its decimal form (see RoundHalfAway).
    const double raw = value * kScale;
    // Below 1e12 a double still resolves hundredths of a ten-thousandth, so a product within 0.01
    // of a whole number is taken as that number, e.g. 2.5 gives 25000 directly.
    if (std::fabs(raw) < 1e12) {
        const double whole = std::nearbyint(raw);
        if (std::fabs(raw - whole) < 0.01)
            return fromRaw(static_cast<std::int64_t>(whole));
    }
    // Products such as 2.00005 * 10000 land a hair off the half; the decimal
    // form of the value decides, as the value was written.
    const double scaled = RoundHalfAway(raw, 6);
    const double r = std::nearbyint(scaled); // halves to even
    return fromRaw(checkedRaw(r));
}

Currency Currency::fromText(const QString& text) { return fromDouble(CDbl(text)); }

Currency Currency::fromVal(const QString& text) { return fromDouble(Val(text)); }

Currency Currency::fromVariant(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Multiplied in long double, so a large integer reaches checkedRaw's range test instead of
        // overflowing int64 first.
        return fromRaw(checkedRaw(static_cast<long double>(value.toLongLong()) * kScale));
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    default: {
        const QString s = value.toString();
        // Blank text is 0 here, where fromText would raise 13.
        if (s.trimmed().isEmpty())
            return {};
        return fromText(s);
    }
    }
}

Currency Currency::cents(double value)
{
    if (!std::isfinite(value))
        Raise(6);
    return fromDouble(RoundHalfAway(value, 2));
}

Currency Currency::roundedToCents() const
{
    const std::int64_t unit = 100; // one cent in ten-thousandths
    std::int64_t q = raw_ / unit;
    std::int64_t r = raw_ % unit;
    // Integer division truncates towards zero and r keeps raw_'s sign, so both halves round
    // outward: 12350 -> 12400 and -12350 -> -12400.
    if (r >= unit / 2)
        ++q;
    else if (r <= -unit / 2)
        --q;
    return fromRaw(q * unit);
}

QString Currency::toText() const
{
    const bool negative = raw_ < 0;
    // Negating in unsigned arithmetic gives a magnitude even for the smallest int64. E.g. -2500:
    // whole part 0, frac 2500 trimmed to "25", giving "-0.25".
    const unsigned long long a = negative ? 0ULL - static_cast<unsigned long long>(raw_)
                                          : static_cast<unsigned long long>(raw_);
    QString s = QString::number(a / kScale);
    unsigned long long frac = a % kScale;
    if (frac) {
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QChar(u'0'));
        while (f.endsWith(u'0'))
            f.chop(1);
        s += u'.' + f;
    }
    return negative ? u'-' + s : s;
}

QString Currency::str() const
{
    QString s = toText();
    // Drops the leading zero: "0.25" -> ".25", then " .25"; "-0.25" -> "-.25".
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return raw_ < 0 ? s : u' ' + s;
}

Currency Currency::operator-() const
{
    if (raw_ == std::numeric_limits<std::int64_t>::min())
        Raise(6);
    return fromRaw(-raw_);
}

Currency& Currency::operator+=(Currency o)
{
    std::int64_t r;
    if (__builtin_add_overflow(raw_, o.raw_, &r))
        Raise(6);
    raw_ = r;
    return *this;
}

Currency& Currency::operator-=(Currency o)
{
    std::int64_t r;
    if (__builtin_sub_overflow(raw_, o.raw_, &r))
        Raise(6);
    raw_ = r;
    return *this;
}

Currency operator*(Currency a, Currency b)
{
    return Currency::fromRaw(descaleHalfEven(static_cast<__int128>(a.raw_) * b.raw_));
}

Currency operator*(Currency a, std::int64_t n)
{
    std::int64_t r;
    if (__builtin_mul_overflow(a.raw_, n, &r))
        Raise(6);
    return Currency::fromRaw(r);
}

double operator/(Currency a, Currency b)
{
    if (b.raw_ == 0)
        Raise(11);
    // The scale cancels in the ratio of raw values, so no descaling is needed.
    return static_cast<double>(a.raw_) / static_cast<double>(b.raw_);
}

double operator/(Currency a, double d)
{
    if (d == 0.0)
        Raise(11);
    return a.toDouble() / d;
}

QString Format(Currency value, const QString& pattern) { return Format(value.toDouble(), pattern); }

} // namespace lm
