// Program driver (not yet filled in).
#include "driver/run.h"

namespace brennic {

int RunBrennic(int, char**) { return 0; }

}  // namespace brennic
