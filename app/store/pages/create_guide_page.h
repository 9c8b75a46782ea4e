// CreateGuidePage: the guide page, built from block specs the pages feature
// takes from the localized guide texts.
#pragma once

#include <QCoroTask>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/blocks/block_text.h"
#include "store/pages/page.h"

namespace vellumo {

class PageRepository;
class SaveBlocks;
class UnitOfWork;

struct GuideBlockSpec {
  std::string type;
  int depth = 0;
  BlockText text;
  nlohmann::ordered_json props = nlohmann::ordered_json::object();
};

class CreateGuidePage {
 public:
  static constexpr const char* kIcon = "emoji:\xF0\x9F\xA7\xAD";  // U+1F9ED compass

  // Borrows all three, which must outlive this object.
  CreateGuidePage(const PageRepository& pages, SaveBlocks& blocks, UnitOfWork& unitOfWork)
      : pages_(pages), blocks_(blocks), unitOfWork_(unitOfWork) {}
  CreateGuidePage(const CreateGuidePage&) = delete;
  CreateGuidePage& operator=(const CreateGuidePage&) = delete;

  // One "pages" unit: a top-level page after the last one, with the
  // normalised title and the compass icon, holding one block per spec in
  // order (keys "a0", "a1", …).
  QCoro::Task<Page> call(std::string title, std::vector<GuideBlockSpec> specs);

 private:
  const PageRepository& pages_;
  SaveBlocks& blocks_;
  UnitOfWork& unitOfWork_;
};

}  // namespace vellumo
