// brennic-view end to end: the pictures and the summary line of each map of
// what brennic wrote, the map filter, and the exit status and message of
// each kind of failure.
#include "view/view_run.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "output/laid_out_bake.h"
#include "support/pipeline.h"
#include "view/first_person_view.h"
#include "view/map_frame.h"
#include "view/map_summary.h"
#include "view/png_file.h"
#include "view/two_rooms.h"
#include "view/view_scene.h"

namespace brennic::test {
namespace {

// Runs the built program as a separate process, so the tests judge only its exit status, its two
// output streams and the files it leaves. The temporary folder is its working directory, which is
// where pictures go when no -o is given.
ProgramResult RunViewProgram(const std::vector<std::string>& args, const TempDir& dir) {
  return RunExecutable(BRENNIC_VIEW_EXECUTABLE, args, dir.path());
}

std::vector<std::string> Pictures(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // The directory iterator gives names in no defined order, so they are sorted before being
  // compared with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// Fixture that lays out one small lightmap over a square of two subsectors before a test body
// runs. The test then turns it into lumps with bake.Record() and puts them behind a real brennic
// output.
class ViewRun : public testing::Test {
 protected:
  void SetUp() override {
    bake.AddFlat(square, 0, SurfaceKind::Floor, SlopedPlane(0));
    bake.AddFlat(square, 1, SurfaceKind::Floor, SlopedPlane(0));
    bake.AddWall(0, 0, 64, 0, 0, 128);
    // The colour changes along both axes, so neighbouring texels differ: x = 16, y = 8 gives (0.5,
    // 0.25, 0).
    bake.FillTexels([](size_t, int x, int y) { return Vec3{float(x) / 32, float(y) / 32, 0}; });
  }
  // The two rooms as brennic writes them (MAP01) and the lit square (MAP02).
  std::string WriteArchive(const std::vector<Lump>& lit) {
    // The rooms go through the real brennic program first, because brennic-view refuses a map
    // without GL nodes.
    WadBuilder().Add(TwoRooms().DoomLumps("MAP01")).WriteTo(dir.File("rooms.wad"));
    PipelineRun run = RunPipeline(dir.File("rooms.wad"), {}, dir);
    // EXPECT rather than ASSERT, since a fatal gtest assertion can't be used in a function that
    // returns a value. After a failed run the function therefore still goes on.
    EXPECT_EQ(run.program.status, 0) << run.program.out;
    ReadWad written = ReadWadFile(run.outputPath);
    WadBuilder archive;
    // The rooms come first, so decoded maps[0] is MAP01 and maps[1] is MAP02. The tests index by
    // that order.
    archive.Add(written.lumps).Add(lit);
    archive.WriteTo(dir.File("out.wad"));
    return dir.File("out.wad");
  }

  TempDir dir;
  MapData square = SplitSquareMap();
  LaidOutBake bake{8, 32};
};

TEST_F(ViewRun, PicturesAndOneLinePerMap) {
  const std::string wad = WriteArchive(LitSquareLumps(bake.Record(), "MAP02"));
  // Nothing here creates the pics folder, so the program has to do it.
  ProgramResult r = RunViewProgram({wad, "-o", dir.File("pics")}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The expected summary lines come from decoding the same archive in this process. The size must
  // be checked before maps[1] is used below.
  std::vector<DecodedOutputMap> maps = DecodeOutputMaps(wad);
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(r.out,
            SummaryLine(SummarizeMap(maps[0])) + "\n" + SummaryLine(SummarizeMap(maps[1])) + "\n");
  // The whole folder is compared, so a stray picture fails as much as a missing one. MAP01 carries
  // no lightmap and gets only its subsector picture.
  EXPECT_EQ(Pictures(dir.File("pics")),
            (std::vector<std::string>{"MAP01-subsectors.png", "MAP02-floors.png", "MAP02-page0.png",
                                      "MAP02-subsectors.png", "MAP02-view.png"}));
  const MapFrame rooms = FrameMap(maps[0]);
  Image subsectors = ReadPng(dir.File("pics/MAP01-subsectors.png"));
  EXPECT_EQ(subsectors.width, rooms.width);
  EXPECT_EQ(subsectors.height, rooms.height);
  Image page = ReadPng(dir.File("pics/MAP02-page0.png"));
  EXPECT_EQ(page.width, 32);
  EXPECT_EQ(page.height, 32);
  // 128 pixels for the square plus one margin on the left and one on the right.
  EXPECT_EQ(ReadPng(dir.File("pics/MAP02-floors.png")).width, 128 + 2 * kFrameMargin);
  const Image view = ReadPng(dir.File("pics/MAP02-view.png"));
  // The size of the view when --size is not given.
  EXPECT_EQ(view.width, 640);
  EXPECT_EQ(view.height, 400);

  // One map by its name in any case, into the current folder.
  // The view from a camera of its own, at a size of its own.
  r = RunViewProgram(
      {"--map=map02", wad, "--exposure", "2", "--size", "32x20", "--camera=40,88,41,90,-10"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, SummaryLine(SummarizeMap(maps[1])) + "\n");
  EXPECT_TRUE(std::filesystem::exists(dir.File("MAP02-page0.png")));
  // The first run left its MAP01 picture in pics, so a file here could only come from this run
  // ignoring --map.
  EXPECT_FALSE(std::filesystem::exists(dir.File("MAP01-subsectors.png")));
  const ViewScene scene = BuildViewScene(maps[1]);
  // Draws the same view in this process from the values on the command line: position 40,88,41,
  // angle 90, pitch -10, 32 by 20 pixels, exposure 2. Equal pixels show that the options arrived
  // unchanged and in the right order.
  const Image drawn =
      DrawFirstPersonView(scene, *maps[1].lightmap, Camera{{40, 88, 41}, 90, -10}, 32, 20, 2);
  const Image written = ReadPng(dir.File("MAP02-view.png"));
  EXPECT_EQ(written.width, 32);
  EXPECT_EQ(written.height, 20);
  EXPECT_TRUE(written.rgb == drawn.rgb);
}

TEST_F(ViewRun, DamagedLightmapIsReportedAndTheRestDrawn) {
  // Six bytes that are no zlib stream stand in for the lightmap of MAP02, while its other lumps
  // stay good.
  Bytes junk = {1, 2, 3, 4, 5, 6};
  const std::string wad = WriteArchive(LitSquareLumps(bake.Record(), "MAP02", &junk));
  ProgramResult r = RunViewProgram({wad}, dir);
  EXPECT_EQ(r.status, kViewExitFailure);
  // rfind with position 0 finds the text only at the very start, so this is a prefix check. What
  // zlib adds after it is left open.
  EXPECT_EQ(r.err.rfind("brennic-view: MAP02: zlib stream: ", 0), 0u) << r.err;
  // The summary line is still printed, and counts no pages for the damaged map.
  EXPECT_NE(r.out.find("MAP02: pages=0 "), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::exists(dir.File("MAP01-subsectors.png")));
  EXPECT_TRUE(std::filesystem::exists(dir.File("MAP02-subsectors.png")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("MAP02-page0.png")));
}

TEST_F(ViewRun, BadOptionsAndUnreadableInput) {
  const std::string wad = WriteArchive(LitSquareLumps(bake.Record(), "MAP02"));
  // Three bytes are too few for the 12-byte archive header.
  WriteFile(dir.File("junk.wad"), {'P', 'W', 'A'});
  // An ordinary file, used below as the -o folder, where no folder can be made.
  WriteFile(dir.File("plain"), {});
  WadBuilder().Add(TwoRooms().DoomLumps("MAP01")).WriteTo(dir.File("raw.wad"));
  const std::string usage =
      "Usage: brennic-view OUT.wad [--map NAME] [-o DIR] [--exposure X]\n"
      "                    [--camera X,Y,Z,ANGLE[,PITCH]] [--size WxH]\n";
  // Mistakes on the command line exit with 2 and repeat the usage text; files or maps that can't
  // be used exit with 20 and don't. The size 0x10 is refused as width 0 by height 10, below the
  // minimum of 1.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;  // what standard error starts with
  } cases[] = {
      {{}, 2, "brennic-view: no input file\n" + usage},
      {{wad, wad}, 2, "brennic-view: more than one input file\n" + usage},
      {{wad, "--bogus"}, 2, "brennic-view: unknown option --bogus\n" + usage},
      {{wad, "-x"}, 2, "brennic-view: unknown option -x\n" + usage},
      {{wad, "--map"}, 2, "brennic-view: --map needs a value\n" + usage},
      {{wad, "-o"}, 2, "brennic-view: -o needs a value\n" + usage},
      {{wad, "--exposure=0"},
       2,
       "brennic-view: --exposure needs a positive number, not '0'\n" + usage},
      {{wad, "--exposure", "bright"},
       2,
       "brennic-view: --exposure needs a positive number, not 'bright'\n" + usage},
      {{wad, "--camera", "1,2,3"},
       2,
       "brennic-view: --camera needs X,Y,Z,ANGLE[,PITCH], not '1,2,3'\n" + usage},
      {{wad, "--camera=1,2,3,4,5,6"},
       2,
       "brennic-view: --camera needs X,Y,Z,ANGLE[,PITCH], not '1,2,3,4,5,6'\n" + usage},
      {{wad, "--camera=1,2,x,4"},
       2,
       "brennic-view: --camera needs X,Y,Z,ANGLE[,PITCH], not '1,2,x,4'\n" + usage},
      {{wad, "--size", "640"},
       2,
       "brennic-view: --size needs WxH (1 to 8192 each), not '640'\n" + usage},
      {{wad, "--size=0x10"},
       2,
       "brennic-view: --size needs WxH (1 to 8192 each), not '0x10'\n" + usage},
      {{wad, "--size=10.5x10"},
       2,
       "brennic-view: --size needs WxH (1 to 8192 each), not '10.5x10'\n" + usage},
      {{dir.File("none.wad")}, 20, "brennic-view: " + dir.File("none.wad") + ": "},
      {{dir.File("junk.wad")}, 20, "brennic-view: " + dir.File("junk.wad") + ": "},
      {{wad, "--map", "MAP09"}, 20, "brennic-view: " + wad + ": no map is named MAP09\n"},
      {{wad, "-o", dir.File("plain")}, 20, "brennic-view: " + dir.File("plain") + ": "},
      // A map no brennic run wrote: its SSECTORS holds plain subsectors.
      {{dir.File("raw.wad")},
       20,
       "brennic-view: MAP01 has no GL nodes: compile it with brennic first\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    ProgramResult r = RunViewProgram(c.args, dir);
    EXPECT_EQ(r.status, c.status);
    // Only as much as the case lists is compared, so wording after a file name may vary. If the
    // output is shorter, substr returns what there is and the comparison fails.
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    EXPECT_EQ(r.out, "");
  }
  // Help that was asked for is a success and goes to standard output, unlike the usage text after
  // a mistake.
  ProgramResult help = RunViewProgram({"--help"}, dir);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, usage);
}

// Characters of the map name that don't suit a file name become one underscore apiece, so "../X
// Y*" turns into "___X_Y_" and can't leave the folder. The folder itself is kept as given, and a
// slash at its end is not doubled.
TEST(PicturePath, MapNamesBecomePlainFileNames) {
  EXPECT_EQ(PicturePath("pics", "MAP01", "page3"), "pics/MAP01-page3.png");
  EXPECT_EQ(PicturePath("a/b/", "E1M1", "floors"), "a/b/E1M1-floors.png");
  EXPECT_EQ(PicturePath(".", "../X Y*", "subsectors"), "./___X_Y_-subsectors.png");
}

}  // namespace
}  // namespace brennic::test
