// Reads a TEXTMAP: top-level assignments, then the thing, linedef, sidedef,
// sector and vertex blocks, converting the keys the program understands into
// record fields and keeping (nearly) every pair as text for the writer, and
// keeping blocks of other kinds and later top-level pairs whole.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include "base/text.h"
#include "map/unit_plane.h"
#include "udmf/key_string_pool.h"
#include "udmf/script_scanner.h"
#include "udmf/text_map.h"

namespace brennic {
namespace {

constexpr int32_t kNoInteger = INT32_MIN;
constexpr double kNoFloat = 2.2250738585072014e-308;  // the smallest normal double

// Closes the scanner however the reading ends, so it never points into the
// freed lump buffer.
struct ScanSession {
  explicit ScanSession(const std::vector<uint8_t>& text) {
    SC_Open(text.data(), text.size());
    SC_SetCSyntax(true);
  }
  ~ScanSession() { SC_Close(); }
};

bool Is(std::string_view text, std::string_view word) { return EqualsNoCase(text, word); }

int32_t RequireInt(std::string_view key) {
  if (SC_TokenNumber() == kNoInteger) SC_Fail("Integer value expected for key '%s'", key.data());
  return SC_TokenNumber();
}

double RequireFloat(std::string_view key) {
  if (SC_TokenFloat() == kNoFloat)
    SC_Fail("Floating point value expected for key '%s'", key.data());
  return SC_TokenFloat();
}

Fixed RequireFixed(std::string_view key) {
  double v = RequireFloat(key);
  // Written so that NaN counts as out of range too.
  if (!(v >= -32768.0 && v <= 32767.0))
    SC_Fail(
        "Fixed point value is out of range for key '%s'\n\t%.2f should be within [-32768,32767]",
        key.data(), v);
  return Fixed(std::nearbyint(v * 65536.0));  // the default rounding: ties to even
}

// Doubles that round beyond the float range become infinities, as the
// hardware conversion gives, without a conversion the language leaves undefined.
float ToFloat(double v) {
  constexpr double kRoundsToInfinity = 0x1.ffffffp127;  // FLT_MAX plus half a unit
  if (v >= kRoundsToInfinity) return INFINITY;
  if (v <= -kRoundsToInfinity) return -INFINITY;
  return float(v);
}

// The low 16 bits of the value truncated toward zero; 0 for NaN and infinities.
int16_t TruncateLow16(double v) {
  if (!std::isfinite(v)) return 0;
  double r = std::fmod(std::trunc(v), 65536.0);
  if (r < 0) r += 65536.0;
  return int16_t(uint16_t(r));
}

// One `key = value;`. The numeric fields of the scanner hold the conversion
// of the value's numeric prefix afterwards.
UdmfPair ReadAssignment() {
  SC_MustGetToken();
  std::string_view key = KeyPool().Add(SC_TokenText());
  SC_MustMatch("=");
  SC_SetTokenNumbers(kNoInteger, kNoFloat);
  if (!SC_TryNumber()) SC_MustGetToken();
  std::string_view value = KeyPool().Add(SC_TokenText());
  SC_MustMatch(";");
  return {key, value};
}

// Reads "{", then assignments until "}"; `apply` returns whether to keep the pair.
template <class Apply>
void ReadBlock(std::vector<UdmfPair>& keys, Apply apply) {
  SC_MustMatch("{");
  while (!SC_TryToken("}")) {
    UdmfPair pair = ReadAssignment();
    if (apply(pair)) keys.push_back(pair);
  }
}

void CopyName(char (&field)[8], std::string_view value) {
  size_t start = 0, stop = value.size();
  if (!value.empty() && (value[0] == '"' || value[0] == '\'')) {
    start = 1;
    size_t close = value.find(value[0], 1);
    if (close != std::string_view::npos) stop = close;
  }
  std::memset(field, 0, sizeof field);
  std::memcpy(field, value.data() + start, std::min<size_t>(8, stop - start));
}

bool IsTrue(std::string_view value) { return Is(value, "true"); }

// The ids of a moreids value: a quoted list of numbers split at spaces and
// quotes; pieces outside 32 bits and the "no id" value are skipped.
void AppendExtraIds(std::string_view value, int32_t noId, std::vector<int32_t>& ids) {
  if (value.empty() || value[0] != '"') return;
  size_t i = 1;
  while (i < value.size()) {
    while (i < value.size() && (value[i] == ' ' || value[i] == '"')) ++i;
    size_t start = i;
    while (i < value.size() && value[i] != ' ' && value[i] != '"') ++i;
    if (i == start) break;
    char piece[kMaxTokenLength + 1];
    std::memcpy(piece, value.data() + start, i - start);
    piece[i - start] = 0;
    long long id = std::strtoll(piece, nullptr, 0);
    if (id < INT32_MIN || id > INT32_MAX || id == noId) continue;
    ids.push_back(int32_t(id));
  }
}

// 0 to 4 for the keys arg0 to arg4, -1 for any other.
int ArgIndex(std::string_view key) {
  if (key.size() != 4 || !Is(key.substr(0, 3), "arg") || key[3] < '0' || key[3] > '4') return -1;
  return key[3] - '0';
}

void ReadThing(Thing& t) {
  ReadBlock(t.keys, [&](const UdmfPair& p) {
    std::string_view k = p.key;
    int arg = ArgIndex(k);
    if (Is(k, "x")) {
      t.x = RequireFixed(k);
    } else if (Is(k, "y")) {
      t.y = RequireFixed(k);
    } else if (Is(k, "angle")) {
      t.angle = int16_t(RequireInt(k));
    } else if (Is(k, "pitch")) {
      t.pitch = int16_t(RequireInt(k));
    } else if (Is(k, "type")) {
      t.type = int16_t(RequireInt(k));
    } else if (Is(k, "height")) {
      t.height = float(RequireInt(k));
    } else if (Is(k, "special")) {
      t.special = RequireInt(k);
    } else if (arg >= 0) {
      t.args[arg] = RequireInt(k);
    }
    return true;
  });
}

// special, arg0 to arg4 and id, read only in the namespaces with line specials.
void ApplyLineSpecialKey(Linedef& l, std::string_view k) {
  int arg = ArgIndex(k);
  if (Is(k, "special")) {
    l.special = RequireInt(k);
  } else if (arg >= 0) {
    l.args[arg] = RequireInt(k);
  } else if (Is(k, "id")) {
    int32_t id = RequireInt(k);
    l.ids.clear();
    if (id != -1) l.ids.push_back(id);
  }
}

void ReadLinedef(Linedef& l, bool hexenSpecials) {
  l.v1 = l.v2 = -1;
  std::string_view moreIds;
  ReadBlock(l.keys, [&](const UdmfPair& p) {
    std::string_view k = p.key;
    // The references are not kept: the writer takes them from the fields,
    // which cleanup and the node builder may renumber.
    if (Is(k, "v1")) {
      l.v1 = RequireInt(k);
    } else if (Is(k, "v2")) {
      l.v2 = RequireInt(k);
    } else if (Is(k, "sidefront")) {
      l.sidefront = RequireInt(k);
    } else if (Is(k, "sideback")) {
      l.sideback = RequireInt(k);
    } else {
      if (Is(k, "moreids")) {
        moreIds = p.value;  // the last one counts
      } else if (Is(k, "blocking")) {
        l.flags |= IsTrue(p.value) ? 0x1 : 0;
      } else if (Is(k, "blockmonsters")) {
        l.flags |= IsTrue(p.value) ? 0x2 : 0;
      } else if (Is(k, "twosided")) {
        l.flags |= IsTrue(p.value) ? 0x4 : 0;
      } else if (hexenSpecials) {
        ApplyLineSpecialKey(l, k);
      }
      return true;
    }
    return false;
  });
  AppendExtraIds(moreIds, -1, l.ids);
}

void ReadSidedef(Sidedef& s) {
  CopyName(s.toptexture, "-");
  CopyName(s.bottomtexture, "-");
  CopyName(s.midtexture, "-");
  ReadBlock(s.keys, [&](const UdmfPair& p) {
    std::string_view k = p.key;
    if (Is(k, "sector")) {
      s.sector = RequireInt(k);  // written back from the field, like the line references
      return false;
    }
    if (Is(k, "texturetop")) {
      CopyName(s.toptexture, p.value);
    } else if (Is(k, "texturemiddle")) {
      CopyName(s.midtexture, p.value);
    } else if (Is(k, "texturebottom")) {
      CopyName(s.bottomtexture, p.value);
    } else if (Is(k, "offsetx_mid")) {
      s.textureoffset = int16_t(RequireInt(k));
    } else if (Is(k, "offsety_mid")) {
      s.rowoffset = int16_t(RequireInt(k));
    }
    return true;
  });
}

// The four keys of one sector plane, as given.
struct PlaneKeys {
  float value[4] = {};
  bool given[4] = {};
  bool Complete() const { return given[0] && given[1] && given[2] && given[3]; }
};

// Returns the suffix index (a..d -> 0..3) of "<prefix>a" .. "<prefix>d", or -1.
int PlaneKeyIndex(std::string_view key, std::string_view prefix) {
  if (key.size() != prefix.size() + 1 || !Is(key.substr(0, prefix.size()), prefix)) return -1;
  char c = key.back();
  if (c >= 'A' && c <= 'D') c = char(c + 32);
  return c >= 'a' && c <= 'd' ? c - 'a' : -1;
}

// Keys give a*x + b*y + c*z + d = 0 with any length; the stored plane is
// normalised and has the opposite sign of d.
Plane PlaneFromKeys(const PlaneKeys& keys) {
  return UnitPlane(keys.value[0], keys.value[1], keys.value[2], -keys.value[3]);
}

void ReadSector(Sector& s) {
  s.lightlevel = 160;
  std::string_view moreIds;
  PlaneKeys ceiling, floor;
  ReadBlock(s.keys, [&](const UdmfPair& p) {
    std::string_view k = p.key;
    int ceilingKey = PlaneKeyIndex(k, "ceilingplane_"), floorKey = PlaneKeyIndex(k, "floorplane_");
    if (Is(k, "textureceiling")) {
      CopyName(s.ceilingpic, p.value);
    } else if (Is(k, "texturefloor")) {
      CopyName(s.floorpic, p.value);
    } else if (Is(k, "heightceiling")) {
      s.ceilingheight = TruncateLow16(RequireFloat(k));
    } else if (Is(k, "heightfloor")) {
      s.floorheight = TruncateLow16(RequireFloat(k));
    } else if (Is(k, "lightlevel")) {
      s.lightlevel = int16_t(RequireInt(k));
    } else if (Is(k, "special")) {
      s.special = int16_t(RequireInt(k));
    } else if (Is(k, "id")) {
      int32_t id = RequireInt(k);
      s.tag = int16_t(id);
      s.ids.clear();
      if (id != 0) s.ids.push_back(id);
    } else if (Is(k, "moreids")) {
      moreIds = p.value;  // the last one counts
    } else if (ceilingKey >= 0) {
      ceiling.value[ceilingKey] = ToFloat(RequireFloat(k));
      ceiling.given[ceilingKey] = true;
    } else if (floorKey >= 0) {
      floor.value[floorKey] = ToFloat(RequireFloat(k));
      floor.given[floorKey] = true;
    }
    return true;
  });
  AppendExtraIds(moreIds, 0, s.ids);
  s.ceilingPlane =
      ceiling.Complete() ? PlaneFromKeys(ceiling) : Plane{0, 0, -1, -float(s.ceilingheight)};
  s.floorPlane = floor.Complete() ? PlaneFromKeys(floor) : Plane{0, 0, 1, float(s.floorheight)};
}

void ReadVertex(Vertex& v, UdmfVertex& u) {
  ReadBlock(u.keys, [&](const UdmfPair& p) {
    std::string_view k = p.key;
    if (Is(k, "x")) {
      v.x = RequireFixed(k);
    } else if (Is(k, "y")) {
      v.y = RequireFixed(k);
    } else if (Is(k, "zfloor")) {
      u.zfloor = double(RequireFixed(k));
    } else if (Is(k, "zceiling")) {
      u.zceiling = double(RequireFixed(k));
    }
    return true;
  });
}

// "zdoom" is what today's editors write for the extended ports; its lines
// carry Hexen-style specials. "ZDoomTranslated" carries Doom numbers and
// stays off.
bool IsHexenNamespace(std::string_view value) {
  return Is(value, "\"Orvane\"") || Is(value, "\"Hexen\"") || Is(value, "\"Vavoom\"") ||
         Is(value, "\"zdoom\"");
}

void ReadTopLevel(MapData& map) {
  for (;;) {
    SC_Mark();
    SC_MustGetToken();
    if (!SC_TryToken("=")) break;
    SC_Rewind();
    UdmfPair pair = ReadAssignment();
    map.MapKeys.push_back(pair);
    if (Is(pair.key, "namespace")) map.HexenSpecials = IsHexenNamespace(pair.value);
  }
  SC_Rewind();
}

// A UDMF identifier: a letter or underscore, then letters, digits and
// underscores.
bool IsIdentifier(std::string_view token) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (token.empty() || !letter(token[0])) return false;
  for (char c : token)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

// After a key: "=", one value token and ";", as ReadAssignment reads them,
// but without failing.
bool AssignmentFollows() {
  return SC_NextToken() && SC_TokenIs("=") && SC_NextToken() && SC_NextToken() && SC_TokenIs(";");
}

// After a block name: "{", assignments, "}".
bool BlockFollows() {
  if (!SC_NextToken() || !SC_TokenIs("{")) return false;
  for (;;) {
    if (!SC_NextToken()) return false;
    if (SC_TokenIs("}")) return true;
    if (!AssignmentFollows()) return false;
  }
}

// At a token that starts none of the five blocks, with the scanner's mark
// just before it: a top-level pair or a block of another kind is kept, in
// reading order; any other token is passed over alone. The text ahead is
// tried without failing, then read again from the mark.
void ReadOtherConstruct(MapData& map) {
  bool pair = false, block = false;
  if (IsIdentifier(SC_TokenText())) {
    pair = AssignmentFollows();
    if (!pair) {
      SC_Rewind();
      SC_NextToken();
      block = BlockFollows();
    }
  }
  SC_Rewind();
  if (pair) {
    const UdmfPair kept = ReadAssignment();
    (Is(kept.key, "namespace") ? map.LateNamespaceKeys : map.MapKeys).push_back(kept);
    return;
  }
  SC_NextToken();
  if (block) {
    UnknownUdmfBlock& kept = map.UnknownBlocks.emplace_back();
    kept.name = KeyPool().Add(SC_TokenText());
    ReadBlock(kept.keys, [](const UdmfPair&) { return true; });
  }
}

// Blocks of other kinds and top-level pairs between or after the blocks are
// kept for the writer. Tokens that form neither are walked over one by one,
// so a token equal to one of the five block names among them starts a block.
void ReadBlocks(MapData& map) {
  for (;;) {
    SC_Mark();
    if (!SC_NextToken()) break;
    if (SC_TokenIs("thing")) {
      ReadThing(map.ThingList.emplace_back());
    } else if (SC_TokenIs("linedef")) {
      ReadLinedef(map.LineList.emplace_back(), map.HexenSpecials);
    } else if (SC_TokenIs("sidedef")) {
      ReadSidedef(map.SideList.emplace_back());
    } else if (SC_TokenIs("sector")) {
      ReadSector(map.SectorList.emplace_back());
    } else if (SC_TokenIs("vertex")) {
      Vertex& v = map.VertexList.emplace_back();
      v.udmfIndex = int32_t(map.UdmfVertices.size()) + 1;
      ReadVertex(v, map.UdmfVertices.emplace_back());
    } else {
      ReadOtherConstruct(map);
    }
  }
}

}  // namespace

void ReadTextMap(MapData& map, WadReader& reader, int markerIndex) {
  std::vector<uint8_t> text = reader.ReadLump(markerIndex + 1);
  // The scanner and the key pool are process-wide: text maps are read one at
  // a time, also when maps are processed side by side.
  static std::mutex readingOne;
  std::lock_guard<std::mutex> hold(readingOne);
  ScanSession session(text);
  ReadTopLevel(map);
  ReadBlocks(map);
}

}  // namespace brennic
