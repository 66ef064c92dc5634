// Amounts rounded as rows show them, and totals that add the rounded rows.
#include "platform/money/Money.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace dk::money;

namespace {

TEST(Money, AnAmountIsRoundedOnceHalvesAwayFromZeroToItsPlaces)
{
    // 1.005 and 2.675 are held a hair below their halves and still round up,
    // as the decimal amounts do.
    const struct { double amount; int places; qint64 units; } cases[] = {
        {612.625, 2, 61263}, {1.005, 2, 101},    {2.675, 2, 268},   {-1.005, 2, -101}, {0.004999, 2, 0}, {0.125, 2, 13},
        {2.5, 0, 3},         {-2.5, 0, -3},      {0.49, 0, 0},      {12.345, 1, 123},  {0.05, 1, 1},     {1234.5678, 3, 1234568},
        {0, 2, 0},           {NAN, 2, 0},        {INFINITY, 2, 0},  {1e300, 2, qint64(9.0e18)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " to " << c.places);
        EXPECT_EQ(unitsOf(c.amount, c.places), c.units);
        if (std::isfinite(c.amount) && std::fabs(c.amount) < 1e12) {
            EXPECT_DOUBLE_EQ(rounded(c.amount, c.places), double(c.units) / std::pow(10.0, c.places));
        }
    }
    // What is too large to hold a fraction, or no number, stays as it is.
    EXPECT_EQ(rounded(1e300, 2), 1e300);
    EXPECT_TRUE(std::isnan(rounded(NAN, 2)));
}

TEST(Money, ATotalAddsTheRowsAsShown)
{
    // Three rows shown as 0.13 are 0.39, not the 0.38 of 0.375.
    ShownTotal cents;
    for (int i = 0; i < 3; ++i)
        cents.add(0.125);
    EXPECT_EQ(cents.value(), 0.39);
    // Whole numbers: three rows shown as 1 are 3, not the 2 of 1.5.
    ShownTotal whole(0);
    for (int i = 0; i < 3; ++i)
        whole.add(0.5);
    EXPECT_EQ(whole.value(), 3.0);
}

} // namespace
