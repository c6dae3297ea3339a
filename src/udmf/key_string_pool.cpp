// The UDMF key text pool: 100000-byte chunks, texts at 8-byte steps.
#include "udmf/key_string_pool.h"

#include <cstring>

namespace brennic {

char* KeyStringPool::Allocate(size_t size) {
  // The chunk list grows like the map lists: to 16, then by half again.
  if (chunks_.size() == chunks_.capacity())
    chunks_.reserve(chunks_.capacity() < 16 ? 16 : chunks_.capacity() + chunks_.capacity() / 2);
  chunks_.push_back(std::make_unique_for_overwrite<char[]>(size));
  return chunks_.back().get();
}

std::string_view KeyStringPool::Add(std::string_view text) {
  size_t need = text.size() + 1;
  char* target;
  if (need > kChunkSize) {
    // Never a scanner token (those are at most 4095 bytes); kept whole in a
    // chunk of its own, after which the next text opens a fresh chunk.
    target = Allocate(need);
    offset_ = kChunkSize;
  } else {
    if (offset_ + need >= kChunkSize) {
      Allocate(kChunkSize);
      offset_ = 0;
    }
    target = chunks_.back().get() + offset_;
    offset_ += (need + 7) & ~size_t(7);
  }
  std::memcpy(target, text.data(), text.size());
  target[text.size()] = 0;
  return {target, text.size()};
}

KeyStringPool& KeyPool() {
  static KeyStringPool pool;
  return pool;
}

}  // namespace brennic
