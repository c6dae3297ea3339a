/*
 * Lays out named lumps as the bytes of a WAD archive and decodes such bytes again, in memory or
 * through a file. WadBuilder gathers lumps in call order and computes offsets when Build runs;
 * ParseWad checks the directory and each lump's range before copying the data into a ReadWad,
 * which is then searched by name. Ranges past the end, missing lumps and file failures throw
 * std::runtime_error.
 */
#include "support/wad_builder.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "wad/bytes.h"

namespace brennic::test {

WadBuilder& WadBuilder::Add(std::string name, Bytes data) {
  lumps_.push_back({std::move(name), std::move(data)});
  return *this;
}

WadBuilder& WadBuilder::Add(const std::vector<Lump>& lumps) {
  lumps_.insert(lumps_.end(), lumps.begin(), lumps.end());
  return *this;
}

// Lumps are packed without padding: two of 5 and 3 bytes land at offsets 12 and 17, the directory
// at 20, and the archive ends at 52. Names are cut to 8 bytes, so a longer one reads back
// shortened.
Bytes WadBuilder::Build() const {
  Bytes out(12);
  std::memcpy(out.data(), identification_.data(), std::min<size_t>(4, identification_.size()));
  std::vector<uint32_t> offsets;
  for (const Lump& lump : lumps_) {
    offsets.push_back(uint32_t(out.size()));
    out.insert(out.end(), lump.data.begin(), lump.data.end());
  }
  uint32_t dir = uint32_t(out.size());
  for (size_t i = 0; i < lumps_.size(); ++i) {
    uint8_t entry[16] = {};
    PutU32(entry, offsets[i]);
    PutU32(entry + 4, uint32_t(lumps_[i].data.size()));
    std::memcpy(entry + 8, lumps_[i].name.data(), std::min<size_t>(8, lumps_[i].name.size()));
    out.insert(out.end(), entry, entry + 16);
  }
  PutU32(out.data() + 4, uint32_t(lumps_.size()));
  PutU32(out.data() + 8, dir);
  return out;
}

void WadBuilder::WriteTo(const std::string& path) const { WriteFile(path, Build()); }

int ReadWad::Find(const std::string& name, int from) const {
  for (size_t i = size_t(from); i < lumps.size(); ++i)
    if (lumps[i].name == name) return int(i);
  return -1;
}

// The reference points into lumps, so it must not outlive this object.
const Bytes& ReadWad::Data(const std::string& name, int from) const {
  int i = Find(name, from);
  if (i < 0) throw std::runtime_error("no lump " + name);
  return lumps[size_t(i)].data;
}

ReadWad ParseWad(const Bytes& bytes) {
  ReadWad wad;
  if (bytes.size() < 12) {
    throw std::runtime_error("archive shorter than its header");
  }
  wad.identification.assign(reinterpret_cast<const char*>(bytes.data()), 4);
  uint32_t count = ReadU32(bytes.data() + 4);
  uint32_t dir = ReadU32(bytes.data() + 8);
  // Summed in 64 bits, so a huge count or offset cannot wrap round and pass.
  if (uint64_t(dir) + uint64_t(count) * 16 > bytes.size()) {
    throw std::runtime_error("directory runs past the end");
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = bytes.data() + dir + i * 16;
    uint32_t offset = ReadU32(e), size = ReadU32(e + 4);
    if (uint64_t(offset) + size > bytes.size()) {
      throw std::runtime_error("lump " + std::to_string(i) + " runs past the end");
    }
    // An 8-character name has no terminator, so the scan needs both stops.
    size_t n = 0;
    while (n < 8 && e[8 + n]) ++n;
    wad.lumps.push_back({std::string(reinterpret_cast<const char*>(e + 8), n),
                         Bytes(bytes.begin() + offset, bytes.begin() + offset + size)});
  }
  return wad;
}

ReadWad ReadWadFile(const std::string& path) { return ParseWad(ReadFile(path)); }

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Also catches a failed open, since write does nothing on a stream already in error.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace brennic::test
