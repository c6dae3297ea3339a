// Append-only store for the key and value texts of UDMF maps. Texts are
// copied into fixed chunks that never move, so the views handed out stay
// valid for as long as the pool lives; the process-wide pool lives for the
// whole run, and the UdmfPair lists of every map point into it.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace brennic {

class KeyStringPool {
 public:
  static constexpr size_t kChunkSize = 100000;

  // Copies `text` with a terminator; the view excludes the terminator.
  std::string_view Add(std::string_view text);
  size_t ChunkCount() const { return chunks_.size(); }
  size_t Offset() const { return offset_; }

 private:
  char* Allocate(size_t size);

  std::vector<std::unique_ptr<char[]>> chunks_;
  size_t offset_ = kChunkSize;  // no chunk yet: the first text opens one
};

// The pool shared by every map of the run.
KeyStringPool& KeyPool();

}  // namespace brennic
