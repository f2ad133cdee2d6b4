// The tools' own elementary functions against the C library's: each within
// the error its header states, over the ranges the tools use and beyond,
// and exact where the result is (powers of two, zeros, the signs of atan2).
#include "exactmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

namespace {

// Distance from the C library's result, in units in its last place.
double UlpError(double mine, double reference) {
  // Equality comes first so that matching infinities count as no error instead of reaching inf -
  // inf. It also lets 0.0 and -0.0 pass as equal, which is why the atan2 checks compare the sign
  // bit separately.
  if (mine == reference) return 0.0;
  double a = std::fabs(reference);
  // The unit is the gap just above |reference|, 2^-52 for a reference of 1.0. A zero reference
  // takes the smallest subnormal, which keeps the divisor from being zero.
  double ulp = a > 0.0 ? std::nextafter(a, std::numeric_limits<double>::infinity()) - a
                       : std::numeric_limits<double>::denorm_min();
  return std::fabs(mine - reference) / ulp;
}

// Points spread over [lo, hi]: evenly, then at random (a fixed xorshift).
std::vector<double> Points(double lo, double hi) {
  std::vector<double> points;
  const int even = 20001;
  // Both ends are included, and so is the middle: over -10 .. 10 the step is 0.001 and i = 10000
  // gives exactly 0.
  for (int i = 0; i < even; i++) points.push_back(lo + (hi - lo) * i / (even - 1));
  // The seed must not be zero, since xorshift would then yield only zeros. It restarts on each
  // call, so a failure recurs at the same points.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 100000; i++) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // Dropping 11 bits leaves 53, which a double holds exactly; dividing by 2^53 gives a fraction
    // from 0 up to but not including 1.
    points.push_back(lo + (hi - lo) * static_cast<double>(state >> 11) / 9007199254740992.0);
  }
  return points;
}

struct Case {
  const char *name;
  std::function<double(double)> mine, reference;
  double lo, hi;
  double ulps;  // the most it may be off
};

TEST(ExactMath, WithinItsStatedErrorOfTheCLibrary) {
  // Functions of two arguments have one held fixed to fit the one-argument form. Where a function
  // has two rows, the wide range exercises its argument reduction and the narrow one packs the
  // points closely around small results.
  const Case cases[] = {
      {"Sin", exact::Sin, [](double x) { return std::sin(x); }, -10.0, 10.0, 2},
      {"Sin", exact::Sin, [](double x) { return std::sin(x); }, -1e5, 1e5, 2},
      {"Cos", exact::Cos, [](double x) { return std::cos(x); }, -10.0, 10.0, 2},
      {"Cos", exact::Cos, [](double x) { return std::cos(x); }, -1e5, 1e5, 2},
      {"Tan", exact::Tan, [](double x) { return std::tan(x); }, -1.5, 1.5, 3},
      {"Exp", exact::Exp, [](double x) { return std::exp(x); }, -745.0, 709.0, 1},
      {"Exp", exact::Exp, [](double x) { return std::exp(x); }, -2.0, 2.0, 1},
      {"Exp2", exact::Exp2, [](double x) { return std::exp2(x); }, -1074.0, 1023.0, 1},
      {"Exp2", exact::Exp2, [](double x) { return std::exp2(x); }, -8.0, 8.0, 1},
      {"Log", exact::Log, [](double x) { return std::log(x); }, 1e-300, 1e300, 1},
      {"Log", exact::Log, [](double x) { return std::log(x); }, 0.25, 4.0, 1},
      {"Log2", exact::Log2, [](double x) { return std::log2(x); }, 1e-3, 1e3, 2},
      {"Log2", exact::Log2, [](double x) { return std::log2(x); }, 0.5, 2.0, 2},
      {"Tanh", exact::Tanh, [](double x) { return std::tanh(x); }, -25.0, 25.0, 3},
      {"Tanh", exact::Tanh, [](double x) { return std::tanh(x); }, -1.0, 1.0, 3},
      {"Pow(x, 1.8)", [](double x) { return exact::Pow(x, 1.8); }, [](double x) { return std::pow(x, 1.8); },
       0.0, 1.0, 1},
      {"Pow(x, 1.25)", [](double x) { return exact::Pow(x, 1.25); }, [](double x) { return std::pow(x, 1.25); },
       1.0, 64.0, 1},
      {"Pow(2, y)", [](double y) { return exact::Pow(2.0, y); }, [](double y) { return std::pow(2.0, y); },
       -28.0, 28.0, 1},
      {"Atan2(y, 1)", [](double y) { return exact::Atan2(y, 1.0); }, [](double y) { return std::atan2(y, 1.0); },
       -50.0, 50.0, 3},
      {"Atan2(1, x)", [](double x) { return exact::Atan2(1.0, x); }, [](double x) { return std::atan2(1.0, x); },
       -50.0, 50.0, 3},
      {"Atan2(-0.3, x)", [](double x) { return exact::Atan2(-0.3, x); },
       [](double x) { return std::atan2(-0.3, x); }, -3.0, 3.0, 3},
  };
  for (const Case &c : cases) {
    double worst = 0.0, at = 0.0;
    // Only the largest error of a row is reported, with the place it occurred, rather than a
    // failure for each of the 120001 points.
    for (double x : Points(c.lo, c.hi)) {
      double error = UlpError(c.mine(x), c.reference(x));
      if (error > worst) {
        worst = error;
        at = x;
      }
    }
    EXPECT_LE(worst, c.ulps) << c.name << " over " << c.lo << " .. " << c.hi << ", worst at " << at;
  }
}

