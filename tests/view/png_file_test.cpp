// PNG files: a picture written and read back is the same picture, and a
// file that cannot be written gives a message naming it.
#include "view/png_file.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/run_program.h"
#include "support/wad_builder.h"

namespace brennic {
namespace {

TEST(PngFile, RoundTripsEveryPixel) {
  test::TempDir dir;
  Image image(7, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x)
      image.Set(x, y, {uint8_t(x * 36), uint8_t(y * 100), uint8_t(x + y)});
  WritePng(dir.File("a.png"), image);
  Image back = ReadPng(dir.File("a.png"));
  EXPECT_EQ(back.width, 7);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.rgb, image.rgb);
}

TEST(PngFile, UnwritablePathIsNamed) {
  test::TempDir dir;
  const std::string path = dir.File("missing/a.png");
  try {
    WritePng(path, Image(2, 2));
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "cannot write " + path + ": No such file or directory");
  }
  test::WriteFile(dir.File("junk.png"), {1, 2, 3});
  EXPECT_THROW(ReadPng(dir.File("junk.png")), std::runtime_error);
}

}  // namespace
}  // namespace brennic
