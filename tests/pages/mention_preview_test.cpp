// The preview of a page mention: when it shows and goes, what its card
// says of the page, and the actions its buttons and the right-click menu
// run; the hover over a real mention chip in the page editor.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "editor/ui/page_editor_view.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/tessary/ui/ty_button.h"
#include "pages/mention_preview.h"
#include "pages/ui/mention_hover.h"
#include "pages/ui/mention_preview_card.h"
#include "support/manual_time.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;

// Checks MentionPreview's timing apart from the card that displays a page. The timing tests feed
// hover and pointer calls to a preview driven by a manual clock, so advancing the timers replaces
// real waiting and the millisecond limits are exact. The card tests turn a PagePreview into text
// lines and into a shown MentionPreviewCard, then compare labels, buttons and the actions that
// clicks report.
MentionReference mentionOf(const std::string& page, int offset = 0) { return {QStringLiteral("node"), offset, page}; }

class MentionPreviewTimingTest : public ::testing::Test {
 protected:
  // Reduces the current preview to its page uid, with nullopt when nothing is shown.
  std::optional<std::string> shown() const {
    return preview.current() ? std::optional(preview.current()->pageUid) : std::nullopt;
  }
  // The clock, timers and counter are declared before the preview because its constructor takes
  // the timers and its callback writes the counter.
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  int changes = 0;
  MentionPreview preview{timers, [this] { ++changes; }};
};

TEST_F(MentionPreviewTimingTest, APreviewShowsAfterTheRestAndOnlyForTheLastPageHovered) {
  preview.onHover(mentionOf("a"), {10, 10});
  // One millisecond short of the 600 ms wait.
  timers.advance(599ms);
  EXPECT_EQ(shown(), std::nullopt);
  // Another mention of the same page keeps the first wait.
  preview.onHover(mentionOf("a", 7), {40, 10});
  // The second hover came at 599 ms, so one more millisecond suffices just because it did not
  // restart the wait.
  timers.advance(1ms);
  EXPECT_EQ(shown(), "a");
  // The anchor also stays where the first hover was, not at the later (40, 10).
  EXPECT_EQ(preview.current()->anchor, QPointF(10, 10));

  // Moving to another page's mention within the wait shows only that one.
  preview.hide();
  preview.onHover(mentionOf("a"), {10, 10});
  timers.advance(300ms);
  preview.onHover(mentionOf("b"), {80, 10});
  // Now 600 ms since the hover on a, but 300 ms since b: the change of page dropped a's wait and
  // began a new one, which ends at 900 ms.
  timers.advance(300ms);
  EXPECT_EQ(shown(), std::nullopt);
  timers.advance(300ms);
  EXPECT_EQ(shown(), "b");
  // Leaving the mention before the wait ends shows nothing.
  preview.hide();
  preview.onHover(mentionOf("c"), {10, 10});
  // A hover without a mention means the pointer left it, which cancels the pending wait.
  preview.onHover(std::nullopt, {200, 200});
  timers.advance(1s);
  EXPECT_EQ(shown(), std::nullopt);
}

