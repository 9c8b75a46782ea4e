/*
 * Builds the column of child rows once, in the constructor; nothing here updates it later, so a
 * changed list of children needs a new widget. Each row carries its own copies of the child and of
 * the callbacks it uses, and a small painted icon in front of the title.
 */
#include "shell/inspector/ui/inspector_subpages_list.h"

#include <QPainter>
#include <QVBoxLayout>

#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_list_row.h"
#include "kits/tessary/ui/ty_paint.h"
#include "shell/inspector/mention_subtitle.h"
#include "shell/inspector/ui/inspector_hint.h"

namespace vellumo {
namespace {

// A child's own icon when it is a character (an emoji); stored pictures and
// pages without one show the kind's icon.
class SubpageRowIcon final : public QWidget {
 public:
  explicit SubpageRowIcon(const Page& page)
      : fallback_(page.kind == PageKind::collection ? kits::FwIcons::collection : kits::FwIcons::fileText) {
    // rfind with position 0 can match only at the start, so it tests for a prefix: "att:x" gives 0
    // and keeps the fallback icon, while an emoji gives npos and is drawn as text.
    if (page.icon && !page.icon->empty() && page.icon->rfind("att:", 0) != 0) {
      character_ = QString::fromStdString(*page.icon);
    }
    setFixedSize(int(InspectorSubpagesList::kIconSize), int(InspectorSubpagesList::kIconSize));
    // Mouse events pass through to the widget holding the icon, so the icon does not swallow
    // clicks meant for the row.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  QSize sizeHint() const override { return size(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (!character_.isEmpty()) {
      kits::TyPaint::text(p, rect(), character_, kits::TyText::body(this), Qt::AlignCenter);
    } else {
      kits::TyPaint::icon(p, this, fallback_, rect(), kits::FwTheme::of(this).icon);
    }
  }

 private:
  QString character_;
  kits::FwIcons fallback_;
};

}  // namespace

InspectorSubpagesList::InspectorSubpagesList(const std::vector<Page>& children, const InspectorTexts& texts,
                                             InspectorSubpageActions actions, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setSpacing(0);
  // With no children the hint stands alone: the list margins and the closing stretch below are
  // skipped.
  if (children.empty()) {
    addInspectorHint(column, this, texts.noSubpages, QStringLiteral("inspector-subpages-empty"), kTextInset);
    return;
  }
  column->setContentsMargins(kListInset, kListInset, kListInset, kListInset);
  for (const Page& child : children) {
    auto* row = new kits::TyListRow(shownTitle(child.title, texts.untitled), this);
    row->setObjectName(QStringLiteral("inspector-subpage-") + QString::fromStdString(child.uid));
    row->setLeading(new SubpageRowIcon(child));
    // The child is captured by value because `children` is only a reference to the caller's vector
    // and may be gone when the row is tapped.
    row->setOnTap([open = actions.openPage, child] {
      if (open) open(child);
    });
    if (actions.pageMenu) {
      row->setOnContextMenu([row, menu = actions.pageMenu, child](QPoint at) {
        kits::TyContextMenu::show(row, menu(child), at);
      });
    }
    column->addWidget(row);
  }
  // The stretch takes the spare height, so a few rows stay together at the top.
  column->addStretch(1);
}

}  // namespace vellumo
