// TyCommandPalette: the kit's keyboard-first chooser.
//
// A query field, an optional row of header controls, a divider (a progress
// line while loading), an optional message and the painted list of grouped
// entries. The caller owns what is shown: it hears every query edit, builds
// the groups and calls build() again; the palette keeps the highlight on
// its entry across such rebuilds and does no matching of its own. Arrow
// keys move the highlight, Enter chooses (the primary modifier chooses the
// alternate action), Escape closes the route, the pointer highlights on
// hover and chooses on click. The focus always stays in the query field.
//
//   auto* palette = new TyCommandPalette;
//   palette->build({.groups = groups, .onQueryChanged = [](const QString& q) { ... }});
//   TyCommandPalette::show(window, [palette] { return palette; }, "Search");
#pragma once
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kits/tessary/palette/ty_command_highlight.h"
#include "kits/tessary/palette/ty_command_palette_layout.h"

class QLineEdit;
class QScrollArea;
class QKeyEvent;

namespace vellumo::kits {

class TyCommandList;
class TyTextField;
class FwProgressBar;
class TyCommandPaletteRoute;

struct TyCommandPaletteProps {
  std::vector<TyCommandGroup> groups;
  QString placeholder;
  std::function<void(const QString&)> onQueryChanged;
  // Enter while nothing is highlighted, with the query text.
  std::function<void(const QString&)> onSubmitted;
  // Shown in one horizontally scrolling row under the field; the palette
  // takes them and deletes those a later build no longer passes.
  std::vector<QWidget*> headerControls;
  bool loading = false;
  std::optional<QString> message;
  bool hasMore = false;
  bool loadingMore = false;
  std::function<void()> onLoadMore;  // required with hasMore
  bool showEmptyState = false;
  QString fieldLabel;
};

class TyCommandPalette final : public QWidget {
 public:
  explicit TyCommandPalette(QWidget* parent = nullptr);
  ~TyCommandPalette() override;

  // One build: syncs the highlight, lays out every row, shows the parts.
  void build(TyCommandPaletteProps props);

  // The query field; its text is the caller's query.
  QLineEdit* field() const;
  TyCommandList* list() const { return list_; }
  const TyCommandHighlight& highlight() const { return state_; }

  void moveHighlight(int delta);
  void activate(const TyCommandId& id, bool alternate);
  void activateHighlighted(bool alternate);
  void openHighlightedMenu();
  // The key table; true when the key was handled.
  bool handleKey(QKeyEvent* event);
  bool isComposing() const { return composing_; }
  // Whether the empty-state text shows now.
  bool showsEmptyText() const;

  int heightForWidth(int width) const override;
  bool hasHeightForWidth() const override { return true; }
  QSize sizeHint() const override;

  using QWidget::show;
  // The route: pushes a palette route over the window of `context` with the
  // content `builder` makes; `done` runs once the route is gone, whichever
  // way it closed. Returns the route.
  static TyCommandPaletteRoute* show(QWidget* context, std::function<QWidget*()> builder, const QString& label,
                                     std::function<void()> done = {});
  // True while a palette route is active on its stack.
  static bool isOpen();
  // Closes the palette route that encloses `context`: pops it when it is on
  // top, else removes just it. Does nothing outside an active palette.
  static void closeIfCurrent(QWidget* context);
  // The route's box on a page of `page` size.
  static TyPaletteBox layout(QSizeF page) { return paletteBoxFor(page); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  struct Parts;
  void placeParts();
  void revealHighlighted();
  void openItemMenu(const TyCommandId& id, QPoint globalPos);
  double fixedHeight(int width) const;
  double messageHeight(int width) const;

  TyCommandHighlight state_;
  TyCommandPaletteProps props_;
  TyTextField* field_;
  QScrollArea* header_;
  QWidget* headerRow_;
  FwProgressBar* progress_;
  TyCommandList* list_;
  std::vector<QPointer<QWidget>> headerControls_;
  bool composing_ = false;
  bool revealScheduled_ = false;
};

}  // namespace vellumo::kits
