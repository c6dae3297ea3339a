// Archives and file-system looks shared by the end-to-end tests of the
// driver: small maps between lumps that belong to none, and what a
// directory holds after a run.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/map_builder.h"
#include "support/wad_builder.h"

namespace brennic::test {

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline std::vector<Lump> RoomMap(const std::string& marker, int width) {
  MapBuilder m;
  m.Room(0, 0, width, 256);
  m.Thing({64, 64});
  return m.DoomLumps(marker);
}

// Two maps between lumps that belong to none; DEMO1 is lump 7.
inline WadBuilder TwoMapWad() {
  WadBuilder wad;
  wad.Add("PLAYPAL", Bytes(768, 7))
      .Add(RoomMap("MAP01", 256))
      .Add("DEMO1", Text("demo"))
      .Add(RoomMap("MAP02", 512))
      .Add("EMPTY")
      .Add("ENDOOMXY", Text("eight-character name"));
  return wad;
}

inline struct stat Status(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

inline ino_t Inode(const std::string& path) { return Status(path).st_ino; }

inline std::vector<std::string> DirectoryEntries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

inline bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The last line of `text` (standard error: the failure's cause).
inline std::string LastLine(const std::string& text) {
  std::string t = text;
  if (!t.empty() && t.back() == '\n') t.pop_back();
  return t.substr(t.rfind('\n') == std::string::npos ? 0 : t.rfind('\n') + 1);
}

}  // namespace brennic::test
