// Inflates one zlib stream in pieces into a growing buffer.
#include "output/deflate_decoder.h"

#include <zlib.h>

#include <stdexcept>
#include <string>

namespace brennic {

namespace {

// Drives zlib's inflate in a loop: input is handed over in slices, output lands in 64 KiB pieces
// added to the vector, and the loop ends at the stream's own end mark. InflateState owns the zlib
// state, so a Fail thrown midway still releases it.
[[noreturn]] void Fail(const std::string& reason) {
  throw std::runtime_error("zlib stream: " + reason);
}

// Ends the inflate state on every way out.
struct InflateState {
  z_stream stream{};
  InflateState() {
    if (inflateInit(&stream) != Z_OK) Fail("cannot initialise");
  }
  ~InflateState() { inflateEnd(&stream); }
};

}  // namespace

std::vector<uint8_t> InflateLumpStream(std::span<const uint8_t> compressed) {
  constexpr size_t kPiece = 1 << 16;
  InflateState state;
  z_stream& s = state.stream;
  const uint8_t* next = compressed.data();
  size_t left = compressed.size();
  std::vector<uint8_t> out;
  for (;;) {
    if (s.avail_in == 0 && left != 0) {
      // avail_in is a 32-bit count, so input goes in slices of at most 1 GiB.
      size_t n = left < (size_t(1) << 30) ? left : (size_t(1) << 30);
      s.next_in = const_cast<Bytef*>(next);
      s.avail_in = uInt(n);
      next += n;
      left -= n;
    }
    size_t used = out.size();
    out.resize(used + kPiece);
    // Set anew on each pass, because the resize may have moved the buffer.
    s.next_out = out.data() + used;
    s.avail_out = uInt(kPiece);
    int result = inflate(&s, Z_NO_FLUSH);
    out.resize(used + (kPiece - s.avail_out));
    if (result == Z_STREAM_END) break;
    // No progress with all input used up means the end mark is missing; empty input ends here too.
    if (result == Z_BUF_ERROR && s.avail_in == 0 && left == 0) Fail("truncated");
    if (result != Z_OK && result != Z_BUF_ERROR) Fail(s.msg ? s.msg : "corrupt data");
  }
  if (s.avail_in != 0 || left != 0) Fail("bytes after the end of the stream");
  return out;
}

}  // namespace brennic
