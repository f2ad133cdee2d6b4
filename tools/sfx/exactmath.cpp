// Elementary functions from IEEE arithmetic only: each reduces its argument
// to a small interval with exactly representable constants, sums a Taylor
// series there by Horner's rule, and scales back.
#include "exactmath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace exact {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ln 2 in two parts: the high one has 32 significant bits, so that k times
// it is exact for every exponent k.
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kLn2 = 0.69314718055994530942;
constexpr double kInvLn2 = 1.44269504088896340736;

// pi / 2 in four parts, the first three of 33 significant bits: n times
// each of them is exact for every n below 2^20.
constexpr double kPio2[4] = {1.57079632673412561417e+00, 6.07710050630396597660e-11,
                             2.02226624871116645580e-21, 8.47842766036889956997e-32};
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
// pi, pi / 2 and pi / 4 as a double and the rest.
constexpr double kPiHi = 3.14159265358979311600e+00, kPiLo = 1.22464679914735317723e-16;
constexpr double kPio2Hi = 1.57079632679489655800e+00, kPio2Lo = 6.12323399573676603587e-17;
constexpr double kPio4Hi = 7.85398163397448278999e-01, kPio4Lo = 3.06161699786838301793e-17;
constexpr double kTanPi8 = 0.41421356237309504880;

constexpr double Factorial(int n) { return n <= 1 ? 1.0 : n * Factorial(n - 1); }

// Horner's rule: c[0] + z * (c[1] + z * (c[2] + ...)).
template <int N>
double Horner(const double (&c)[N], double z) {
  double sum = c[N - 1];
  for (int i = N - 2; i >= 0; i--) sum = c[i] + z * sum;
  return sum;
}

