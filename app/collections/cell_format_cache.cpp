#include "collections/cell_format_cache.h"

#include <unicode/numfmt.h>

namespace vellumo {

CellFormatCache& CellFormatCache::shared() {
  static CellFormatCache instance;
  return instance;
}

const std::string& CellFormatCache::numberLocale(const std::string& locale) {
  std::lock_guard lock(mutex_);
  if (const auto found = numberLocales_.find(locale); found != numberLocales_.end()) return found->second;
  std::string chosen = "en";
  int32_t count = 0;
  const icu::Locale* available = icu::NumberFormat::getAvailableLocales(count);
  for (int32_t i = 0; i < count; ++i) {
    if (locale == available[i].getName()) {
      chosen = locale;
      break;
    }
  }
  return numberLocales_.emplace(locale, std::move(chosen)).first->second;
}

const CellFormatCache::NumberFormatter& CellFormatCache::number(const std::string& key,
                                                                const std::function<NumberFormatter()>& make) {
  std::lock_guard lock(mutex_);
  auto& slot = numbers_[key];
  if (!slot) slot = std::make_unique<NumberFormatter>(make());
  return *slot;
}

const std::string& CellFormatCache::datePattern(const std::string& key, const std::function<std::string()>& make) {
  std::lock_guard lock(mutex_);
  if (const auto found = dates_.find(key); found != dates_.end()) return found->second;
  return dates_.emplace(key, make()).first->second;
}

std::size_t CellFormatCache::builtCount() {
  std::lock_guard lock(mutex_);
  return numbers_.size() + dates_.size();
}

}  // namespace vellumo