TEST(ExactMath, ExactWhereTheResultIs) {
  // From the smallest subnormal to the largest power of two. Exp2 has no remainder left after
  // rounding k, and Log2 finds a mantissa of exactly 1, so both must match without tolerance.
  for (int k = -1074; k <= 1023; k++) {
    ASSERT_EQ(exact::Exp2(k), std::ldexp(1.0, k)) << k;
    ASSERT_EQ(exact::Log2(std::ldexp(1.0, k)), k) << k;
  }
  EXPECT_EQ(exact::Exp(0.0), 1.0);
  EXPECT_EQ(exact::Log(1.0), 0.0);
  EXPECT_EQ(exact::Sin(0.0), 0.0);
  EXPECT_EQ(exact::Cos(0.0), 1.0);
  EXPECT_EQ(exact::Tanh(0.0), 0.0);
  EXPECT_EQ(exact::Pow(7.5, 0.0), 1.0);
  EXPECT_EQ(exact::Pow(0.0, 1.6), 0.0);
  EXPECT_EQ(exact::Hypot(3.0, 4.0), 5.0);
}

TEST(ExactMath, EdgesAsTheCLibrary) {
  const double inf = std::numeric_limits<double>::infinity();
  // 710 lies just above the overflow limit near 709.78, and -746 just below the underflow limit
  // near -745.13, so both take the early returns.
  EXPECT_EQ(exact::Exp(710.0), inf);
  EXPECT_EQ(exact::Exp(-746.0), 0.0);
  EXPECT_EQ(exact::Exp2(1024.0), inf);
  EXPECT_EQ(exact::Log(0.0), -inf);
  // NaN compares unequal even to itself, so EXPECT_EQ could not test for it.
  EXPECT_TRUE(std::isnan(exact::Log(-1.0)));
  EXPECT_TRUE(std::isnan(exact::Pow(-2.0, 1.6)));
  EXPECT_EQ(exact::Tanh(30.0), 1.0);
  EXPECT_EQ(exact::Tanh(-30.0), -1.0);
  // The smallest subnormal takes the branch of Logarithm that scales by 2^54 first and takes 54
  // off the exponent.
  EXPECT_EQ(exact::Log(std::numeric_limits<double>::denorm_min()), std::log(std::numeric_limits<double>::denorm_min()));
  // atan2 on the axes: the quadrant and the sign of zero, as the C library.
  const double axes[][2] = {{0.0, 1.0}, {-0.0, 1.0}, {0.0, -1.0}, {-0.0, -1.0}, {1.0, 0.0},
                            {-1.0, 0.0}, {0.0, 0.0}, {-0.0, 0.0}, {0.0, -0.0}, {-0.0, -0.0}};
  for (const auto &p : axes) {
    double mine = exact::Atan2(p[0], p[1]), reference = std::atan2(p[0], p[1]);
    EXPECT_LE(UlpError(mine, reference), 1.0) << p[0] << ", " << p[1];
    EXPECT_EQ(std::signbit(mine), std::signbit(reference)) << p[0] << ", " << p[1];
  }
}

}  // namespace
