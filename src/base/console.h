// The program's console for per-map lines. Everything a map prints goes
// through here: straight to standard output (or standard error), or, while
// a ConsoleCapture is active on the calling thread, into that map's buffer,
// so that maps processed side by side can print their blocks in input order.
// A buffer made live prints as it is filled, so the map whose block comes
// next in the output is seen working while the maps after it still wait.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace brennic {

// A map's console text. Filled by the map's own thread or a bake worker,
// and shown by the walk's thread; `lock` guards every field.
struct ConsoleBuffer {
  // A piece of standard error, printed after `at` bytes of `text`.
  struct ErrorText {
    size_t at = 0;
    std::string text;
  };

  std::string text;  // standard output
  std::vector<ErrorText> errors;
  size_t shownText = 0;    // bytes of `text` already printed
  size_t shownErrors = 0;  // entries of `errors` already printed
  bool live = false;       // new text is printed at once
  // A mark was taken (ConsoleMark): what follows it waits for ShowConsole.
  bool held = false;
  size_t heldAt = 0;  // the first mark
  std::mutex lock;
};

int ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ConsolePuts(std::string_view text);
// Standard error, kept in the map's block like the rest of its lines.
int ConsoleErrorPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Makes what was printed so far visible (standard output only).
void ConsoleFlush();

// The buffer the calling thread prints into; null when it prints directly.
ConsoleBuffer* CurrentConsole();
// How much of the calling thread's buffer is filled; 0 when direct. A
// buffer that is marked is held from then on: a lump kept in memory goes
// between its lines there, and no line after it may be printed before the
// lump is really written.
size_t ConsoleMark();

// Prints what `buffer` holds up to `upTo` bytes of its standard output, with
// the standard-error pieces printed before that point, unless already shown.
void ShowConsole(ConsoleBuffer& buffer, size_t upTo);
// Prints what `buffer` holds so far and every later line at once, until a
// mark holds it.
void MakeConsoleLive(ConsoleBuffer& buffer);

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
