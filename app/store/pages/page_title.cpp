#include "store/pages/page_title.h"

#include <algorithm>

#include <QString>

namespace vellumo {
namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The byte length of the first `count` code points of `text`.
std::size_t prefixBytes(const std::string& text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isContinuationByte(text[i])) continue;
    if (seen == count) return i;
    ++seen;
  }
  return text.size();
}

// Unicode white space counts, as in the title field (no-break and ideographic
// spaces too).
bool isBlank(const std::string& text) { return QString::fromStdString(text).trimmed().isEmpty(); }

}  // namespace

std::string PageTitle::normalize(const std::string& title) {
  std::string out = title;
  std::replace(out.begin(), out.end(), '\n', ' ');
  out.resize(prefixBytes(out, kMaxCodePoints));
  return out;
}

std::string PageTitle::display(const std::optional<Page>& page, const PageTitleTexts& texts) {
  if (!page) return texts.topLevel;
  if (isBlank(page->title)) return texts.untitled;
  return page->title;
}

}  // namespace vellumo
