/*
 * Hands the process arguments to RunBrennic and returns its result as the exit status.
 */
#include "driver/run.h"

int main(int argc, char** argv) { return brennic::RunBrennic(argc, argv); }
