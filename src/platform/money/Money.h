#pragma once

#include <QtGlobal>

// Amounts as rows show them, and totals that add them as shown. A figure
// shown to some decimals stands for a decimal amount that binary fractions
// hold only nearly: it is rounded once, halves away from zero, and a total
// adds the rounded rows in whole units of their last decimal (cents for
// money), so a total is the sum of the rows shown or printed above it.
namespace dk::money {

// An amount in whole units of its `decimals`-th decimal place, halves away
// from zero: 12.345 at 2 decimals is 1235 (cents), 2.5 at 0 is 3. No
// number (NaN, an infinity) is 0.
qint64 unitsOf(double amount, int decimals);
// An amount rounded to `decimals` places as a row shows it (612.625 at 2 is
// 612.63); an amount too large to hold a fraction, or no number, stays.
double rounded(double amount, int decimals);

// An amount of money in whole cents (unitsOf at 2 decimals).
qint64 centsOf(double amount);
// An amount as a row of money shows it: rounded to whole cents.
double roundedCents(double amount);

// Adds amounts as rows show them, each rounded to `decimals` places, in
// whole units of the last place, so the total carries no drift of binary
// fractions. By default the places are cents.
class ShownTotal {
public:
    explicit ShownTotal(int decimals = 2);
    void add(double amount) { m_units += unitsOf(amount, m_decimals); }
    double value() const;

private:
    int m_decimals;
    qint64 m_units = 0;
};

} // namespace dk::money
