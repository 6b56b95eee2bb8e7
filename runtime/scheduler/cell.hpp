#pragma once
// One-shot cells: made empty together with their one writer, filled once, then
// read any number of times, from any threads, without being emptied.

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "runtime/scheduler/event.hpp"
#include "runtime/scheduler/job.hpp"

namespace rt {

// What a reader gets, in place of sleeping for ever, from a cell whose writer
// is gone without having filled it.
class AbandonedCell : public std::runtime_error {
 public:
  AbandonedCell() : std::runtime_error("wait on a cell that can never be filled") {}
};

template <typename T>
struct CellState {
  std::optional<T> value;  // never changes once settled
  Event settled;           // filled or abandoned
};

// Copies name the same cell, which lives as long as any of them or its writer.
template <typename T>
class Cell {
 public:
  explicit Cell(std::shared_ptr<CellState<T>> state) : state_(std::move(state)) {}

  // The value; blocks, as Event::wait does, while the cell is empty. All that
  // the writer did before the fill is visible afterwards. Throws AbandonedCell.
  [[nodiscard]] const T& read() const {
    state_->settled.wait();
    if (!state_->value)
      throw AbandonedCell();
    return *state_->value;
  }

 private:
  std::shared_ptr<CellState<T>> state_;
};

// The right to fill a cell. Destroying it unused abandons the cell.
template <typename T>
class CellWriter {
 public:
  explicit CellWriter(std::shared_ptr<CellState<T>> state) : state_(std::move(state)) {}
  CellWriter(CellWriter&&) noexcept = default;
  ~CellWriter() {
    if (state_)
      state_->settled.notify();
  }

  // What the cell's readers block on.
  [[nodiscard]] WaitKey key() const noexcept { return state_->settled.key(); }

  // Uses the writer up.
  void fill(T value) && {
    state_->value.emplace(std::move(value));
    std::exchange(state_, nullptr)->settled.notify();
  }

 private:
  std::shared_ptr<CellState<T>> state_;
};

// A new empty cell and its writer.
template <typename T>
[[nodiscard]] std::pair<Cell<T>, CellWriter<T>> newCell() {
  const auto state = std::make_shared<CellState<T>>();
  return {Cell<T>(state), CellWriter<T>(state)};
}

}  // namespace rt
