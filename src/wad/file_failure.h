// Failures of the archive files. The message is the fixed line the program
// prints on standard output; `file` and `cause` tell standard error which
// file it was and why (the system's error text, or what in the file is
// wrong), since the fixed line alone says neither.
#pragma once

#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace brennic {

struct FailureDetail {
  std::string file;
  std::string cause;
};

struct FileFailure : std::runtime_error, FailureDetail {
  FileFailure(const std::string& message, std::string file, std::string cause)
      : std::runtime_error(message), FailureDetail{std::move(file), std::move(cause)} {}
};

// An allocation that a damaged header asks for (a negative lump count): the
// run ends as out of memory, and standard error says where the count came from.
struct FileOutOfMemory : std::bad_alloc, FailureDetail {
  FileOutOfMemory(std::string file, std::string cause)
      : FailureDetail{std::move(file), std::move(cause)} {}
};

// The text of a system error number, as the detail's cause.
std::string SystemErrorText(int error);

}  // namespace brennic
