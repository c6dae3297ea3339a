// Wall time of the steps the program reports with its timings.
#pragma once

#include <chrono>

namespace brennic {

class Stopwatch {
 public:
  Stopwatch() : start_(Clock::now()) {}

  // Seconds since the stopwatch was started (or last lapped).
  double Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
  // The same, and starts again: one stopwatch times steps that follow each other.
  double Lap() {
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - start_).count();
    start_ = now;
    return seconds;
  }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point start_;
};

}  // namespace brennic
