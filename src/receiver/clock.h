#pragma once

#include <cstdint>

namespace velmora {

// The millisecond tick counter and pauses, behind an interface so tests can run in virtual
// time. TickCount wraps at 2^32 like the system counter it stands for.
class IClock {
 public:
  virtual ~IClock() = default;
  virtual std::uint32_t TickCount() = 0;
  virtual void Sleep(int milliseconds) = 0;
};

}  // namespace velmora
