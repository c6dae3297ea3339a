// The program's console for per-map lines. Everything a map prints on
// standard output goes through here: straight to standard output, or, while
// a ConsoleCapture is active on the calling thread, into that map's buffer,
// so that maps processed side by side can print their blocks in input order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brennic {

// A map's console text, filled by one thread at a time (the map's own
// thread, or a bake worker under the baker's lock).
struct ConsoleBuffer {
  std::string text;
};

int ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ConsolePuts(std::string_view text);
// Makes what was printed so far visible (standard output only).
void ConsoleFlush();

// The buffer the calling thread prints into; null when it prints directly.
ConsoleBuffer* CurrentConsole();
// How much of the calling thread's buffer is filled; 0 when direct.
size_t ConsoleMark();

// Routes the calling thread's console into `buffer` (null: direct) until
// destroyed, then restores the previous route.
class ConsoleCapture {
 public:
  explicit ConsoleCapture(ConsoleBuffer* buffer);
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

 private:
  ConsoleBuffer* previous_;
};

}  // namespace brennic
