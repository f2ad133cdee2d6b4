// The elementary functions of the tools that make the game's data. The C
// library's sin, exp, pow and the like may round their last bit differently
// from one library or version to the next, so data made with them could
// change with the machine that builds it. These are made of + - * / and
// sqrt and floor only, which IEEE arithmetic rounds the same everywhere, so
// they give the same bits on every compiler and processor (built, like all
// the tools, without fused or extended-precision arithmetic).
//
// Their error against the C library, checked by exactmath_test.cpp: within
// 1 unit in the last place for Exp, Exp2, Log and Pow (while |y ln x| < 20),
// 2 for Sin and Cos (|x| < 1e5) and Log2, 3 for Tan (|x| < 1.5), Tanh and
// Atan2.
#ifndef VORTANA_TOOLS_EXACTMATH_H
#define VORTANA_TOOLS_EXACTMATH_H

namespace exact {

constexpr double kPi = 3.14159265358979323846;

double Sin(double x);
double Cos(double x);
double Tan(double x);
// The angle of (x, y) in -pi .. pi, as atan2(y, x).
double Atan2(double y, double x);
double Exp(double x);
double Exp2(double x);
double Log(double x);
double Log2(double x);
// x to the power y, for x >= 0 (NaN below, as pow for a y that is not whole).
double Pow(double x, double y);
double Tanh(double x);
double Hypot(double x, double y);

}  // namespace exact

#endif
