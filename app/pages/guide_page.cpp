/*
 * Builds the guide page's title and blocks from the localized texts and hands them to the store
 * through the page actions. Texts become UTF-8 and then normalized runs; two of them are requested
 * with a NUL where a word belongs, and the split at that NUL puts the bold word in. The catalogue
 * is read before the task is returned, so it need not outlive the call.
 */
#include "pages/guide_page.h"

#include "model/blocks/inline_run.h"
#include "l10n/vellumo_core_localizations.h"
#include "pages/page_actions.h"

namespace vellumo {
namespace {

// Where a catalogue text takes its bold word.
const QString kGuideWordSlot(QChar(u'\0'));

// toStdString keeps embedded NULs, which the bold split depends on; a conversion through a C
// string would end the text at the slot.
std::string guideUtf8(const QString& text) { return text.toStdString(); }

GuideBlockSpec guidePlain(const char* type, const QString& text,
                          nlohmann::ordered_json props = nlohmann::ordered_json::object()) {
  return {.type = type, .text = BlockText::normalize({TextRun(guideUtf8(text))}), .props = std::move(props)};
}

GuideBlockSpec guideBold(const char* type, const QString& text, const QString& word) {
  return {.type = type, .text = GuidePage::withBold(guideUtf8(text), guideUtf8(word))};
}

}  // namespace

std::string GuidePage::title(const VellumoCoreLocalizations& texts) { return guideUtf8(texts.guideTitle()); }

BlockText GuidePage::withBold(const std::string& text, const std::string& word) {
  std::vector<InlineRun> runs;
  std::size_t start = 0;
  // Searching bytes is enough: in UTF-8 a zero byte occurs only as U+0000, so no character is cut.
  // With "See \0 now" and "Map" the runs are "See ", bold "Map" and " now"; without a NUL the
  // whole text is one plain run.
  for (std::size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', start)) {
    runs.emplace_back(TextRun(text.substr(start, at - start)));
    runs.emplace_back(TextRun(word, {TextMark::bold}));
    start = at + 1;
  }
  runs.emplace_back(TextRun(text.substr(start)));
  return BlockText::normalize(std::move(runs));
}

std::vector<GuideBlockSpec> GuidePage::blocks(const VellumoCoreLocalizations& t) {
  nlohmann::ordered_json callout = {{"icon", "emoji:\xF0\x9F\x92\xA1"}, {"color", "yellow"}};  // U+1F4A1 bulb
  nlohmann::ordered_json todo = {{"checked", false}};
  // kBlockCount states this list's length, 18; a block added or removed here changes it too.
  return {
      guidePlain("callout", t.guideDataCallout(), std::move(callout)),
      guidePlain("heading2", t.guideWriteHeading()),
      guidePlain("paragraph", t.guideWriteIntro()),
      guidePlain("bulleted", t.guideHeadingShortcut()),
      guidePlain("bulleted", t.guideListShortcut()),
      guidePlain("bulleted", t.guideTodoShortcut()),
      guidePlain("bulleted", t.guideQuoteShortcut()),
      guidePlain("bulleted", t.guideSlashTip()),
      guidePlain("heading2", t.guideLinkHeading()),
      guideBold("paragraph", t.guideLinkHowTo(kGuideWordSlot), t.guideConnections()),
      guidePlain("todo", t.guideTryIt(), std::move(todo)),
      guidePlain("heading2", t.guideOrganizeHeading()),
      guidePlain("bulleted", t.guideSubpagesTip()),
      guidePlain("bulleted", t.guideLongPressTip()),
      guidePlain("bulleted", t.guideCollectionsTip()),
      guidePlain("heading2", t.guideFindHeading()),
      guidePlain("bulleted", t.guideSearchTip()),
      guideBold("bulleted", t.guideMapTip(kGuideWordSlot), t.guideMapName()),
  };
}

QCoro::Task<std::optional<Page>> GuidePage::createAndOpen(PageActions& actions, CreateGuidePage& guide,
                                                           QPointer<QObject> view,
                                                           const VellumoCoreLocalizations& texts) {
  // The closure owns the title and blocks, so it does not depend on this call's locals; the use
  // case is held by pointer only.
  return actions.runAndOpen(std::move(view), [guide = &guide, title = title(texts), blocks = blocks(texts)] {
    return guide->call(title, blocks);
  });
}

}  // namespace vellumo
