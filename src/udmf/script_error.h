// A TEXTMAP syntax error. The scanner has already printed its report when
// this is thrown; the driver only unwinds (closing the output archive) and
// ends the process with status 1.
#pragma once

#include <stdexcept>

namespace brennic {

struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace brennic
