#pragma once
// The area under f(x) = (sin x + x/pi) * tan x from 0 to 3456, by the
// composite trapezoid rule, computed three ways.

#include <cstdint>

namespace areas {

// A function from one real to one real; pure, total, safe to call from any
// thread.
using Integrand = double (*)(double);

// (sin x + x/pi) * tan x.
double trigo(double x);
// x squared, by the C math library's pow.
double quadrado(double x);

// The composite trapezoid sum of f over n subintervals of width h, from a,
// with f(b) as the right-end value. n <= 1 gives h * ((f(a) + f(b)) / 2).
double trap(Integrand f, double a, double b, std::int64_t n, double h);
// The trapezoid area of f from a to b over n subintervals.
double area(Integrand f, double a, double b, std::int64_t n);

// The program: writes the three labelled areas to standard output.
void main();

}  // namespace areas
