// PagePreviewText: what a link preview shows of a page.
#pragma once

#include <QCoroTask>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/pages/page.h"

namespace vellumo {

class AppDatabase;
class SqlSession;

struct PagePreview {
  std::string uid;
  std::optional<Page> page;
  std::vector<Page> ancestors;  // root first
  std::vector<std::string> texts;  // up to kTexts non-empty block texts, white space collapsed
  std::int64_t linking = 0;        // distinct other pages linking here
  std::int64_t linked = 0;         // distinct other pages this one links to
  friend bool operator==(const PagePreview&, const PagePreview&) = default;
};

class PagePreviewText {
 public:
  static constexpr std::size_t kTexts = 3;

  // Borrows `database`, which must outlive this object.
  explicit PagePreviewText(AppDatabase& database) : database_(database) {}
  PagePreviewText(const PagePreviewText&) = delete;
  PagePreviewText& operator=(const PagePreviewText&) = delete;

  // A page that does not exist gives the uid alone with both counts 0.
  QCoro::Task<PagePreview> call(std::string uid);
  static PagePreview read(SqlSession& session, const std::string& uid);

 private:
  AppDatabase& database_;
};

}  // namespace vellumo
