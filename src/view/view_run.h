// brennic-view: the command line, and the pictures and summary lines of
// every map (or the one named) of an archive that brennic wrote.
//
//   brennic-view OUT.wad [--map NAME] [-o DIR] [--exposure X]
//                [--camera X,Y,Z,ANGLE[,PITCH]] [--size WxH]
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "view/first_person_view.h"

namespace brennic {

inline constexpr int kViewExitBadOptions = 2;
inline constexpr int kViewExitFailure = 20;

struct ViewOptions {
  std::string input;
  std::optional<std::string> map;
  std::string outputDir = ".";
  float exposure = 1;
  // The first-person view's eye; none: each map's player start.
  std::optional<Camera> camera;
  int viewWidth = 640, viewHeight = 400;
};

// The file a picture of `map` goes to: "<DIR>/<MAP>-<what>.png", with any
// character of the map's name other than letters, digits, '_' and '-' made '_'.
std::string PicturePath(const std::string& dir, const std::string& map, const std::string& what);

// argv[0] is the program's name. Returns the exit status.
int RunView(const std::vector<std::string>& args);

}  // namespace brennic
