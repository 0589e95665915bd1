#include "deals/calc/annuity.h"

#include <cmath>

namespace deals {
namespace {

bool usable(double x) { return std::isfinite(x); }

std::optional<double> checked(double x)
{
    if (!usable(x))
        return std::nullopt;
    return x;
}

// (1 + r)^n and ((1 + r)^n − 1) / r, computed so that rates near zero keep their
// precision (the plain formula loses every digit as r approaches 0).
struct Growth {
    double pow;   // (1 + r)^n
    double annuity; // ((1 + r)^n − 1) / r, n when r = 0
};

Growth growth(double r, double n)
{
    const double l = n * std::log1p(r);
    const double em1 = std::expm1(l);
    Growth g{std::exp(l), 0.0};
    if (std::fabs(r) < 1e-9)
        g.annuity = n * (1.0 + (n - 1.0) * r / 2.0);
    else
        g.annuity = em1 / r;
    return g;
}

// The left side of the annuity equation and its derivative in r.
double equation(double r, double n, double p, double v, double f, int t)
{
    const Growth g = growth(r, n);
    return v * g.pow + p * (1.0 + r * t) * g.annuity + f;
}

double derivative(double r, double n, double p, double v, double f, int t)
{
    // Central difference is enough for Newton steps; the bracketed phase below
    // guarantees the answer whatever the quality of the slope.
    const double h = std::max(1e-7, std::fabs(r) * 1e-6);
    return (equation(r + h, n, p, v, f, t) - equation(r - h, n, p, v, f, t)) / (2.0 * h);
}

} // namespace

std::optional<double> PMT(double rate, double nper, double pv, double fv, int timing)
{
    if (nper == 0 || rate <= -1.0)
        return std::nullopt;
    const Growth g = growth(rate, nper);
    const double denom = (1.0 + rate * timing) * g.annuity;
    if (denom == 0)
        return std::nullopt;
    return checked(-(pv * g.pow + fv) / denom);
}

std::optional<double> PV(double rate, double nper, double pmt, double fv, int timing)
{
    if (rate <= -1.0)
        return std::nullopt;
    const Growth g = growth(rate, nper);
    if (g.pow == 0)
        return std::nullopt;
    return checked(-(fv + pmt * (1.0 + rate * timing) * g.annuity) / g.pow);
}

std::optional<double> FV(double rate, double nper, double pmt, double pv, int timing)
{
    if (rate <= -1.0)
        return std::nullopt;
    const Growth g = growth(rate, nper);
    return checked(-(pv * g.pow + pmt * (1.0 + rate * timing) * g.annuity));
}

std::optional<double> NPER(double rate, double pmt, double pv, double fv, int timing)
{
    if (rate <= -1.0)
        return std::nullopt;
    if (rate == 0) {
        if (pmt == 0)
            return std::nullopt;
        return checked(-(pv + fv) / pmt);
    }
    // v·g + c·(g − 1) + f = 0 with g = (1 + r)^n and c = p·(1 + r·t)/r.
    const double c = pmt * (1.0 + rate * timing) / rate;
    const double num = c - fv;
    const double den = pv + c;
    if (den == 0 || num / den <= 0)
        return std::nullopt;
    return checked(std::log(num / den) / std::log1p(rate));
}

std::optional<double> RATE(double nper, double pmt, double pv, double fv, int timing, double guess)
{
    if (nper <= 0)
        return std::nullopt;
    const auto F = [&](double r) { return equation(r, nper, pmt, pv, fv, timing); };
    const double scale = std::fabs(pv) + std::fabs(fv) + std::fabs(pmt) * nper;
    if (scale == 0)
        return std::nullopt;
    const double tol = 1e-12 * scale;
    // Below −99 % a period (1 + r)^n underflows for long terms and the equation
    // reads as solved when it is not; no loan has such a rate anyway.
    const double lowest = -0.99;

    // Newton from the caller's guess: fast and, near a root, very precise. A root
    // counts only once the steps have shrunk as well: far out towards −100 % the
    // equation can be tiny without any root near.
    double r = guess;
    for (int i = 0; i < 100 && r >= lowest && r <= 100.0 && usable(r); ++i) {
        const double y = F(r);
        if (!usable(y))
            break;
        const double d = derivative(r, nper, pmt, pv, fv, timing);
        if (d == 0 || !usable(d))
            break;
        const double step = y / d;
        const double next = r - step;
        if (std::fabs(step) <= 1e-12 * std::max(1.0, std::fabs(r))) {
            if (next >= lowest && std::fabs(F(next)) <= tol * 1e3)
                return next;
            break;
        }
        r = next;
    }

    // Newton wandered off: look for a sign change outwards from the guess, then
    // bisect. The rate stays above −100 % and below 10 000 % a period.
    const double hi_limit = 100.0;
    double step = 0.01;
    double a = std::max(guess, lowest), b = a;
    double fa = F(a), fb = fa;
    if (!usable(fa))
        return std::nullopt;
    bool bracketed = false;
    double lo = a, hi = a, flo = fa, fhi = fa;
    for (int i = 0; i < 200 && !bracketed; ++i) {
        const double up = std::min(b + step, hi_limit);
        const double fup = F(up);
        if (usable(fup) && usable(fb) && (fup == 0 || (fb < 0) != (fup < 0))) {
            lo = b; flo = fb; hi = up; fhi = fup; bracketed = true; break;
        }
        b = up; fb = fup;
        const double down = std::max(a - step, lowest);
        const double fdown = F(down);
        if (usable(fdown) && usable(fa) && (fdown == 0 || (fa < 0) != (fdown < 0))) {
            lo = down; flo = fdown; hi = a; fhi = fa; bracketed = true; break;
        }
        a = down; fa = fdown;
        step *= 1.5;
        if (a <= lowest && b >= hi_limit)
            break;
    }
    if (!bracketed)
        return std::nullopt;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        const double fm = F(mid);
        if (!usable(fm))
            return std::nullopt;
        if (std::fabs(fm) <= tol || hi - lo <= 1e-16 * std::max(1.0, std::fabs(mid)))
            return mid;
        if ((fm < 0) == (flo < 0)) {
            lo = mid; flo = fm;
        } else {
            hi = mid; fhi = fm;
        }
    }
    (void)fhi;
    return 0.5 * (lo + hi);
}

} // namespace deals
