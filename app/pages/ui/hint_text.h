// HintText: a wrapped line of small secondary text (a dialog's hint, a
// status line) in the kit theme it is shown in: its colour is read again
// whenever it is shown, so a label made before its dialog was placed in
// the window takes that window's theme.
#pragma once

#include <QLabel>

namespace vellumo {

class HintText final : public QLabel {
 public:
  explicit HintText(const QString& text, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void restyle();
};

}  // namespace vellumo
