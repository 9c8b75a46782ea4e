// GuidePage: the blocks of the guide page in the catalogue's language, for
// CreateGuidePage. The texts are the core catalogue's guide texts; the two
// that hold a bold word get it where the language's grammar puts it.
#pragma once

#include <QCoroTask>
#include <QPointer>

#include <optional>
#include <string>
#include <vector>

#include "store/pages/create_guide_page.h"

namespace vellumo {

class PageActions;
class VellumoCoreLocalizations;

struct GuidePage {
  static constexpr std::size_t kBlockCount = 18;

  // The page's title ("Vellumo Guide").
  static std::string title(const VellumoCoreLocalizations& texts);
  // The guide's blocks in order, all at depth 0.
  static std::vector<GuideBlockSpec> blocks(const VellumoCoreLocalizations& texts);
  // `text` split at every NUL character, with `word` in bold between every
  // two parts; empty parts vanish.
  static BlockText withBold(const std::string& text, const std::string& word);
  // Creates the guide page in the catalogue's language and opens it as
  // the page actions open what they create (their notices over `view`).
  // Both collaborators must outlive the task.
  static QCoro::Task<std::optional<Page>> createAndOpen(PageActions& actions, CreateGuidePage& guide,
                                                        QPointer<QObject> view, const VellumoCoreLocalizations& texts);
};

}  // namespace vellumo
