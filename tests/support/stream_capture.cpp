/*
 * Points a stream's descriptor at a temporary file and, on Take or destruction, points it back and
 * returns or drops what was written.
 */
#include "support/stream_capture.h"

#include <unistd.h>

#include <iostream>
#include <stdexcept>

namespace brennic::test {
namespace {

void FlushAll() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
}

}  // namespace

StreamCapture::StreamCapture(int fd) : fd_(fd) {
  // Text buffered earlier must reach the real stream before the switch, or it would land in the
  // capture.
  FlushAll();
  file_ = std::tmpfile();
  saved_ = file_ ? dup(fd) : -1;
  if (saved_ < 0 || dup2(fileno(file_), fd) < 0) {
    if (saved_ >= 0) close(saved_);
    if (file_) std::fclose(file_);
    throw std::runtime_error("cannot capture stream " + std::to_string(fd));
  }
}

StreamCapture::~StreamCapture() {
  if (file_) Take();
}

// The flush must precede the dup2, while the descriptor still leads to the file. A null file_
// marks a finished capture, so a second call returns an empty string.
std::string StreamCapture::Take() {
  std::string text;
  if (!file_) return text;
  FlushAll();
  dup2(saved_, fd_);
  close(saved_);
  std::rewind(file_);
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file_)) > 0) text.append(chunk, n);
  std::fclose(file_);
  file_ = nullptr;
  return text;
}

}  // namespace brennic::test
