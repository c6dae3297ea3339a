// The console route: a thread-local buffer pointer, null for the standard
// streams; and the showing of buffers, at once while live or later in order.
#include "base/console.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace brennic {
namespace {

thread_local ConsoleBuffer* tConsole = nullptr;

// Standard output is line-buffered, so a progress line (ending in '\r')
// would wait for the next newline. It is flushed, but no more often than
// this, since some steps print one for every side of a map.
constexpr std::chrono::milliseconds kProgressFlushInterval{50};
std::atomic<int64_t> gLastProgressFlush{0};

void FlushProgress() {
  const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
  int64_t last = gLastProgressFlush.load(std::memory_order_relaxed);
  if (now - last < kProgressFlushInterval.count()) return;
  if (gLastProgressFlush.compare_exchange_strong(last, now)) std::fflush(stdout);
}

void WriteOut(std::string_view text) {
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (text.back() != '\n') FlushProgress();
}

// Standard error is unbuffered; what went to standard output before must
// reach the terminal first.
void WriteError(std::string_view text) {
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
}

std::string Format(const char* format, va_list args) {
  va_list again;
  va_copy(again, args);
  std::string text;
  char small[512];
  int n = std::vsnprintf(small, sizeof small, format, args);
  if (n >= 0 && size_t(n) < sizeof small) {
    text.assign(small, size_t(n));
  } else if (n >= 0) {
    text.resize(size_t(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(size_t(n));
  }
  va_end(again);
  return text;
}

// Prints the buffer's unshown text up to `upTo` with the error pieces that
// came before it. The caller holds the buffer's lock.
void ShowLocked(ConsoleBuffer& b, size_t upTo) {
  upTo = std::min(upTo, b.text.size());
  while (b.shownErrors < b.errors.size() && b.errors[b.shownErrors].at <= upTo) {
    const ConsoleBuffer::ErrorText& piece = b.errors[b.shownErrors];
    if (piece.at > b.shownText) {
      WriteOut(std::string_view(b.text).substr(b.shownText, piece.at - b.shownText));
      b.shownText = piece.at;
    }
    WriteError(piece.text);
    ++b.shownErrors;
  }
  if (upTo > b.shownText) {
    WriteOut(std::string_view(b.text).substr(b.shownText, upTo - b.shownText));
    b.shownText = upTo;
  }
}

// A live buffer is printed as far as it may be: all of it, or up to its
// first mark.
void ShowLive(ConsoleBuffer& b) {
  if (b.live) ShowLocked(b, b.held ? b.heldAt : b.text.size());
}

void Append(std::string_view text) {
  std::lock_guard<std::mutex> guard(tConsole->lock);
  tConsole->text.append(text);
  ShowLive(*tConsole);
}

}  // namespace

int ConsolePrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n;
  if (!tConsole) {
    n = std::vprintf(format, args);
    const size_t length = std::strlen(format);
    if (length != 0 && format[length - 1] != '\n') FlushProgress();
  } else {
    std::string text = Format(format, args);
    n = int(text.size());
    Append(text);
  }
  va_end(args);
  return n;
}

void ConsolePuts(std::string_view text) {
  if (tConsole)
    Append(text);
  else
    WriteOut(text);
}

int ConsoleErrorPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = Format(format, args);
  va_end(args);
  if (!tConsole) {
    WriteError(text);
  } else {
    std::lock_guard<std::mutex> guard(tConsole->lock);
    tConsole->errors.push_back({tConsole->text.size(), text});
    ShowLive(*tConsole);
  }
  return int(text.size());
}

void ConsoleFlush() {
  if (!tConsole) std::fflush(stdout);
}

ConsoleBuffer* CurrentConsole() { return tConsole; }

size_t ConsoleMark() {
  if (!tConsole) return 0;
  std::lock_guard<std::mutex> guard(tConsole->lock);
  if (!tConsole->held) tConsole->heldAt = tConsole->text.size();
  tConsole->held = true;
  return tConsole->text.size();
}

void ShowConsole(ConsoleBuffer& buffer, size_t upTo) {
  std::lock_guard<std::mutex> guard(buffer.lock);
  ShowLocked(buffer, upTo);
}

void MakeConsoleLive(ConsoleBuffer& buffer) {
  std::lock_guard<std::mutex> guard(buffer.lock);
  buffer.live = true;
  ShowLive(buffer);
}

ConsoleCapture::ConsoleCapture(ConsoleBuffer* buffer) : previous_(tConsole) { tConsole = buffer; }

ConsoleCapture::~ConsoleCapture() { tConsole = previous_; }

}  // namespace brennic
