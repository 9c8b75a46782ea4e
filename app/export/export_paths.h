// ExportPaths: paths between the files of one export, all relative to the
// export's root folder and separated by "/".
#pragma once

#include <string>
#include <string_view>

namespace vellumo {

struct ExportPaths {
  // The path that leads from folder `from` (the empty text for the root) to
  // the file `to`: ".." for each folder of `from` below the part both
  // share, then the rest of `to`. From the root `to` comes back unchanged.
  static std::string relative(std::string_view from, std::string_view to);
};

}  // namespace vellumo
