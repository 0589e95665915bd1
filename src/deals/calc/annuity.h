#pragma once
#include <optional>

// The annuity equation ties a periodic rate r, a number of periods n, a payment p,
// a present value v, a future value f and the payment timing t (0 = end of period,
// 1 = start of period):
//     v·(1 + r)^n + p·(1 + r·t)·((1 + r)^n − 1) / r + f = 0      (r ≠ 0)
//     v + p·n + f = 0                                             (r = 0)
// Each function solves it for one unknown. Money lent is a negative present value,
// so payments come out positive. An empty result means there is no answer (a zero
// term, a rate at or below −100 %, no rate found); callers keep their old value.
namespace deals {

std::optional<double> PMT(double rate, double nper, double pv, double fv = 0, int timing = 0);
std::optional<double> PV(double rate, double nper, double pmt, double fv = 0, int timing = 0);
std::optional<double> FV(double rate, double nper, double pmt, double pv = 0, int timing = 0);
std::optional<double> NPER(double rate, double pmt, double pv, double fv = 0, int timing = 0);
std::optional<double> RATE(double nper, double pmt, double pv, double fv = 0, int timing = 0,
                           double guess = 0.1);

} // namespace deals
