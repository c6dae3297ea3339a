// Writes a TEXTMAP: the top-level pairs, then thing, vertex, linedef, sidedef
// and sector blocks, then the blocks of other kinds that were read. Kept
// pairs are written as read; only the references that cleanup and the node
// builder renumber (line vertices and sides, side sectors) come from the
// record fields.
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "udmf/text_map.h"

namespace brennic {
namespace {

// Appends the text to the open lump in pieces. A small staging buffer saves
// a write call per piece; the text as a whole is never held.
class TextSink {
 public:
  explicit TextSink(WadWriter& writer) : writer_(writer) {}
  ~TextSink() = default;
  TextSink(const TextSink&) = delete;
  TextSink& operator=(const TextSink&) = delete;

  TextSink& Put(std::string_view text) {
    if (text.size() > sizeof buffer_ - used_) {
      Flush();
      if (text.size() > sizeof buffer_) {
        writer_.AddBytes(text.data(), text.size());
        return *this;
      }
    }
    std::memcpy(buffer_ + used_, text.data(), text.size());
    used_ += text.size();
    return *this;
  }
  TextSink& PutInt(int32_t value) {
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    return Put(std::string_view(digits, size_t(result.ptr - digits)));
  }
  void Flush() {
    if (used_ != 0) writer_.AddBytes(buffer_, used_);
    used_ = 0;
  }

 private:
  WadWriter& writer_;
  char buffer_[1 << 16];
  size_t used_ = 0;
};

void WriteKeyList(TextSink& out, const std::vector<UdmfPair>& keys) {
  for (const UdmfPair& pair : keys) out.Put(pair.key).Put(" = ").Put(pair.value).Put(";\n");
}

void WriteIntLine(TextSink& out, std::string_view key, int32_t value) {
  out.Put(key).Put(" = ").PutInt(value).Put(";\n");
}

void StartBlock(TextSink& out, std::string_view name, size_t index, bool comments) {
  out.Put(name);
  if (comments) out.Put(" // ").PutInt(int32_t(index));
  out.Put("\n{\n");
}

void EndBlock(TextSink& out) { out.Put("}\n\n"); }

void WriteLinedefBlock(TextSink& out, const Linedef& line, size_t index, bool comments) {
  StartBlock(out, "linedef", index, comments);
  WriteIntLine(out, "v1", line.v1);
  WriteIntLine(out, "v2", line.v2);
  if (line.sidefront != -1) WriteIntLine(out, "sidefront", line.sidefront);
  if (line.sideback != -1) WriteIntLine(out, "sideback", line.sideback);
  WriteKeyList(out, line.keys);
  EndBlock(out);
}

// The vertex blocks follow the vertex list as the node builder left it; each
// map vertex must lead back to the block it was read from.
void WriteVertexBlocks(TextSink& out, const MapData& map, bool comments) {
  for (int32_t i = 0; i < map.MapVertexCount; ++i) {
    int32_t u = size_t(i) < map.VertexList.size() ? map.VertexList[size_t(i)].udmfIndex : 0;
    if (u <= 0 || size_t(u) > map.UdmfVertices.size()) {
      out.Flush();
      throw std::runtime_error("Invalid vertex data.");
    }
    StartBlock(out, "vertex", size_t(i), comments);
    WriteKeyList(out, map.UdmfVertices[size_t(u - 1)].keys);
    EndBlock(out);
  }
}

}  // namespace

void WriteTextMap(const MapData& map, WadWriter& writer, const Settings& settings) {
  bool comments = settings.writeComments;
  writer.StartLump("TEXTMAP");
  TextSink out(writer);
  WriteKeyList(out, map.MapKeys);
  for (size_t i = 0; i < map.ThingList.size(); ++i) {
    StartBlock(out, "thing", i, comments);
    WriteKeyList(out, map.ThingList[i].keys);
    EndBlock(out);
  }
  WriteVertexBlocks(out, map, comments);
  for (size_t i = 0; i < map.LineList.size(); ++i)
    WriteLinedefBlock(out, map.LineList[i], i, comments);
  for (size_t i = 0; i < map.SideList.size(); ++i) {
    StartBlock(out, "sidedef", i, comments);
    WriteIntLine(out, "sector", map.SideList[i].sector);
    WriteKeyList(out, map.SideList[i].keys);
    EndBlock(out);
  }
  for (size_t i = 0; i < map.SectorList.size(); ++i) {
    StartBlock(out, "sector", i, comments);
    WriteKeyList(out, map.SectorList[i].keys);
    EndBlock(out);
  }
  for (size_t i = 0; i < map.UnknownBlocks.size(); ++i) {
    StartBlock(out, map.UnknownBlocks[i].name, i, comments);
    WriteKeyList(out, map.UnknownBlocks[i].keys);
    EndBlock(out);
  }
  WriteKeyList(out, map.LateNamespaceKeys);
  out.Flush();
}

}  // namespace brennic
