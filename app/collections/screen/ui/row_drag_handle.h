// RowDragHandle: the grip of a row in the property lists; pressing and
// dragging it reports the pointer until the release, and rowDropIndex()
// tells where among the other rows the dragged one would land.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

namespace vellumo {

class RowDragHandle final : public QWidget {
 public:
  using Report = std::function<void(QPoint global)>;
  RowDragHandle(const QString& tooltip, Report moved, Report dropped, QWidget* parent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Report moved_, dropped_;
  bool dragging_ = false;
};

// The place among `rows` without the `dragged` one where a drop at
// `globalY` lands: the count of those whose middle lies above it.
int rowDropIndex(const std::vector<QWidget*>& rows, int dragged, int globalY);

}  // namespace vellumo
