// GroupListScreen: the full-pane list of the trash or the archive: a header
// with the screen's title and its buttons, then a centred column (at most
// 720 points wide, at least 24 points from each side) holding the loading
// placeholder, the empty state, or one row per group.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kits/fenwyk/fw_icons.h"
#include "kits/tessary/ty_menu_entry.h"
#include "ui_services/ui/pane_toolbar.h"

class QVBoxLayout;

namespace vellumo {

namespace kits {
class TyHeaderBar;
}

// One row: a group's root, or a recently opened page.
struct GroupRow {
  std::string uid;   // the row's key
  QString title;     // the display title
  QString subtitle;  // age and subpages
  bool collection = false;
  QString icon;         // the page's icon value, empty for none
  QString actionLabel;  // "Restore" or "Unarchive"; empty: no button
  std::function<void()> onAction;
  std::function<void()> onOpen;
  std::vector<kits::TyMenuEntry> menu;
};

struct GroupListLook {
  QString title;
  kits::FwIcons emptyIcon = kits::FwIcons::trashCan;
  QString emptyTitle;
  QString emptyBody;
  QString emptyHint;  // "On the page, ⋮ → Move to Trash."
  QString emptyHintWord;  // the action's word in the hint, drawn as a chip
  kits::FwIcons emptyHintIcon = kits::FwIcons::trashCan;
  QString emptyKey;  // the empty state's key
};

class GroupListScreen final : public QWidget {
 public:
  static constexpr int kMaxColumnWidth = 720;
  static constexpr int kMinSideMargin = 24;

  explicit GroupListScreen(GroupListLook look, QWidget* parent = nullptr);

  void setHeaderButtons(std::vector<QWidget*> buttons);
  // The pane's toolbar around the screen's own header buttons; a new focus
  // request moves the keyboard focus to the list after the current frame.
  void applyToolbar(const PaneToolbar& toolbar, std::vector<QWidget*> ownButtons = {});
  kits::TyHeaderBar* header() const { return header_; }
  // The loading placeholder, the empty state or the list shown now.
  QWidget* content() const { return content_; }
  void showLoading();
  void showRows(std::vector<GroupRow> rows);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void replaceContent(QWidget* content);

  GroupListLook look_;
  kits::TyHeaderBar* header_ = nullptr;
  QWidget* column_ = nullptr;
  QVBoxLayout* columnLayout_ = nullptr;
  QWidget* content_ = nullptr;
  int seenFocusRequest_ = 0;
  bool firstToolbar_ = true;
};

}  // namespace vellumo
