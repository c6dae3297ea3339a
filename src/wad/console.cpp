// The console route: a thread-local buffer pointer, null for standard output.
#include "wad/console.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace brennic {
namespace {

// Sends printed text to standard output or to a buffer, chosen by one pointer per thread.
// ConsoleCapture saves the pointer, sets its own and puts the old one back when destroyed, so
// nested captures must end in reverse order on the thread that began them. The buffer is not owned
// and has to outlive its capture.
thread_local ConsoleBuffer* tConsole = nullptr;

int Print(const char* format, va_list args) {
  if (!tConsole) return std::vprintf(format, args);
  va_list again;
  // The first vsnprintf uses up args, so a second pass over long text needs its own copy.
  va_copy(again, args);
  char small[512];
  int n = std::vsnprintf(small, sizeof small, format, args);
  // n leaves out the closing NUL: 511 characters still fit, 512 take the second pass.
  if (n >= 0 && size_t(n) < sizeof small) {
    tConsole->text.append(small, size_t(n));
  } else if (n >= 0) {
    std::vector<char> large(size_t(n) + 1);
    std::vsnprintf(large.data(), large.size(), format, again);
    tConsole->text.append(large.data(), size_t(n));
  }
  va_end(again);
  return n;
}

}  // namespace

int ConsolePrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = Print(format, args);
  va_end(args);
  return n;
}

void ConsolePuts(std::string_view text) {
  if (tConsole)
    tConsole->text.append(text);
  else
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void ConsoleFlush() {
  if (!tConsole) std::fflush(stdout);
}

ConsoleBuffer* CurrentConsole() { return tConsole; }

size_t ConsoleMark() { return tConsole ? tConsole->text.size() : 0; }

ConsoleCapture::ConsoleCapture(ConsoleBuffer* buffer) : previous_(tConsole) { tConsole = buffer; }

ConsoleCapture::~ConsoleCapture() { tConsole = previous_; }

}  // namespace brennic
