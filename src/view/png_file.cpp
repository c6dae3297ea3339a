// libpng reports errors by a long jump back to the caller's setjmp. The
// jumps stay inside the two small functions that hold only plain locals;
// everything with a destructor lives in their callers.
#include "view/png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace brennic {
namespace {

// Writes an Image as an 8-bit RGB PNG and reads one back, turning libpng's errors into runtime
// errors. PngError stores libpng's text in a PngMessage and jumps, the helper holding the current
// setjmp returns false, and WritePng or ReadPng throws with that text. The FILE and the libpng
// structs belong to local objects, so a throw releases them as well. When reading, ReadHeader
// comes before ReadRows, because the image is allocated from the size it delivers.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Where libpng's error text goes before it jumps.
struct PngMessage {
  char text[200] = "";
};

// The error pointer is the PngMessage given when the struct was created, so that object has to
// outlive the struct's use. libpng requires an error handler not to return, hence the jump at the
// end.
void PngError(png_structp png, png_const_charp message) {
  auto* out = static_cast<PngMessage*>(png_get_error_ptr(png));
  std::snprintf(out->text, sizeof out->text, "%s", message);
  png_longjmp(png, 1);
}

// Warnings are dropped; passing null instead would make libpng print them to standard error
// itself.
void PngWarning(png_structp, png_const_charp) {}

bool WriteRows(png_structp png, png_infop info, std::FILE* file, const Image& image) {
  // setjmp gives 0 at first and nonzero when PngError jumps back here. No local changed after it
  // is read on that second return, so none has to be volatile.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y)
    png_write_row(png, image.rgb.data() + size_t(y) * size_t(image.width) * 3);
  png_write_end(png, nullptr);
  return true;
}

// The picture's size first, then, once `image` has its storage, its rows.
bool ReadHeader(png_structp png, png_infop info, std::FILE* file, png_uint_32& width,
                png_uint_32& height, int& depth, int& colourType) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  width = png_get_image_width(png, info);
  height = png_get_image_height(png, info);
  depth = png_get_bit_depth(png, info);
  colourType = png_get_color_type(png, info);
  return true;
}

bool ReadRows(png_structp png, png_infop info, Image& image) {
  // A new jump target is needed here, since the one set in ReadHeader belongs to a call that has
  // already returned.
  if (setjmp(png_jmpbuf(png))) return false;
  for (int y = 0; y < image.height; ++y)
    png_read_row(png, image.rgb.data() + size_t(y) * size_t(image.width) * 3, nullptr);
  png_read_end(png, info);
  return true;
}

struct WriteStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~WriteStructs() { png_destroy_write_struct(&png, &info); }
};

struct ReadStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadStructs() { png_destroy_read_struct(&png, &info, nullptr); }
};

}  // namespace

void WritePng(const std::string& path, const Image& image) {
  const std::string what = "cannot write " + path + ": ";
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) throw std::runtime_error(what + std::strerror(errno));
  PngMessage message;
  WriteStructs s;
  s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, PngError, PngWarning);
  if (s.png) s.info = png_create_info_struct(s.png);
  if (!s.png || !s.info) throw std::runtime_error(what + "out of memory");
  if (!WriteRows(s.png, s.info, file.get(), image)) throw std::runtime_error(what + message.text);
  // Buffered bytes may reach the disk only at the close, so a full disk can first show here.
  // release() gives up ownership beforehand, otherwise FileCloser would close the file a second
  // time.
  if (std::fclose(file.release()) != 0) throw std::runtime_error(what + std::strerror(errno));
}

Image ReadPng(const std::string& path) {
  const std::string what = "cannot read " + path + ": ";
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) throw std::runtime_error(what + std::strerror(errno));
  PngMessage message;
  ReadStructs s;
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, PngError, PngWarning);
  if (s.png) s.info = png_create_info_struct(s.png);
  if (!s.png || !s.info) throw std::runtime_error(what + "out of memory");
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0;
  if (!ReadHeader(s.png, s.info, file.get(), width, height, depth, colourType))
    throw std::runtime_error(what + message.text);
  // ReadRows steps through the storage by width * 3 bytes per row, so other depths and colour
  // types have to be refused before any row is read.
  if (depth != 8 || colourType != PNG_COLOR_TYPE_RGB)
    throw std::runtime_error(what + "not an 8-bit RGB picture");
  Image image{int(width), int(height)};
  if (!ReadRows(s.png, s.info, image)) throw std::runtime_error(what + message.text);
  return image;
}

}  // namespace brennic