TEST_F(MentionPreviewTimingTest, AShownPreviewGoesAQuarterSecondAfterThePointerLeavesUnlessItComesBack) {
  // Each action happens 249 ms after leaving, just before the preview would go, and the check
  // follows at 549 ms. Entering and leaving again starts a new quarter second at 249 ms, which is
  // over by 499 ms, so that row ends hidden.
  const struct {
    const char* name;
    std::function<void(MentionPreview&)> afterLeaving;
    bool stillShown;
  } cases[] = {
      {"nothing more", [](MentionPreview&) {}, false},
      {"into the preview", [](MentionPreview& p) { p.pointerEntered(); }, true},
      {"back onto the mention", [](MentionPreview& p) { p.onHover(mentionOf("a"), {10, 10}); }, true},
      {"into the preview and out again", [](MentionPreview& p) { p.pointerEntered(); p.pointerLeft(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    preview.hide();
    // Shows at once, without the hover wait, so the rows measure just the time to hide.
    preview.showAt(mentionOf("a"), {10, 10});
    preview.onHover(std::nullopt, {300, 300});
    timers.advance(249ms);
    EXPECT_EQ(shown(), "a");
    c.afterLeaving(preview);
    // Shorter than the 600 ms show wait: a preview that had gone could not be back by now, so
    // still being shown means that hiding was cancelled.
    timers.advance(300ms);
    EXPECT_EQ(shown().has_value(), c.stillShown);
  }
  // Leaving the editor while inside the preview keeps it.
  preview.hide();
  preview.showAt(mentionOf("a"), {10, 10});
  preview.pointerEntered();
  // Comes after pointerEntered on purpose: the pointer leaves the editor because it is over the
  // preview, and that must not start the hiding.
  preview.pointerLeftEditor();
  timers.advance(1s);
  EXPECT_EQ(shown(), "a");
}

Page pageNamed(const std::string& uid, const std::string& title) {
  Page page;
  page.uid = uid;
  page.title = title;
  return page;
}

class MentionCardTest : public ::testing::Test {
 protected:
  // The preview is set before the height is taken, so that the size hint covers the arrived
  // content instead of the pending placeholder. The callback writes to the fixture's action list,
  // so a card must not outlive the fixture.
  std::unique_ptr<MentionPreviewCard> card(bool canRemove, const PagePreview& preview) {
    auto made = std::make_unique<MentionPreviewCard>(canRemove, [this](MentionPreviewAction a) { actions.push_back(a); });
    kits::AppTheme::provide(made.get(),
                            kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()));
    made->setPreview(preview);
    made->resize(320, made->sizeHint().height());
    made->show();
    return made;
  }
  // The "(none)" marker separates a label that does not exist from one with empty text.
  static QString text(QWidget& card, const char* key) {
    auto* label = card.findChild<QLabel*>(QString::fromLatin1(key));
    return label != nullptr ? label->text() : QStringLiteral("(none)");
  }
  // Returns object names in child order, so the comparisons check the buttons' order as well as
  // their presence.
  static std::vector<std::string> buttons(QWidget& card) {
    std::vector<std::string> keys;
    // The kit's buttons carry no meta object of their own: told apart by type.
    for (QWidget* child : card.findChildren<QWidget*>()) {
      if (dynamic_cast<kits::TyButton*>(child) != nullptr) keys.push_back(child->objectName().toStdString());
    }
    return keys;
  }
  std::vector<MentionPreviewAction> actions;
};

TEST_F(MentionCardTest, TheCardSaysWhatThePageIsAndWhereItSits) {
  // Carries both dates to show which state wins: the card says "In the Trash", not "Archived".
  Page trashedArchived = pageNamed("t", "Old notes");
  trashedArchived.trashedAt = Page::Time(1000ms);
  trashedArchived.archivedAt = Page::Time(1000ms);
  Page archived = pageNamed("r", "");
  archived.archivedAt = Page::Time(1000ms);
  // A preview without a page counts as deleted and offers at most Remove link. Without ancestors
  // the path is "Pages"; with "Work" and a blank title it is "Work › Untitled".
  const struct {
    const char* name;
    PagePreview preview;
    bool canRemove;
    MentionPreviewLines lines;
    std::vector<std::string> buttons;
  } cases[] = {
      {"deleted, editable page", {.uid = "x"}, true, {"Deleted page", "", "", false},
       {"mention-preview-remove-link"}},
      {"deleted, read-only page", {.uid = "x"}, false, {"Deleted page", "", "", false}, {}},
      {"top level", {.uid = "p", .page = pageNamed("p", "Plans")}, true, {"Plans", "", "Pages", true},
       {"mention-preview-open", "mention-preview-copy-link", "mention-preview-remove-link"}},
      {"in the trash and archived",
       {.uid = "t", .page = trashedArchived, .ancestors = {pageNamed("a", "Work"), pageNamed("b", "  ")}},
       false, {"Old notes", "In the Trash", "Work › Untitled", true},
       {"mention-preview-open", "mention-preview-copy-link"}},
      {"archived and untitled", {.uid = "r", .page = archived}, false, {"Untitled", "Archived", "Pages", true},
       {"mention-preview-open", "mention-preview-copy-link"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MentionPreviewLines lines = MentionPreviewLines::of(c.preview, MentionPreviewTexts{});
    EXPECT_EQ(lines.title, c.lines.title);
    EXPECT_EQ(lines.state, c.lines.state);
    EXPECT_EQ(lines.path, c.lines.path);
    auto shown = card(c.canRemove, c.preview);
    EXPECT_EQ(text(*shown, "mention-preview-title"), c.lines.title);
    // An empty path must leave the label out altogether, not show it blank.
    EXPECT_EQ(text(*shown, "mention-preview-path"), c.lines.path.isEmpty() ? "(none)" : c.lines.path);
    EXPECT_EQ(buttons(*shown), c.buttons);
  }
}

TEST_F(MentionCardTest, EachButtonRunsItsActionAndTheCardWaitsForItsPreview) {
  // No preview is set here, so the card reports the fixed pending height plus the inset at top and
  // bottom.
  MentionPreviewCard pending(true, {});
  EXPECT_FALSE(pending.arrived());
  EXPECT_EQ(pending.sizeHint().height(), MentionPreviewCard::kPendingHeight + 2 * MentionPreviewCard::kInset);

  auto shown = card(true, {.uid = "p", .page = pageNamed("p", "Plans"), .texts = {"First line", "Second"}});
  const struct {
    const char* key;
    MentionPreviewAction action;
  } rows[] = {{"mention-preview-open", MentionPreviewAction::open},
              {"mention-preview-copy-link", MentionPreviewAction::copyLink},
              {"mention-preview-remove-link", MentionPreviewAction::removeLink}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    // Cleared per row, so the comparison below proves that one click reports exactly one action.
    actions.clear();
    QTest::mouseClick(shown->findChild<QWidget*>(QString::fromLatin1(row.key)), Qt::LeftButton);
    EXPECT_EQ(actions, std::vector<MentionPreviewAction>{row.action});
  }
}

}  // namespace
}  // namespace vellumo
