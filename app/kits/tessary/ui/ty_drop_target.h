// TyDropTarget: a region that takes files and folders dropped from the file
// manager, with a dashed accent frame and a label while a drag hovers.
#pragma once
#include <QtWidgets/QWidget>
#include <functional>
#include <vector>

namespace vellumo::kits {

struct TyDroppedFile {
  QString path;
  QString name;  // after the last "/"; the whole path without one; empty after a trailing "/"
  bool isDirectory = false;

  static TyDroppedFile of(const QString& path, bool isDirectory);
  QString textForm() const { return QStringLiteral("TyDroppedFile(") + path + QLatin1Char(')'); }
  friend bool operator==(const TyDroppedFile&, const TyDroppedFile&) = default;
};

class TyDropTarget final : public QWidget {
 public:
  using OnDrop = std::function<void(const std::vector<TyDroppedFile>&, QPointF)>;
  explicit TyDropTarget(QWidget* parent = nullptr);
  void setOnDrop(OnDrop onDrop) { onDrop_ = std::move(onDrop); }
  void setLabel(const QString& label) { label_ = label; update(); }
  void setDropEnabled(bool enabled);
  bool isDragging() const { return dragging_; }

 protected:
  void dragEnterEvent(QDragEnterEvent*) override;
  void dragLeaveEvent(QDragLeaveEvent*) override;
  void dropEvent(QDropEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  void setDragging(bool dragging);
  OnDrop onDrop_;
  QString label_;
  bool enabled_ = true;
  bool dragging_ = false;
};

}  // namespace vellumo::kits
