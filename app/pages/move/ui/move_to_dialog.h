// The move-page dialog: the kit's medium dialog over MovePageController,
// with the search field, the level's up button and breadcrumb, the
// children or search hits, the reason a level cannot take the page, and
// Cancel and "Move here". The children and the hits are the rows of one
// painted list (the kit's tree view, flat), so a level of thousands of
// pages costs no widget per row.
//
//   std::optional<MoveResult> where = co_await MoveToDialog::show(view, page, makeController);
#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kits/tessary/ui/ty_dialog.h"
#include "pages/move/move_page_controller.h"
#include "platform/subscription.h"
#include "platform/task_scope.h"

class QLabel;
class QVBoxLayout;

namespace vellumo {

namespace kits {
class TyBreadcrumbBar;
class TyIconButton;
class TySearchField;
class TyTreeView;
}  // namespace kits

// One row of the list: a child of the level or a search hit.
struct MoveListRow {
  QString key;       // "move-row-" or "move-result-" + the page's uid
  Page page;
  QString title;     // the page's title, or the untitled text
  QString subtitle;  // a hit's path; empty for a child
  bool chevron = false;  // a child with children of its own
  std::function<void()> onChoose;
};

struct MoveDialogTexts {
  QString title;           // "Move to"
  QString searchHint;      // "Search for a page"
  QString upTooltip;       // "Back"
  QString topLevel;        // "Pages"
  QString untitled;        // "Untitled"
  QString noResultsTitle;  // "No page with that name"
  QString noResultsHint;   // "Try another word."
  QString noChildrenTitle; // "No subpages here"
  QString noChildrenHint;  // "Move it here, or go back one level."
  QString intoItself;      // "A page can't be moved inside itself."
  QString intoCollection;  // "Pages can't go inside collections: create an entry."
  QString alreadyHere;     // "The page is already here."
  QString cancel;          // "Cancel"
  QString moveHere;        // "Move here"

  // Those of `context`'s language.
  static MoveDialogTexts of(const QObject* context);
};

class MoveToDialogView final : public kits::TyDialog {
 public:
  static constexpr int kColumnWidth = 380;
  static constexpr int kLoadingRows = 4;

  // Owns `controller` from now on.
  MoveToDialogView(std::shared_ptr<MovePageController> controller, MoveDialogTexts texts, QWidget* parent = nullptr);
  ~MoveToDialogView() override;

  MovePageController& controller() const { return *controller_; }
  kits::TySearchField* searchField() const { return search_; }
  kits::TyIconButton* upButton() const { return up_; }
  kits::TyBreadcrumbBar* breadcrumb() const { return breadcrumb_; }
  // What the list shows now: the loading rows, an empty state or the rows.
  QWidget* listContent() const { return content_; }
  // The rows shown now (none while loading or empty), in list order.
  const std::vector<MoveListRow>& rows() const { return *rows_; }
  kits::TyTreeView* list() const { return list_; }
  QWidget* reasonRow() const { return reasonRow_; }
  kits::TyButton* moveButton() const;

  // Sends `event` to the controller for as long as the dialog lives.
  template <typename Event>
  void post(Event event) {
    scope_.start(controller_->send(std::move(event)), "move");
  }

  // The result the dialog closes with, read back from its completion.
  static QVariant encode(const MoveResult& result);
  static std::optional<MoveResult> decode(const QVariant& value);

 private:
  void render(const MovePageState& state);
  void replaceContent(QWidget* content);
  std::vector<MoveListRow> rowsOf(const MovePageState& state);
  void showRows(std::vector<MoveListRow> rows);

  std::shared_ptr<MovePageController> controller_;
  MoveDialogTexts texts_;
  kits::TySearchField* search_ = nullptr;
  QWidget* browseRow_ = nullptr;
  kits::TyIconButton* up_ = nullptr;
  kits::TyBreadcrumbBar* breadcrumb_ = nullptr;
  QVBoxLayout* contentLayout_ = nullptr;
  QWidget* content_ = nullptr;
  kits::TyTreeView* list_ = nullptr;
  // Shared with the list's callbacks, which read the rows of their build.
  std::shared_ptr<const std::vector<MoveListRow>> rows_;
  QWidget* reasonRow_ = nullptr;
  QLabel* reason_ = nullptr;
  std::optional<MoveResult> closedWith_;
  Subscription subscription_;
  TaskScope scope_;  // last: ends before the members above go
};

struct MoveToDialog {
  // Opens the dialog for `page` over `context`'s window with a controller
  // from `makeController`, and answers where to, or none when it was
  // cancelled or dismissed.
  static QCoro::Task<std::optional<MoveResult>> show(
      QWidget* context, Page page, std::function<std::shared_ptr<MovePageController>()> makeController);
};

}  // namespace vellumo
