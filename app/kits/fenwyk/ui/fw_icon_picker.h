// FwIconPicker: choosable icons as square tiles that wrap onto new lines;
// the owner keeps the selected id and rebuilds. FwFlagText: a caption that
// draws each Brazil flag emoji as the kit's flag picture.
#pragma once
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "kits/fenwyk/fw_icons.h"

namespace vellumo::kits {

struct FwIconChoice {
  QString id;
  FwIcons icon;
  QString label;
};

enum class FwIconPickerSize { m };

class FwIconTile final : public QWidget {
 public:
  FwIconTile(const FwIconChoice& choice, bool selected, std::function<void()> onPressed, QWidget* parent);
  bool isSelected() const { return selected_; }
  void press();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  FwIconChoice choice_;
  bool selected_;
  std::function<void()> onPressed_;
};

class FwIconPicker final : public QWidget {
  Q_OBJECT

 public:
  explicit FwIconPicker(QWidget* parent = nullptr);
  void build(const std::vector<FwIconChoice>& choices, std::optional<QString> selectedId,
             std::function<void(const QString&)> onSelected, FwIconPickerSize size = FwIconPickerSize::m);
  std::vector<FwIconTile*> tiles() const;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
};

class FwFlagText final : public QWidget {
 public:
  explicit FwFlagText(const QString& text, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString text_;
};

}  // namespace vellumo::kits
