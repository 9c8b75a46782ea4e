// TyDataCellTextEditor: the single-line editor a cell shows while it is
// edited.
//
// Starts with the whole text selected and takes the focus after its first
// frame. Enter (or leaving the field) commits, Escape cancels, Tab and
// Shift+Tab commit and move along the table's Tab order; while an input
// method composes, those keys belong to the composition. The owner's
// onSubmit may refuse the text, which keeps the editor open. Inside a table
// it tells the table's controller how the edit ended.
#pragma once
#include <QtWidgets/QWidget>
#include <memory>
#include <optional>

#include "kits/tessary/table/ty_cell_edit_session.h"
#include "platform/task_scope.h"

class QLineEdit;

namespace vellumo::kits {

class TyDataCellTextEditor final : public QWidget {
 public:
  struct Params {
    QString initialText;
    TyCellEditSession::Submit onSubmit;
    Qt::Alignment textAlign = Qt::AlignLeft;
    std::optional<Qt::InputMethodHints> keyboardType;  // none: plain text
    QString hint;
    QString semanticLabel;
  };

  TyDataCellTextEditor(Params params, QWidget* parent = nullptr);
  // Stops listening first: the field's last focus loss commits nothing.
  ~TyDataCellTextEditor() override;

  QLineEdit* field() const { return field_; }
  bool isDone() const { return session_.done(); }
  void finish(TyCellExit exit);
  void cancel();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyLook();
  void findController();

  TyCellEditSession session_;
  QLineEdit* field_;
  bool composing_ = false;
  bool focusRequested_ = false;
  TaskScope scope_;
};

}  // namespace vellumo::kits
