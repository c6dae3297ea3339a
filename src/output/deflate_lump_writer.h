// Compresses a byte stream with zlib's deflate and appends the compressed
// bytes to the lump that is open in the WadWriter. The caller opens the lump,
// writes any uncompressed prefix itself, then pushes the body through here.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>

#include "wad/wad_writer.h"

namespace brennic {

class DeflateLumpWriter {
 public:
  static constexpr size_t kBufferSize = 8192;

  // Raises "Could not initialize deflate buffer." when zlib refuses.
  explicit DeflateLumpWriter(WadWriter& out);
  // Finishes the stream when Finish was not called, also while a failure
  // unwinds; a write failure at that point is swallowed.
  ~DeflateLumpWriter();
  DeflateLumpWriter(const DeflateLumpWriter&) = delete;
  DeflateLumpWriter& operator=(const DeflateLumpWriter&) = delete;

  // Raises "Error deflating data." when deflate fails.
  void Write(const void* data, size_t n);
  // Flushes everything and ends the zlib stream; the lump then holds a
  // complete stream. Write failures of the WadWriter propagate from here.
  void Finish();

 private:
  static constexpr size_t kLargestPiece = size_t(1) << 30;

  void WritePiece(const uint8_t* data, size_t n);
  void AppendBuffer(size_t n);

  WadWriter& out_;
  z_stream stream_{};
  bool finished_ = false;
  uint8_t buffer_[kBufferSize];
};

}  // namespace brennic
