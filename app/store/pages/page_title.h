// PageTitle: the stored form of typed titles and the name a page is shown by.
#pragma once

#include <optional>
#include <string>

#include "store/pages/page.h"

namespace vellumo {

// The two localized texts a display name may need; the caller takes them
// from the catalogues of the current language.
struct PageTitleTexts {
  std::string topLevel;  // names the top level (as a move destination, in path lines)
  std::string untitled;  // a page whose title is blank
};

struct PageTitle {
  // Titles longer than this many code points are cut: a title is a line,
  // not a body, and every list shows it whole.
  static constexpr std::size_t kMaxCodePoints = 300;

  // Every line feed becomes one space (carriage returns stay); then the text
  // is cut to its first kMaxCodePoints code points. Precondition: `title`
  // is UTF-8.
  static std::string normalize(const std::string& title);
  // None: the top-level name; a title blank after trimming: the untitled
  // text; otherwise the title as stored, untrimmed.
  static std::string display(const std::optional<Page>& page, const PageTitleTexts& texts);
};

}  // namespace vellumo
