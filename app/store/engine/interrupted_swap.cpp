#include "store/engine/interrupted_swap.h"

#include <string>
#include <system_error>

namespace vellumo {

namespace fs = std::filesystem;

int InterruptedSwap::recover(const fs::path& supportFolder) {
  const fs::path tmp = supportFolder / "tmp";
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(tmp, error))) return 0;
  int restored = 0;
  for (const auto& entry : fs::directory_iterator(tmp, error)) {
    if (!entry.is_directory(error) || !entry.path().filename().string().starts_with(kAsidePrefix)) continue;
    for (std::string_view name : kNames) {
      const fs::path kept = entry.path() / name;
      if (!fs::exists(fs::symlink_status(kept, error))) continue;
      // What the swap had moved in already is a copy of the backup, which
      // is still where the user keeps it.
      const fs::path live = supportFolder / name;
      fs::remove_all(live);
      fs::rename(kept, live);
      ++restored;
    }
  }
  return restored;
}

}  // namespace vellumo
