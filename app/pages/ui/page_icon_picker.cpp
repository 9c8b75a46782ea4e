/*
 * Lets the user choose a page icon from a grid, by typing an emoji or at random, and reports a
 * single answer. The constructor builds both tabs from the start state of the current icon, and
 * each way of choosing ends in applyOnce, which lets the first answer through. In open that answer
 * travels as the popover's string list result and is turned back into an IconChoice for the
 * caller.
 */
#include "pages/ui/page_icon_picker.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "kits/fenwyk/ui/fw_icon_picker.h"
#include "kits/tessary/ui/ty_anchored_popover_route.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_scrollbar.h"
#include "kits/tessary/ui/ty_text_field.h"

namespace vellumo {

PageIconPicker::PageIconPicker(const std::optional<QString>& current, PageIconPickerTexts texts, std::mt19937 random,
                               std::function<void(std::optional<QString>)> apply, QWidget* parent)
    : QWidget(parent), random_(random), apply_(std::move(apply)) {
  setObjectName(QStringLiteral("page-icon-picker"));
  const IconPickerStart start = PageIconChoice::start(current);
  // Set before the tab buttons are made, because tabKind compares against it and the member has no
  // initial value of its own.
  tab_ = start.tab;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kInset, kInset, kInset, kInset);
  column->setSpacing(0);

  auto* tabs = new QHBoxLayout;
  tabs->setSpacing(4);
  // Made in the kind of the starting tab: a button's fill eases from the
  // kind it had when it was first enabled, which would show the selected
  // tab washed out while it runs.
  iconsTab_ = new kits::TyButton(texts.iconsTab, tabKind(IconPickerTab::icons), this);
  iconsTab_->setObjectName(QStringLiteral("page-icon-tab-icons"));
  iconsTab_->setOnPressed([this] { selectTab(IconPickerTab::icons); });
  emojiTab_ = new kits::TyButton(texts.emojiTab, tabKind(IconPickerTab::emoji), this);
  emojiTab_->setObjectName(QStringLiteral("page-icon-tab-emoji"));
  emojiTab_->setOnPressed([this] { selectTab(IconPickerTab::emoji); });
  tabs->addWidget(iconsTab_, 1);
  tabs->addWidget(emojiTab_, 1);
  column->addLayout(tabs);
  column->addSpacing(12);

  // The order of the pages matters: the icon grid is added first (index 0) and the emoji page
  // second (index 1), and selectTab uses the tab's number as the index. A new tab needs its page
  // at the matching place.
  pages_ = new QStackedWidget(this);
  column->addWidget(pages_, 1);

  auto* scroll = new QScrollArea(pages_);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The kit's thin bar over the grid's edge instead of the platform's.
  kits::TyScrollbar::decorate(scroll);
  auto* grid = new kits::FwIconPicker(scroll);
  grid->setObjectName(QStringLiteral("page-icon-grid"));
  std::vector<kits::FwIconChoice> choices;
  for (const IconOption& option : PageIconChoice::gridOptions(texts.iconLabel)) {
    choices.push_back({option.name, option.icon, option.label});
  }
  grid->build(choices, start.selectedName,
              [this](const QString& name) { applyOnce(PageIconChoice::kitIconValue(name)); });
  scroll->setWidget(grid);
  pages_->addWidget(scroll);

  auto* emojiPage = new QWidget(pages_);
  auto* emojiColumn = new QVBoxLayout(emojiPage);
  emojiColumn->setContentsMargins(0, 0, 0, 0);
  emojiColumn->setSpacing(8);
  emoji_ = new kits::TyTextField(emojiPage);
  emoji_->setObjectName(QStringLiteral("page-icon-emoji"));
  emoji_->setPlaceholder(texts.emojiHint);
  emoji_->setSemanticLabel(texts.emojiHint);
  emoji_->setText(start.emojiField);
  emoji_->setOnChanged([this](const QString&) { emojiEdited(); });
  // Enter in the field applies the emoji directly. Text that yields no emoji value is ignored, and
  // the single answer is not used up.
  emoji_->setOnSubmitted([this](const QString& text) {
    if (std::optional<QString> value = PageIconChoice::emojiValue(text)) applyOnce(*value);
  });
  emojiColumn->addWidget(emoji_);
  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  useEmoji_ = new kits::TyButton(texts.useEmoji, kits::TyButtonKind::primary, emojiPage);
  useEmoji_->setObjectName(QStringLiteral("page-icon-apply-emoji"));
  auto* randomButton = new kits::TyButton(texts.random, kits::TyButtonKind::secondary, emojiPage);
  randomButton->setObjectName(QStringLiteral("page-icon-random"));
  randomButton->setIcon(kits::FwIcons::dice);
  // Applies the drawn icon at once; it is not put in the field or the grid for a second look.
  randomButton->setOnPressed([this] { applyOnce(PageIconChoice::randomValue(random_)); });
  row->addWidget(useEmoji_);
  row->addWidget(randomButton);
  row->addStretch(1);
  emojiColumn->addLayout(row);
  emojiColumn->addStretch(1);
  pages_->addWidget(emojiPage);

