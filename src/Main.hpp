#pragma once
// The area under f(x) = (sin x + x/pi) * tan x from 0 to 3456, by the
// composite trapezoid rule, computed three ways.

#include <cstdint>
#include <type_traits>
#include <utility>

#include "runtime/scheduler/cell.hpp"
#include "runtime/scheduler/threads.hpp"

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

// The cut of n subintervals from a into k >= 1 chunks of m = n div k
// subintervals each, laid end to end; the n mod k subintervals next to b are
// left out. Made once per chunked computation and only read afterwards.
struct ChunkSplit {
  Integrand f;
  double a;
  std::int64_t m;  // subintervals per chunk
  double M;        // m as a real
  double h;        // the step of the whole interval, (b - a) / n
};

// Requires k >= 1.
ChunkSplit chunkSplit(Integrand f, double a, double b, std::int64_t n, std::int64_t k);

// Where one chunk runs and the width of its subintervals.
struct ChunkBounds {
  double left;
  double right;
  double step;
};

// Chunk i's bounds, from the split's values and i alone. The right end of one
// chunk and the left end of the next come by different formulas and can
// differ in the last place.
ChunkBounds chunkBounds(const ChunkSplit& split, std::int64_t i);
// The area of chunk i, from its own left end with its own step: its points can
// differ in the last place from the whole interval's grid.
double chunkArea(const ChunkSplit& split, std::int64_t i);

// The chunked area with each chunk offered to idle processor slots and then
// demanded at once, one chunk at a time, summed from +0.0 in chunk order.
// k <= 0 gives +0.0 and applies nothing.
double areaPar(Integrand f, double a, double b, std::int64_t n, std::int64_t k);

// A one-shot result handle: the cell that a started thread fills with its
// act's result. Copies name the same cell, which lives as long as any of them.
template <typename T>
struct ASync {
  rt::Cell<T> cell;
};

template <typename T>
ASync<T> Async(rt::Cell<T> cell) {
  return ASync<T>{std::move(cell)};
}

// Starts a lightweight thread that runs act and fills the returned handle with
// its result; returns at once. The thread runs whether or not anyone waits for
// it. A failure of act is reported and ends that thread, leaving the handle
// empty for ever.
template <typename Act>
ASync<std::invoke_result_t<Act&>> async(Act act) {
  return Async(rt::startThread(std::move(act)));
}

// The handle's value, for any thread and any number of times. Blocks until the
// handle's own thread has filled it, and waits for no other (see threads.hpp);
// all of the act's effects are visible afterwards. A handle that can never be
// filled ends a started thread silently and is a failure in any other thread.
template <typename T>
T wait(const ASync<T>& handle) {
  return handle.cell.read();
}

// The chunked area with one started thread per chunk, each computing its
// chunk's area; all are started before the first wait, and the values are
// waited for and summed from 0.0 in chunk order. k <= 0 gives 0.0 and starts
// nothing.
double areaCon(Integrand f, double a, double b, std::int64_t n, std::int64_t k);

// The program: writes the three labelled areas to standard output.
void main();

}  // namespace areas
