// FittedLabel: one line of text that is never cut: when its column is
// narrower than the text at its font, the text is drawn smaller until it
// fits (down to 60 % of the font). Selecting it copies exactly its text.
#pragma once

#include <QFont>
#include <QLabel>

namespace vellumo {

class FittedLabel final : public QLabel {
 public:
  static constexpr double kSmallestShare = 0.6;

  FittedLabel(const QString& text, const QFont& font, QWidget* parent = nullptr);

  // The font it is drawn with at full size.
  const QFont& naturalFont() const { return natural_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fit();

  QFont natural_;
};

}  // namespace vellumo
