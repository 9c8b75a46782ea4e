/*
 * Fills the Mentions tab once, in its constructor, with either a hint or a row per backlink in the
 * order given. It has no update path: other backlinks need a new list.
 */
#include "shell/inspector/ui/inspector_mentions_list.h"

#include <QVBoxLayout>

#include "kits/fenwyk/ui/fw_icon.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_list_row.h"
#include "shell/inspector/mention_subtitle.h"
#include "shell/inspector/ui/inspector_hint.h"

namespace vellumo {

InspectorMentionsList::InspectorMentionsList(const std::vector<Backlink>& backlinks, const InspectorTexts& texts,
                                             InspectorMentionActions actions, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setSpacing(0);
  // Returns before the list margins are set, since the hint sets its own margins and stretch on
  // the same column.
  if (backlinks.empty()) {
    addInspectorHint(column, this, texts.noMentions, QStringLiteral("inspector-mentions-empty"), kTextInset);
    return;
  }
  column->setContentsMargins(kListInset, kListInset, kListInset, kListInset);
  for (const Backlink& link : backlinks) {
    auto* row = new kits::TyListRow(shownTitle(link.title, texts.untitled), this);
    row->setObjectName(QStringLiteral("inspector-backlink-") + QString::fromStdString(link.sourceBlockUid));
    row->setSubtitle(mentionSubtitle(link.plain));
    row->setLeading(new kits::FwIcon(kits::FwIcons::backlinks, kIconSize));
    // One callback serves both the tap and the menu's open item. It owns a copy of the link,
    // because the vector behind `backlinks` may be replaced before the user acts.
    const auto open = [open = actions.open, link] {
      if (open) open(link);
    };
    row->setOnTap(open);
    row->setMenuItems({kits::TyMenuItem{.label = texts.open, .onSelected = open},
                       kits::TyMenuItem{.label = texts.removeLink, .onSelected = [remove = actions.removeLink, link] {
                                          if (remove) remove(link);
                                        }}});
    column->addWidget(row);
  }
  column->addStretch(1);
}

}  // namespace vellumo
