// Assembles WAD archives in memory for fixtures, and reads them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brennic::test {

using Bytes = std::vector<uint8_t>;

struct Lump {
  std::string name;
  Bytes data;
};

class WadBuilder {
 public:
  explicit WadBuilder(const char* identification = "PWAD") : identification_(identification) {}
  WadBuilder& Add(std::string name, Bytes data = {});
  WadBuilder& Add(const std::vector<Lump>& lumps);
  // Header, lump data in order, then the directory.
  Bytes Build() const;
  void WriteTo(const std::string& path) const;

 private:
  std::string identification_;
  std::vector<Lump> lumps_;
};

struct ReadWad {
  std::string identification;
  std::vector<Lump> lumps;
  // Index of the first lump named `name` at or after `from`, -1 when none.
  int Find(const std::string& name, int from = 0) const;
  const Bytes& Data(const std::string& name, int from = 0) const;
};

// Decodes a whole archive; fails the current test on malformed input.
ReadWad ParseWad(const Bytes& bytes);
ReadWad ReadWadFile(const std::string& path);

Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace brennic::test
