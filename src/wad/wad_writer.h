// Writes the output archive: lumps are appended in call order, the
// directory follows the data, and the header is fixed up at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "wad/wad_format.h"

namespace brennic {

class WadReader;

class WadWriter {
 public:
  WadWriter(const std::string& fileName, bool iwad);
  // A writer still open here is being unwound by a failure: it finishes the
  // archive with what was written so far and swallows any error doing so.
  ~WadWriter();
  WadWriter(const WadWriter&) = delete;
  WadWriter& operator=(const WadWriter&) = delete;

  void CopyEntry(WadReader& reader, int i);
  void StoreLump(std::string_view name, const void* data, size_t size);
  void StoreLump(std::string_view name, const std::vector<uint8_t>& data) {
    StoreLump(name, data.data(), data.size());
  }
  void StartLump(std::string_view name);
  WadWriter& AddByte(uint8_t v);
  WadWriter& AddShort(uint16_t v);
  WadWriter& AddInt(uint32_t v);
  WadWriter& AddBytes(const void* data, size_t n);
  void Finish();

  bool IsOpen() const { return file_ != nullptr; }
  const std::vector<LumpEntry>& Directory() const { return directory_; }

 private:
  void Write(const void* data, size_t n);
  void AppendEntry(std::string_view name, size_t size);
  [[noreturn]] void FailWrite();

  std::FILE* file_ = nullptr;
  int64_t position_ = 0;
  std::vector<LumpEntry> directory_;
};

}  // namespace brennic
