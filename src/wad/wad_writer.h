// Writes the output archive: lumps are appended in call order, the
// directory follows the data, and the header is fixed up at the end. Until
// then the header's count and directory offset are -1, so an archive that
// was never finished cannot be read as a shorter one.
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
  // Creates (or truncates) the file.
  WadWriter(const std::string& fileName, bool iwad);
  // Writes to a stream opened by the caller and takes it over; `fileName`
  // names it in failure details.
  WadWriter(std::FILE* file, std::string fileName, bool iwad);
  // A writer still open here is being unwound by a failure: it closes the
  // file unfinished. A partial archive is no result, and the driver removes
  // the file where it can.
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
  void WriteHeader(bool iwad);
  void Write(const void* data, size_t n);
  void AppendEntry(std::string_view name, size_t size);
  [[noreturn]] void FailWrite(const std::string& cause);

  std::string fileName_;
  std::FILE* file_ = nullptr;
  int64_t position_ = 0;
  std::vector<LumpEntry> directory_;
};

}  // namespace brennic
