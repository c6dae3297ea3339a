/*
 * Passes all arguments to RunView and returns its exit status.
 */
#include <string>
#include <vector>

#include "view/view_run.h"

int main(int argc, char** argv) {
  return brennic::RunView(std::vector<std::string>(argv, argv + argc));
}
