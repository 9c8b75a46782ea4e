// TelemetryInfoView: what is sent, what is never sent, who receives it, and
// the installation id with a copy button. The id is loaded once each time
// the view is made; while it loads, or when it could not be read (logged
// under "telemetry"), its row is an empty box 32 high.
//
// UI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "kits/tessary/ty_toast_list.h"
#include "platform/task_scope.h"

class QLabel;
class QVBoxLayout;

namespace vellumo {
namespace kits {
class TyButton;
}

class TelemetryInfoView final : public QWidget {
 public:
  static constexpr int kEmptyRowHeight = 32;

  struct Actions {
    // Reads the installation id (off the UI thread); may fail.
    std::function<QCoro::Task<std::string>()> loadId;
    std::function<void(const QString& text, kits::TyToastKind kind)> notify;
  };

  explicit TelemetryInfoView(Actions actions, QWidget* parent = nullptr);
  ~TelemetryInfoView() override;

  // Null until the id has loaded.
  QLabel* idLabel() const { return id_; }
  kits::TyButton* copyButton() const { return copy_; }
  QWidget* idRow() const { return idRow_; }
  void copyId();

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QCoro::Task<void> load();
  void showId(const std::string& id);
  void retranslate();
  void restyle();

  Actions actions_;
  std::vector<std::pair<QLabel*, bool>> texts_;  // each label and whether it is a heading
  QWidget* idRow_;
  QLabel* id_ = nullptr;
  kits::TyButton* copy_ = nullptr;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
