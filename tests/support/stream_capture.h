// What the process writes to one of its standard streams, caught at the file
// descriptor (so that printf, the C++ streams and the console are all
// caught) until taken; released even when a step throws. One capture per
// stream at a time, from one thread.
#pragma once

#include <cstdio>
#include <string>

namespace brennic::test {

class StreamCapture {
 public:
  explicit StreamCapture(int fd);  // 1 standard output, 2 standard error
  ~StreamCapture();
  StreamCapture(const StreamCapture&) = delete;
  StreamCapture& operator=(const StreamCapture&) = delete;
  std::string Take();

 private:
  int fd_;
  int saved_ = -1;
  std::FILE* file_ = nullptr;
};

struct StdoutCapture : StreamCapture {
  StdoutCapture() : StreamCapture(1) {}
};

}  // namespace brennic::test
