// What one map hands on to the next; the walks' own test holds the written
// archives to it.
#include "map/settings.h"

#include <gtest/gtest.h>

namespace brennic {
namespace {

TEST(Settings, TextMapTurnsExtendedNodesOnForTheRestOfTheRun) {
  Settings settings;
  settings.extendedGLNodes = false;
  CarryOverExtendedNodes(settings, false);
  EXPECT_FALSE(settings.extendedGLNodes);
  CarryOverExtendedNodes(settings, true);
  EXPECT_TRUE(settings.extendedGLNodes);
  CarryOverExtendedNodes(settings, false);
  EXPECT_TRUE(settings.extendedGLNodes);
}

}  // namespace
}  // namespace brennic
