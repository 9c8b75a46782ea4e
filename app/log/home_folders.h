// HomeFolders: takes the user's name out of the paths a text carries.
//
// Stack lines and file names hold absolute paths, and a path under a home
// folder names its user. What leaves this computer (crash reports) and what
// the user may hand on (logs/app.log) carries "~/" in its place. Pure; safe
// on any thread.
#pragma once

#include <string>

namespace vellumo {

struct HomeFolders {
  // Each "/Users/<name>/", "/home/<name>/" or "C:\Users\<name>\" becomes "~/".
  static std::string shortened(const std::string& text);
};

}  // namespace vellumo
