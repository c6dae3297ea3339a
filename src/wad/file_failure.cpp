// The system's error text for a failure's detail line.
#include "wad/file_failure.h"

#include <system_error>

namespace brennic {

std::string SystemErrorText(int error) { return std::system_category().message(error); }

}  // namespace brennic
