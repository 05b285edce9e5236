// The clock port: the time of day and waiting.
#pragma once

#include <cstdint>

namespace ordovan {

struct LocalTime {
  int32_t Year = 0, Month = 0, Day = 0;
  int32_t Hour = 0, Minute = 0, Second = 0, Milliseconds = 0;
  bool operator==(const LocalTime&) const = default;
};

class ClockPort {
 public:
  virtual ~ClockPort() = default;
  virtual LocalTime Now() = 0;
  // Waits this long (Sleep).
  virtual void Pause(uint32_t milliseconds) = 0;
};

}  // namespace ordovan
