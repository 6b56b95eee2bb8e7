#pragma once
// One-shot cells: made empty together with their writer, filled once, then
// read any number of times without being emptied.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "runtime/scheduler/waiter.hpp"

namespace rt {

// What a reader gets from a cell that can never be filled: every writer of it
// is gone and none filled it.
class AbandonedCell : public std::runtime_error {
 public:
  AbandonedCell() : std::runtime_error("wait on a cell that can never be filled") {}
};

// The state of a cell apart from its value. Its writers are counted: when the
// last one goes while the cell is empty, the cell can never be filled, and its
// readers are told rather than left asleep for ever.
class CellCore {
 public:
  // Returns once the cell is full. While it is empty, a thread that drives a
  // processor slot runs queued work, and sleeps when there is none. A cell
  // that can never be filled ends a started thread silently (ThreadKilled)
  // and is an AbandonedCell failure in any other thread.
  void awaitFull();
  bool isFull() const;

  // store puts the value in place; it runs under the cell's lock, before any
  // reader can see the cell full. Throws std::logic_error on a second fill.
  void fill(const std::function<void()>& store);
  void addWriter();
  void dropWriter() noexcept;

 private:
  enum class State { kEmpty, kFull, kAbandoned };

  void settleLocked(State state) noexcept;

  mutable std::mutex mutex_;
  State state_ = State::kEmpty;
  int writers_ = 0;
  std::vector<Waiter*> readers_;  // asleep until the cell settles
};

template <typename T>
class CellWriter;

// A handle on a cell of a T. Copies name the same cell, which lives as long as
// any handle or writer of it.
template <typename T>
class Cell {
 public:
  // The value, once the cell is full; see CellCore::awaitFull.
  const T& read() const {
    state_->awaitFull();
    return *state_->value;
  }
  bool isFull() const { return state_->isFull(); }

 private:
  struct State : CellCore {
    std::optional<T> value;
  };
  explicit Cell(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;

  friend class CellWriter<T>;
  template <typename U>
  friend std::pair<Cell<U>, CellWriter<U>> newCell();
};

// The right to fill a cell, once. Copies share it; when the last copy goes
// with the cell still empty, the cell can never be filled.
template <typename T>
class CellWriter {
 public:
  CellWriter(const CellWriter& other) : state_(other.state_) { state_->addWriter(); }
  CellWriter(CellWriter&& other) noexcept = default;
  CellWriter& operator=(CellWriter other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~CellWriter() {
    if (state_)
      state_->dropWriter();
  }

  void fill(T value) const {
    state_->fill([&] { state_->value.emplace(std::move(value)); });
  }

 private:
  using State = typename Cell<T>::State;
  explicit CellWriter(std::shared_ptr<State> state) : state_(std::move(state)) {
    state_->addWriter();
  }

  std::shared_ptr<State> state_;

  template <typename U>
  friend std::pair<Cell<U>, CellWriter<U>> newCell();
};

// A new empty cell and its writer.
template <typename T>
std::pair<Cell<T>, CellWriter<T>> newCell() {
  auto state = std::make_shared<typename Cell<T>::State>();
  CellWriter<T> writer(state);
  return {Cell<T>(std::move(state)), std::move(writer)};
}

}  // namespace rt
