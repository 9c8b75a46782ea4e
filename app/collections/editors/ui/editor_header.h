// EditorHeader: the title and optional subtitle at the top of a value
// editor: the title on one line (cut with an ellipsis, a heading for
// assistive technologies), the subtitle below it in the secondary caption
// style, wrapping freely.
#pragma once

#include <QtWidgets/QWidget>

class QLabel;

namespace vellumo {

class EditorHeader final : public QWidget {
 public:
  EditorHeader(const QString& title, const QString& subtitle, QWidget* parent = nullptr);
  void setSubtitle(const QString& subtitle);
  QString title() const { return title_; }
  QString subtitle() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void restyle();
  QString title_;
  QLabel* titleLabel_;
  QLabel* subtitleLabel_;
};

}  // namespace vellumo
