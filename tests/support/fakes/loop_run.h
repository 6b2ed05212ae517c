#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "receiver/receive_loop.h"
#include "support/fakes/fake_clock.h"
#include "support/fakes/owner_thread_dispatcher.h"

namespace velmora::testing {

// Runs `loop` on the test thread until `done()` holds at the start of a cycle, running what
// other threads hand over meanwhile; a virtual hour without it is a fault of the test.
inline void RunLoopUntil(ReceiveLoop& loop, FakeClock& clock, OwnerThreadDispatcher& ui,
                         const std::function<bool()>& done) {
  const std::uint32_t deadline = clock.TickCount() + 3600 * 1000;
  loop.Run([&] {
    ui.Pump();
    if (static_cast<std::int32_t>(clock.TickCount() - deadline) > 0) {
      ADD_FAILURE() << "the loop ran for a virtual hour";
      return true;
    }
    return done();
  });
}

}  // namespace velmora::testing