  // Shown when the start state allows a removal. Its answer is an empty optional, which is an
  // answer like the others and so also goes through applyOnce.
  if (start.canRemove) {
    column->addSpacing(12);
    auto* remove = new kits::TyButton(texts.removeIcon, kits::TyButtonKind::text, this);
    remove->setObjectName(QStringLiteral("page-icon-remove"));
    remove->setOnPressed([this] { applyOnce(std::nullopt); });
    column->addWidget(remove, 0, Qt::AlignLeft);
  }
  // The field got its starting text before its change callback was set, so the emoji button's
  // state has to be worked out here once. selectTab then brings the starting page to the front,
  // and focuses the field if that is the emoji tab.
  emojiEdited();
  selectTab(tab_);
}

kits::TyButtonKind PageIconPicker::tabKind(IconPickerTab tab) const {
  return tab == tab_ ? kits::TyButtonKind::primary : kits::TyButtonKind::secondary;
}

// Stores the tab first, since both tabKind calls read it: with emoji selected, the emoji button
// becomes primary and the icons button secondary.
void PageIconPicker::selectTab(IconPickerTab tab) {
  tab_ = tab;
  iconsTab_->setKind(tabKind(IconPickerTab::icons));
  emojiTab_->setKind(tabKind(IconPickerTab::emoji));
  pages_->setCurrentIndex(int(tab));
  if (tab == IconPickerTab::emoji) emoji_->input()->setFocus();
}

void PageIconPicker::emojiEdited() {
  // Without an emoji the button has no action, which disables it.
  if (PageIconChoice::emojiValue(emoji_->text())) {
    // The press reads the field again instead of keeping the value found now, so it applies what
    // the field holds at that moment.
    useEmoji_->setOnPressed([this] {
      if (std::optional<QString> value = PageIconChoice::emojiValue(emoji_->text())) applyOnce(*value);
    });
  } else {
    useEmoji_->setOnPressed({});
  }
}

// The flag is raised before the callback runs and is never lowered, so a second press while the
// popover is closing, or a call made from inside the callback, is dropped. A picker therefore
// serves one choice; a new choice needs a new picker.
void PageIconPicker::applyOnce(std::optional<QString> value) {
  if (applied_) return;
  applied_ = true;
  if (apply_) apply_(std::move(value));
}

PageIconPickerTexts PageIconPicker::textsOf(const AppLocalizations& app) {
  PageIconPickerTexts texts;
  texts.title = app.pageIconLabel();
  texts.iconsTab = app.iconsTab();
  texts.emojiTab = app.emojiTab();
  texts.emojiHint = app.typeAnEmoji();
  texts.useEmoji = app.useThisEmoji();
  texts.random = app.randomIcon();
  texts.removeIcon = app.removeIcon();
  return texts;
}

void PageIconPicker::open(QWidget* anchor, const std::optional<QString>& current, const PageIconPickerTexts& texts,
                          std::function<void(IconChoice)> done) {
  // The picker's callback needs the popover, but the popover is opened with the picker already
  // made. Both share this holder, which is empty at first and filled below. The QPointer inside
  // clears itself when the popover is destroyed, and a late answer is then ignored.
  auto popover = std::make_shared<QPointer<kits::TyAnchoredPopoverRoute>>();
  auto* picker = new PageIconPicker(current, texts, std::mt19937(std::random_device{}()),
                                    [popover](std::optional<QString> value) {
                                      if (!*popover) return;
                                      // An empty list removes the icon; a dismissed popover has no list.
                                      (*popover)->finish(value ? QStringList{*value} : QStringList{});
                                    });
  // The popover is as tall as its content asks; the grid's scroll view asks
  // for little, so the picker keeps its full size (inside the popover's
  // one-pixel border).
  picker->setMinimumHeight(kHeight - 2);
  *popover = kits::TyAnchoredPopoverRoute::open(anchor, picker, kWidth, kHeight, texts.title,
                                           [done = std::move(done)](const QVariant& result) {
                                             if (!done) return;
                                             // Three results are told apart: no valid result means
                                             // dismissed, an empty list gives chosen true with no
                                             // value, and a list of one string gives chosen true
                                             // with that string. Testing only for an empty list
                                             // would turn a dismissal into a removal.
                                             if (!result.isValid()) {
                                               done(IconChoice{});
                                               return;
                                             }
                                             const QStringList values = result.toStringList();
                                             done(IconChoice{.chosen = true,
                                                             .value = values.isEmpty()
                                                                          ? std::nullopt
                                                                          : std::optional(values.front())});
                                           });
}

}  // namespace vellumo
