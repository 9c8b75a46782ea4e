/*
 * Claims a randomly named folder in the system's temporary directory and deletes it when the
 * object goes.
 */
#include "support/temp_folder.h"

#include <random>
#include <string>

namespace vellumo::testing {

TempFolder::TempFolder() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto candidate = base / ("vellumo-test-" + std::to_string(random()) + std::to_string(random()));
    // False means the name was taken, so another is drawn.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace vellumo::testing
