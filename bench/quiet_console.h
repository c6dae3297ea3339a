// Sends a console stream to /dev/null while a benchmark times the code that
// prints to it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace brennic::bench {

// A console stream (1 or 2) to /dev/null for the life of the object.
class Quiet {
 public:
  explicit Quiet(int fd) : fd_(fd) {
    std::fflush(nullptr);
    saved_ = dup(fd);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, fd);
    close(null);
  }
  ~Quiet() {
    std::fflush(nullptr);
    dup2(saved_, fd_);
    close(saved_);
  }
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;

 private:
  int fd_, saved_;
};

}  // namespace brennic::bench
