// A file panel the attachment tests answer themselves.
#pragma once

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "attachments/sources/import_sources.h"

namespace vellumo::testing {

// The open-file panel, answered by the test; `whileOpen` runs while it is
// open (a real panel's focus would take the caret away meanwhile).
class AnsweredPanels final : public FilePanels {
 public:
  QCoro::Task<std::vector<std::filesystem::path>> openFile(std::vector<FileTypeGroup> groups) override {
    asked.push_back(std::move(groups));
    if (whileOpen) whileOpen();
    co_return std::vector<std::filesystem::path>(answer);  // a copy: co_return would move the member
  }
  std::vector<std::filesystem::path> answer;
  std::vector<std::vector<FileTypeGroup>> asked;
  std::function<void()> whileOpen;
};

}  // namespace vellumo::testing
