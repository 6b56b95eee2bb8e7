/*
 * Blocks and wakes threads through the slots, which check happened_ again under their lock before
 * a waiter sleeps.
 */
#include "runtime/scheduler/event.hpp"

#include "runtime/scheduler/slots.hpp"

namespace rt {

void Event::wait() {
  if (happened_)
    return;
  Slots& slots = Slots::current();
  awaited_ = true;
  slots.block(key(), happened_);
}

void Event::notify() noexcept {
  happened_ = true;
  if (awaited_)
    Slots::current().unblock(key());
}

}  // namespace rt
