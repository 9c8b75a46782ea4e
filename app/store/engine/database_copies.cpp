#include "store/engine/database_copies.h"

#include <algorithm>
#include <vector>

#include "store/engine/schema.h"

namespace vellumo {

std::string DatabaseCopies::stamp(std::chrono::sys_time<std::chrono::milliseconds> now) {
  const auto day = std::chrono::floor<std::chrono::days>(now);
  const std::chrono::year_month_day date(day);
  const std::chrono::hh_mm_ss time(std::chrono::floor<std::chrono::seconds>(now - day));
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02u%02u%02d%02d%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return std::string(text).substr(0, 14);
}

std::string DatabaseCopies::fileName(int storedVersion, std::chrono::sys_time<std::chrono::milliseconds> now) {
  return "vellumo-" + std::to_string(storedVersion) + "-" + std::to_string(Schema::kVersion) + "-" + stamp(now) +
         ".sqlite";
}

void DatabaseCopies::prune(const std::filesystem::path& folder) {
  struct Copy {
    std::string key;
    std::filesystem::path path;
  };
  std::vector<Copy> copies;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("vellumo-") || !name.ends_with(".sqlite")) continue;
    const std::string stem = entry.path().stem().string();
    const auto dash = stem.rfind('-');
    copies.push_back({dash == std::string::npos ? stem : stem.substr(dash + 1), entry.path()});
  }
  std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) { return a.key > b.key; });
  for (std::size_t i = kKept; i < copies.size(); ++i) std::filesystem::remove(copies[i].path);
}

}  // namespace vellumo
