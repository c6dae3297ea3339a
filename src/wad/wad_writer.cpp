// The output archive: header, lumps in writing order, directory, fix-up.
#include "wad/wad_writer.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "base/console.h"
#include "wad/bytes.h"
#include "wad/file_failure.h"
#include "wad/wad_reader.h"

namespace brennic {

static const char* const kWriteFailure =
    "Failed to write. Check that this directory is writable and\nthat you have enough free disk "
    "space.";
static constexpr int64_t kMaxArchiveSize = INT32_MAX;

WadWriter::WadWriter(const std::string& fileName, bool iwad) : fileName_(fileName) {
  file_ = std::fopen(fileName.c_str(), "wb");
  if (!file_) throw FileFailure("Could not open output file", fileName_, SystemErrorText(errno));
  WriteHeader(iwad);
}

WadWriter::WadWriter(std::FILE* file, std::string fileName, bool iwad)
    : fileName_(std::move(fileName)), file_(file) {
  WriteHeader(iwad);
}

// No header is written here, so offsets start at 0 and index straight into memory_, which
// StoreLumpsOf relies on.
WadWriter::WadWriter(std::string fileName) : fileName_(std::move(fileName)), inMemory_(true) {}

WadWriter::~WadWriter() {
  if (file_) std::fclose(file_);
}

// Going through Write leaves position_ at 12, the first lump's offset.
void WadWriter::WriteHeader(bool iwad) {
  uint8_t header[12];
  std::memcpy(header, iwad ? "IWAD" : "PWAD", 4);
  PutU32(header + 4, UINT32_MAX);
  PutU32(header + 8, UINT32_MAX);
  Write(header, sizeof header);
}

// Clearing file_ keeps the destructor from closing it twice and makes later writes fail as
// finished. Callers build the cause before the call, so fclose cannot overwrite the errno they
// report.
void WadWriter::FailWrite(const std::string& cause) {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  throw FileFailure(kWriteFailure, fileName_, cause);
}

void WadWriter::Write(const void* data, size_t n) {
  if (!file_ && !inMemory_) FailWrite("the archive is already finished");
  // Offsets and sizes are signed 32-bit: an archive past 2 GiB could not be
  // read back, so it is a failed write rather than a corrupt file.
  if (int64_t(n) > kMaxArchiveSize - position_)
    FailWrite("the archive would pass 2 GiB, the most a WAD directory can address");
  if (inMemory_) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (n != 0) memory_.insert(memory_.end(), bytes, bytes + n);
    position_ += int64_t(n);
    return;
  }
  if (n != 0 && std::fwrite(data, 1, n, file_) != n) FailWrite(SystemErrorText(errno));
  position_ += int64_t(n);
}

// Must run before the lump's bytes are written, since it takes the current position as the offset.
// The mark keeps consoleMarks_ parallel to directory_.
void WadWriter::AppendEntry(std::string_view name, size_t size) {
  LumpEntry entry{};
  entry.offset = int32_t(position_);
  entry.size = int32_t(size);
  SetLumpName(entry.name, name);
  directory_.push_back(entry);
  if (inMemory_) consoleMarks_.push_back(ConsoleMark());
}

void WadWriter::StoreEntry(const LumpEntry& entry, const uint8_t* data) {
  LumpEntry stored = entry;
  // The offset within the in-memory writer means nothing here: a lump at 40 there lands at 1000 if
  // this archive has reached 1000.
  stored.offset = int32_t(position_);
  directory_.push_back(stored);
  Write(data, size_t(entry.size));
}

// An index outside the directory is ignored. The lump is read in full before its entry is added,
// so a failed read leaves the directory unchanged.
void WadWriter::CopyEntry(WadReader& reader, int i) {
  if (i < 0 || i >= reader.LumpCount()) return;
  std::vector<uint8_t> data = reader.ReadLump(i);
  StoreLump(reader.EntryName(i), data);
}

void WadWriter::StoreLump(std::string_view name, const void* data, size_t size) {
  AppendEntry(name, size);
  Write(data, size);
}

void WadWriter::StartLump(std::string_view name) { AppendEntry(name, 0); }

// Bytes go to the newest entry, so no other lump may be stored until this one is complete.
// StartLump, AddShort and AddInt together give a size of 6.
WadWriter& WadWriter::AddBytes(const void* data, size_t n) {
  if (directory_.empty()) throw std::logic_error("WadWriter: append without StartLump");
  Write(data, n);
  directory_.back().size += int32_t(n);
  return *this;
}

WadWriter& WadWriter::AddByte(uint8_t v) { return AddBytes(&v, 1); }

WadWriter& WadWriter::AddShort(uint16_t v) {
  uint8_t b[2];
  PutU16(b, v);
  return AddBytes(b, 2);
}

WadWriter& WadWriter::AddInt(uint32_t v) {
  uint8_t b[4];
  PutU32(b, v);
  return AddBytes(b, 4);
}

// Does nothing for an in-memory writer or one already closed.
void WadWriter::Finish() {
  if (!file_) return;
  // Saved before the directory is written, because Write advances position_.
  int32_t directoryOffset = int32_t(position_);
  std::vector<uint8_t> raw(directory_.size() * 16);
  for (size_t i = 0; i < directory_.size(); ++i) {
    uint8_t* p = raw.data() + i * 16;
    PutU32(p, uint32_t(directory_[i].offset));
    PutU32(p + 4, uint32_t(directory_[i].size));
    std::memcpy(p + 8, directory_[i].name, 8);
  }
  Write(raw.data(), raw.size());
  uint8_t fix[8];
  PutU32(fix, uint32_t(directory_.size()));
  PutU32(fix + 4, uint32_t(directoryOffset));
  int error = 0;
  // Overwrites the count and offset behind the 4-byte signature. This comes last, so the header
  // stays invalid until the directory has been handed to the stream.
  if (std::fseek(file_, 4, SEEK_SET) != 0 || std::fwrite(fix, 1, 8, file_) != 8) error = errno;
  // Buffered bytes may reach the disk only on closing, so a full disk can first show up here. An
  // earlier error is kept.
  if (std::fclose(file_) != 0 && error == 0) error = errno;
  file_ = nullptr;
  if (error != 0) throw FileFailure(kWriteFailure, fileName_, SystemErrorText(error));
}

}  // namespace brennic
