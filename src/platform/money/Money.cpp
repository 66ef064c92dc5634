#include "Money.h"

#include <algorithm>
#include <cmath>

namespace dk::money {

namespace {

double scale(int decimals)
{
    return std::pow(10.0, decimals);
}

// Beyond this a double holds whole numbers only: there is nothing to round.
constexpr double kWholeOnly = 9007199254740992.0; // 2^53

} // namespace

qint64 unitsOf(double amount, int decimals)
{
    const double units = amount * scale(decimals);
    if (!std::isfinite(units))
        return 0;
    if (std::fabs(units) >= kWholeOnly)
        return qint64(std::clamp(units, -9.0e18, 9.0e18));
    // 1.005 is stored as 1.00499999999999989...: the nudge of a millionth of
    // a millionth takes it to 1.01, as the decimal amount rounds.
    const double nudge = std::fabs(units) * 1e-12;
    return qint64(std::llround(units + (units < 0 ? -nudge : nudge)));
}

double rounded(double amount, int decimals)
{
    const double units = amount * scale(decimals);
    if (!std::isfinite(units) || std::fabs(units) >= kWholeOnly)
        return amount;
    return double(unitsOf(amount, decimals)) / scale(decimals);
}

qint64 centsOf(double amount)
{
    return unitsOf(amount, 2);
}

double roundedCents(double amount)
{
    return rounded(amount, 2);
}

ShownTotal::ShownTotal(int decimals) : m_decimals(decimals) {}

double ShownTotal::value() const
{
    return double(m_units) / scale(m_decimals);
}

} // namespace dk::money
