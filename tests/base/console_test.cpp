// A map's console buffer: held until shown, printed at once while live, and
// held again from its first mark; standard error kept in its place.
#include "base/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace brennic {
namespace {

struct Printed {
  std::string out, err;
};

// What `step` prints on both streams.
template <typename Step>
Printed Capture(Step step) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  step();
  std::fflush(stdout);
  Printed p;
  p.out = testing::internal::GetCapturedStdout();
  p.err = testing::internal::GetCapturedStderr();
  return p;
}

void PrintInto(ConsoleBuffer& buffer, const char* out, const char* err = nullptr) {
  ConsoleCapture route(&buffer);
  ConsolePrintf("%s", out);
  if (err) ConsoleErrorPrintf("%s", err);
}

TEST(Console, HeldUntilShownThenInOrderWithStandardError) {
  ConsoleBuffer buffer;
  Printed p = Capture([&] {
    PrintInto(buffer, "----MAP01----\n", "   BSP:   0.0%\r");
    PrintInto(buffer, "Side surfaces: 4\n", "   BSP: 100.0%\n");
  });
  EXPECT_EQ(p.out, "");
  EXPECT_EQ(p.err, "");
  EXPECT_EQ(buffer.text, "----MAP01----\nSide surfaces: 4\n");

  // Up to a point: the error piece printed before it comes with it.
  p = Capture([&] { ShowConsole(buffer, 14); });
  EXPECT_EQ(p.out, "----MAP01----\n");
  EXPECT_EQ(p.err, "   BSP:   0.0%\r");
  p = Capture([&] {
    ShowConsole(buffer, 5);  // already shown
    ShowConsole(buffer, buffer.text.size());
  });
  EXPECT_EQ(p.out, "Side surfaces: 4\n");
  EXPECT_EQ(p.err, "   BSP: 100.0%\n");
}

TEST(Console, LiveBufferPrintsAtOnceUntilMarked) {
  ConsoleBuffer buffer;
  Printed p = Capture([&] {
    PrintInto(buffer, "----MAP02----\n");
    MakeConsoleLive(buffer);
  });
  EXPECT_EQ(p.out, "----MAP02----\n");
  p = Capture([&] { PrintInto(buffer, "50% cells done\r", "   BSP: 100.0%\n"); });
  EXPECT_EQ(p.out, "50% cells done\r");
  EXPECT_EQ(p.err, "   BSP: 100.0%\n");

  // A lump kept in memory goes here: what follows waits until it is written.
  size_t mark = 0;
  p = Capture([&] {
    ConsoleCapture route(&buffer);
    mark = ConsoleMark();
    ConsolePrintf("   1.234 seconds.\n");
  });
  EXPECT_EQ(p.out, "");
  p = Capture([&] {
    ShowConsole(buffer, mark);
    ShowConsole(buffer, buffer.text.size());
  });
  EXPECT_EQ(p.out, "   1.234 seconds.\n");
  EXPECT_EQ(buffer.text, "----MAP02----\n50% cells done\r   1.234 seconds.\n");
}

TEST(Console, MarkedBeforeLiveShowsOnlyUpToTheMark) {
  ConsoleBuffer buffer;
  Capture([&] {
    ConsoleCapture route(&buffer);
    ConsolePrintf("before\n");
    ConsoleMark();
    ConsolePrintf("after\n");
  });
  Printed p = Capture([&] { MakeConsoleLive(buffer); });
  EXPECT_EQ(p.out, "before\n");
  p = Capture([&] { ShowConsole(buffer, buffer.text.size()); });
  EXPECT_EQ(p.out, "after\n");
}

}  // namespace
}  // namespace brennic
