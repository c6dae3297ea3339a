// The compressed lump stream: level-9 deflate through an 8192-byte buffer
// that is appended to the open lump whenever it fills.
#include "output/deflate_lump_writer.h"

#include <stdexcept>

namespace brennic {

DeflateLumpWriter::DeflateLumpWriter(WadWriter& out) : out_(out) {
  stream_.next_in = nullptr;
  stream_.avail_in = 0;
  if (deflateInit(&stream_, 9) != Z_OK)
    throw std::runtime_error("Could not initialize deflate buffer.");
  stream_.next_out = buffer_;
  stream_.avail_out = kBufferSize;
}

DeflateLumpWriter::~DeflateLumpWriter() {
  try {
    Finish();
  } catch (...) {
  }
}

void DeflateLumpWriter::AppendBuffer(size_t n) {
  // Reset first: should the append fail, Finish must not send these bytes again.
  stream_.next_out = buffer_;
  stream_.avail_out = kBufferSize;
  out_.AddBytes(buffer_, n);
}

void DeflateLumpWriter::Write(const void* data, size_t n) {
  auto bytes = static_cast<const uint8_t*>(data);
  // zlib counts input in 32 bits; a call without input is one it calls an
  // error, and there is nothing to do for it anyway.
  while (n != 0) {
    size_t piece = n < kLargestPiece ? n : kLargestPiece;
    WritePiece(bytes, piece);
    bytes += piece;
    n -= piece;
  }
}

void DeflateLumpWriter::WritePiece(const uint8_t* data, size_t n) {
  stream_.next_in = const_cast<Bytef*>(data);
  stream_.avail_in = uInt(n);
  for (;;) {
    if (deflate(&stream_, Z_NO_FLUSH) != Z_OK) throw std::runtime_error("Error deflating data.");
    if (stream_.avail_out != 0) return;
    AppendBuffer(kBufferSize);
    if (stream_.avail_in == 0) return;
  }
}

void DeflateLumpWriter::Finish() {
  if (finished_) return;
  finished_ = true;
  stream_.next_in = nullptr;
  stream_.avail_in = 0;
  try {
    while (deflate(&stream_, Z_FINISH) == Z_OK) {
      if (stream_.avail_out == 0) AppendBuffer(kBufferSize);
    }
  } catch (...) {
    deflateEnd(&stream_);
    throw;
  }
  deflateEnd(&stream_);
  out_.AddBytes(buffer_, kBufferSize - stream_.avail_out);
}

}  // namespace brennic
