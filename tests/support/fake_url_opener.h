// FakeUrlOpener: records the addresses it is asked to open and answers as
// told, in place of the system's URL handling.
#pragma once

#include <vector>

#include "platform/external_links.h"

namespace vellumo::testing {

class FakeUrlOpener final : public ExternalLinks {
 public:
  bool open(const QUrl& url) override {
    opened.push_back(url);
    return accepts;
  }
  std::vector<QUrl> opened;
  bool accepts = true;
};

}  // namespace vellumo::testing