uint64_t Bits(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

double FromBits(uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// 2^k for -1022 <= k <= 1023.
double PowerOfTwo(int k) { return FromBits(static_cast<uint64_t>(k + 1023) << 52); }

// x * 2^k, in two steps where 2^k itself is no normal double.
double Scale(double x, int k) {
  if (k > 1023) return x * PowerOfTwo(1023) * PowerOfTwo(k - 1023);
  if (k < -1022) return x * PowerOfTwo(-1022) * PowerOfTwo(k + 1022);
  return x * PowerOfTwo(k);
}

// e^r - 1 for |r| <= ln 2 / 2: 1/2! ... 1/14! (the next term is below 1e-19).
double Expm1Small(double r) {
  static constexpr double c[13] = {
      1 / Factorial(2),  1 / Factorial(3),  1 / Factorial(4),  1 / Factorial(5),  1 / Factorial(6),
      1 / Factorial(7),  1 / Factorial(8),  1 / Factorial(9),  1 / Factorial(10), 1 / Factorial(11),
      1 / Factorial(12), 1 / Factorial(13), 1 / Factorial(14)};
  return r + r * r * Horner(c, r);
}

// sin r and cos r for |r| <= pi / 4 (the next terms are below 1e-19).
double SinSmall(double r) {
  static constexpr double c[8] = {-1 / Factorial(3),  1 / Factorial(5),  -1 / Factorial(7),  1 / Factorial(9),
                                  -1 / Factorial(11), 1 / Factorial(13), -1 / Factorial(15), 1 / Factorial(17)};
  double z = r * r;
  return r + r * z * Horner(c, z);
}

double CosSmall(double r) {
  static constexpr double c[9] = {-1 / Factorial(2),  1 / Factorial(4),  -1 / Factorial(6),
                                  1 / Factorial(8),   -1 / Factorial(10), 1 / Factorial(12),
                                  -1 / Factorial(14), 1 / Factorial(16), -1 / Factorial(18)};
  double z = r * r;
  return 1.0 + z * Horner(c, z);
}

// x = n pi/2 + r with |r| <= pi / 4 (a little more where x is not exact);
// returns r and n mod 4.
double ReduceQuarterTurns(double x, int *quadrant) {
  if (std::fabs(x) <= kPio4Hi) {
    *quadrant = 0;
    return x;
  }
  double n = std::floor(x * kTwoOverPi + 0.5);
  double r = x;
  for (double part : kPio2) r -= n * part;
  *quadrant = static_cast<int>(n - 4.0 * std::floor(n * 0.25));
  return r;
}

// atan u for |u| <= tan(pi / 8): the series to u^47 (the next term is
// below 1e-19).
double AtanSmall(double u) {
  static constexpr double c[23] = {-1.0 / 3,  1.0 / 5,  -1.0 / 7,  1.0 / 9,  -1.0 / 11, 1.0 / 13,
                                   -1.0 / 15, 1.0 / 17, -1.0 / 19, 1.0 / 21, -1.0 / 23, 1.0 / 25,
                                   -1.0 / 27, 1.0 / 29, -1.0 / 31, 1.0 / 33, -1.0 / 35, 1.0 / 37,
                                   -1.0 / 39, 1.0 / 41, -1.0 / 43, 1.0 / 45, -1.0 / 47};
  double z = u * u;
  return u + u * z * Horner(c, z);
}

// atan t for t >= 0: t > 1 through pi/2 - atan(1/t), t > tan(pi/8) through
// pi/4 + atan((t - 1) / (t + 1)).
double AtanPositive(double t) {
  bool invert = t > 1.0;
  if (invert) t = 1.0 / t;
  double a = t > kTanPi8 ? kPio4Hi + (AtanSmall((t - 1.0) / (t + 1.0)) + kPio4Lo) : AtanSmall(t);
  return invert ? kPio2Hi - (a - kPio2Lo) : a;
}

// ln x = e ln 2 + f - c for a finite x > 0, with f exact and c small: x is
// m 2^e with sqrt(1/2) <= m <= sqrt(2), f = m - 1, and with s = f / (2 + f),
// ln m = 2s + 2s^3/3 + 2s^5/5 + ... = f - (f^2/2 - s (f^2/2 + R)), where
// R = 2s^2/3 + 2s^4/5 + ...; s^2 < 0.03, so the series to s^24 suffices.
struct LogParts {
  int e;
  double f, c;
};

LogParts Logarithm(double x) {
  static constexpr double coefficients[12] = {2.0 / 3,  2.0 / 5,  2.0 / 7,  2.0 / 9,  2.0 / 11, 2.0 / 13,
                                              2.0 / 15, 2.0 / 17, 2.0 / 19, 2.0 / 21, 2.0 / 23, 2.0 / 25};
  int extra = 0;
  if (x < std::numeric_limits<double>::min()) {  // subnormal
    x *= PowerOfTwo(54);
    extra = -54;
  }
  uint64_t b = Bits(x);
  int e = static_cast<int>((b >> 52) & 0x7FF) - 1023 + extra;
  double m = FromBits((b & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
  if (m > 1.41421356237309504880) {
    m *= 0.5;
    e++;
  }
  double f = m - 1.0;
  double s = f / (2.0 + f);
  double z = s * s;
  double r = z * Horner(coefficients, z);
  double half = 0.5 * f * f;
  return LogParts{e, f, half - s * (half + r)};
}

// A number as an unevaluated sum hi + lo, for the few steps that need more
// than a double's precision.
struct Pair {
  double hi, lo;
};

Pair TwoSum(double a, double b) {
  double s = a + b;
  double v = s - a;
  return Pair{s, (a - (s - v)) + (b - v)};
}

// a * b exactly as hi + lo, by splitting both into halves of 26 bits.
Pair TwoProduct(double a, double b) {
  auto halves = [](double x, double *high, double *low) {
    double c = 134217729.0 * x;  // 2^27 + 1
    *high = c - (c - x);
    *low = x - *high;
  };
  double ah, al, bh, bl;
  halves(a, &ah, &al);
  halves(b, &bh, &bl);
  double p = a * b;
  return Pair{p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

// e^(hi + lo) for |lo| far below ulp(hi).
double ExpOfPair(double hi, double lo) {
  if (std::isnan(hi)) return hi;
  if (hi > 709.782712893383973096) return kInfinity;
  if (hi < -745.13321910194110842) return 0.0;
  double k = std::floor(hi * kInvLn2 + 0.5);
  double r = (hi - k * kLn2Hi) + (lo - k * kLn2Lo);
  return Scale(1.0 + Expm1Small(r), static_cast<int>(k));
}

// e^x - 1 for 0 <= x <= 44: from e^x = 2^k (1 + q) as 2^k q + (2^k - 1),
// both exact, so that one rounding is left where e^x is close to 1.
double Expm1(double x) {
  double k = std::floor(x * kInvLn2 + 0.5);
  double q = Expm1Small((x - k * kLn2Hi) - k * kLn2Lo);
  int n = static_cast<int>(k);
  return Scale(q, n) + (PowerOfTwo(n) - 1.0);
}

}  // namespace

double Sin(double x) {
  if (!std::isfinite(x)) return kNaN;
  int q;
  double r = ReduceQuarterTurns(x, &q);
  switch (q) {
    case 0: return SinSmall(r);
    case 1: return CosSmall(r);
    case 2: return -SinSmall(r);
    default: return -CosSmall(r);
  }
}

double Cos(double x) {
  if (!std::isfinite(x)) return kNaN;
  int q;
  double r = ReduceQuarterTurns(x, &q);
  switch (q) {
    case 0: return CosSmall(r);
    case 1: return -SinSmall(r);
    case 2: return -CosSmall(r);
    default: return SinSmall(r);
  }
}

double Tan(double x) {
  if (!std::isfinite(x)) return kNaN;
  int q;
  double r = ReduceQuarterTurns(x, &q);
  double s = SinSmall(r), c = CosSmall(r);
  return (q & 1) ? -c / s : s / c;
}

double Atan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return kNaN;
  double sign = std::signbit(y) ? -1.0 : 1.0;
  if (y == 0.0) return std::signbit(x) ? sign * kPi : y;
  if (x == 0.0) return sign * kPio2Hi;
  double a = AtanPositive(std::fabs(y / x));
  if (x < 0.0) a = kPiHi - (a - kPiLo);
  return sign * a;
}

double Exp(double x) { return ExpOfPair(x, 0.0); }

double Exp2(double x) {
  if (std::isnan(x)) return x;
  if (x >= 1024.0) return kInfinity;
  if (x < -1075.0) return 0.0;
  double k = std::floor(x + 0.5);
  return Scale(1.0 + Expm1Small((x - k) * kLn2), static_cast<int>(k));
}

double Log(double x) {
  if (std::isnan(x) || x < 0.0) return kNaN;
  if (x == 0.0) return -kInfinity;
  if (x == kInfinity) return x;
  LogParts p = Logarithm(x);
  return p.e * kLn2Hi + (p.f - (p.c - p.e * kLn2Lo));
}

double Log2(double x) {
  if (std::isnan(x) || x < 0.0) return kNaN;
  if (x == 0.0) return -kInfinity;
  if (x == kInfinity) return x;
  LogParts p = Logarithm(x);
  return p.e + (p.f - p.c) * kInvLn2;
}

// y ln x is carried to about twice a double's precision, so that its
// rounding does not grow with y.
double Pow(double x, double y) {
  if (y == 0.0) return 1.0;
  if (std::isnan(x) || std::isnan(y) || x < 0.0) return kNaN;
  if (x == 0.0) return y > 0.0 ? 0.0 : kInfinity;
  if (x == kInfinity) return y > 0.0 ? kInfinity : 0.0;
  LogParts p = Logarithm(x);
  Pair ln = TwoSum(p.e * kLn2Hi, p.f);
  ln.lo += p.e * kLn2Lo - p.c;
  Pair product = TwoProduct(y, ln.hi);
  return ExpOfPair(product.hi, product.lo + y * ln.lo);
}

double Tanh(double x) {
  double a = std::fabs(x);
  if (std::isnan(x)) return x;
  if (a > 22.0) return std::copysign(1.0, x);
  double e = Expm1(2.0 * a);
  return std::copysign(e / (e + 2.0), x);
}

double Hypot(double x, double y) { return std::sqrt(x * x + y * y); }

}  // namespace exact
