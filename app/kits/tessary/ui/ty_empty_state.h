// TyEmptyState: what a view shows when it has nothing to show or failed to
// load — centred icon, title, message and actions.
//
//   auto* empty = new TyEmptyState("No recent pages");
//   empty->setObjectName("recent-empty");
//   empty->setMessage("Pages you open show up here.");
//   empty->setIcon(FwIcons::history);
//   empty->setActions({newPageButton});
//
// Centred in the space it gets, at most 400 wide with 24 of padding all
// round and only as high as its parts: the icon at 32 in textSecondary and
// 12 below it; the title in heading, centred and wrapping, a heading for
// assistive technology; 8 and the message in body, textSecondary; 16 and
// the actions in a centred wrapping row, 8 apart both ways.
#pragma once
#include <QtWidgets/QWidget>
#include <optional>
#include <vector>

#include "kits/fenwyk/fw_icons.h"

class QLabel;
class QVBoxLayout;

namespace vellumo::kits {

class FwIcon;

class TyEmptyState final : public QWidget {
 public:
  static constexpr int kMaxWidth = 400, kPadding = 24;

  explicit TyEmptyState(const QString& title, QWidget* parent = nullptr);
  void setTitle(const QString& title);
  void setMessage(const QString& message);
  void setIcon(std::optional<FwIcons> icon);
  void setActions(std::vector<QWidget*> actions);

  QWidget* panel() const { return panel_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* messageLabel() const { return message_; }
  FwIcon* iconView() const { return icon_; }
  QWidget* actionsRow() const { return actions_; }

 protected:
  void showEvent(QShowEvent*) override;
  void changeEvent(QEvent*) override;

 private:
  void restyle();
  void rebuild();
  QWidget* panel_;
  QVBoxLayout* column_;
  FwIcon* icon_ = nullptr;
  QLabel* title_;
  QLabel* message_;
  QWidget* actions_;
  std::vector<QWidget*> actionViews_;
};

}  // namespace vellumo::kits
