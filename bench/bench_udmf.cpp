// Reads and writes a generated UDMF map of about 50,000 lines (a grid of
// square rooms joined by two-sided lines) and prints the times. Usage:
// bench_udmf [cells-per-side] (default 158: 50,244 lines).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "udmf/script_scanner.h"
#include "udmf/text_map.h"
#include "wad/bytes.h"

using namespace brennic;

namespace {

// Generates a grid map as UDMF text, wraps it in a minimal WAD and measures three things on it:
// the bare token scan, the full read into a MapData and the write back to a WAD. A grid of n cells
// per side has 2n(n+1) lines, so one number sets the size of the work. Each stage keeps its best
// of five runs. The files live in a temporary directory that is removed before the figures are
// printed.
std::string GridText(int n) {
  std::string t = "namespace = \"zdoom\";\n\n";
  // UDMF refers to vertices and sectors by their position in the text, so these formulas must
  // match the order of the loops that write them.
  auto vertex = [n](int x, int y) { return y * (n + 1) + x; };
  auto cell = [n](int x, int y) { return y * n + x; };
  // Things stand at cell centres, row by row: with n = 158, number 200 falls in column 42 of row
  // 1, at x = 2720, y = 96.
  for (int i = 0; i < 1000; ++i)
    t += "thing\n{\nx = " + std::to_string(32 + 64 * (i % n)) +
         ".000;\ny = " + std::to_string(32 + 64 * (i / n)) +
         ".000;\nangle = 90;\ntype = 3004;\nskill1 = true;\n}\n\n";
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x)
      t += "vertex\n{\nx = " + std::to_string(64 * x) + ".000;\ny = " + std::to_string(64 * y) +
           ".000;\n}\n\n";
  // The sides are numbered as the lines ask for them but gathered apart, and appended after all
  // lines.
  int sides = 0;
  std::string sideText;
  auto side = [&](int sector, const char* texture) {
    sideText += "sidedef\n{\nsector = " + std::to_string(sector) + ";\ntexturemiddle = \"" +
                texture + "\";\noffsetx = 16;\n}\n\n";
    return sides++;
  };
  // Each edge: front side in the cell on its right, back side across it.
  auto line = [&](int v1, int v2, int right, int left) {
    // A line needs a front side, so at the grid's edge, where the right cell is missing (-1), the
    // left cell takes the front and the vertices are swapped to turn the line round. Only
    // one-sided lines get a wall texture.
    int front = side(right >= 0 ? right : left, right >= 0 && left >= 0 ? "-" : "STARTAN2");
    t += "linedef\n{\nv1 = " + std::to_string(right >= 0 ? v1 : v2) +
         ";\nv2 = " + std::to_string(right >= 0 ? v2 : v1) +
         ";\nsidefront = " + std::to_string(front) + ";\n";
    // The front side was taken above, so the back side gets the next number.
    if (right >= 0 && left >= 0)
      t += "sideback = " + std::to_string(side(left, "-")) + ";\ntwosided = true;\n";
    else
      t += "blocking = true;\n";
    t += "}\n\n";
  };
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x < n; ++x)  // horizontal edge from (x,y) to (x+1,y): right side is below
      line(vertex(x, y), vertex(x + 1, y), y > 0 ? cell(x, y - 1) : -1, y < n ? cell(x, y) : -1);
  for (int x = 0; x <= n; ++x)
    for (int y = 0; y < n; ++y)  // vertical edge from (x,y+1) to (x,y): right side is west
      line(vertex(x, y + 1), vertex(x, y), x > 0 ? cell(x - 1, y) : -1, x < n ? cell(x, y) : -1);
  t += sideText;
  // Floors step through seven heights from 0 to 48: sector 10 gets 3 * 8 = 24.
  for (int i = 0; i < n * n; ++i)
    t += "sector\n{\nheightfloor = " + std::to_string(i % 7 * 8) +
         ";\nheightceiling = 128;\ntexturefloor = \"FLOOR4_8\";\ntextureceiling = \"CEIL3_5\";\n"
         "lightlevel = 160;\n}\n\n";
  return t;
}

// Lays out the header (12 bytes), the text and then the directory. The text is the only lump with
// data, so the directory starts at 12 plus its size: 1012 for a text of 1000 bytes.
void WriteWad(const std::string& path, const std::string& text) {
  ByteSink wad;
  wad.Bytes("PWAD", 4).U32(3).U32(uint32_t(12 + text.size()));
  wad.Bytes(text.data(), text.size());
  auto entry = [&](uint32_t offset, uint32_t size, const char* name) {
    // Names fill 8 bytes padded with zeros, and a name of 8 letters has no terminator: TEXTMAP
    // leaves one zero byte.
    char field[8] = {};
    for (int i = 0; i < 8 && name[i]; ++i) field[i] = name[i];
    wad.U32(offset).U32(size).Bytes(field, 8);
  };
  entry(12, 0, "MAP01");
  entry(12, uint32_t(text.size()), "TEXTMAP");
  entry(uint32_t(12 + text.size()), 0, "ENDMAP");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(wad.bytes.data(), 1, wad.bytes.size(), f);
  std::fclose(f);
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 158;
  std::string dir = (std::filesystem::temp_directory_path() / "brennic-bench-udmf").string();
  std::filesystem::create_directories(dir);
  std::string text = GridText(n);
  WriteWad(dir + "/in.wad", text);

  constexpr int kRuns = 5;
  double scanBest = 1e9, readBest = 1e9, writeBest = 1e9;
  size_t tokens = 0;
  for (int run = 0; run < kRuns; ++run) {
    // The scanner alone, for comparison with the whole reader.
    auto start = std::chrono::steady_clock::now();
    SC_Open(text.data(), text.size());
    SC_SetCSyntax(true);
    // Reset in each run, so the count is that of one scan.
    for (tokens = 0; SC_NextToken();) ++tokens;
    SC_Close();
    scanBest = std::min(scanBest, Seconds(start));
  }
  size_t lines = 0, outSize = 0;
  for (int run = 0; run < kRuns; ++run) {
    MapData map;
    WadReader reader(dir + "/in.wad");
    // Started after the reader is opened, so the opening is not part of the read time.
    auto start = std::chrono::steady_clock::now();
    ReadTextMap(map, reader, 0);
    readBest = std::min(readBest, Seconds(start));
    lines = map.LineList.size();
    map.MapVertexCount = int32_t(map.VertexList.size());

    Settings settings;
    start = std::chrono::steady_clock::now();
    {
      // The block puts Finish and the writer's destruction inside the measured time.
      WadWriter writer(dir + "/out.wad", false);
      WriteTextMap(map, writer, settings);
      writer.Finish();
      outSize = size_t(writer.Directory()[0].size);
    }
    writeBest = std::min(writeBest, Seconds(start));
  }
  std::filesystem::remove_all(dir);
  std::printf("text_bytes=%zu written_bytes=%zu tokens=%zu scan_seconds=%.4f\n", text.size(),
              outSize, tokens, scanBest);
  // Megabytes are 1e6 bytes; reading is rated by the input text, writing by the size of the
  // written lump.
  std::printf("lines=%zu read_seconds=%.4f write_seconds=%.4f read_MBps=%.1f write_MBps=%.1f\n",
              lines, readBest, writeBest, double(text.size()) / 1e6 / readBest,
              double(outSize) / 1e6 / writeBest);
}
