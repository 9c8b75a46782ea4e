// ProgressDialogHandle: what a long operation holds while its progress panel
// shows. The operation updates progress and message; the panel only marks
// it cancelled, once. Listeners hear every change. UI thread only.
#pragma once
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <functional>
#include <optional>
#include <vector>

namespace vellumo::kits {

class ProgressDialogHandle {
 public:
  std::optional<double> progress() const { return progress_; }
  std::optional<QString> message() const { return message_; }
  bool isCancelled() const { return cancelled_; }

  // Sets the progress (none: indeterminate) and, when given, the message.
  void update(std::optional<double> progress, std::optional<QString> message = std::nullopt);
  // Sets the flag and notifies; false (and silent) when it was set already.
  bool markCancelled();
  // The cancel steps of the panel: nothing without `onCancel` or when
  // cancelled already; else mark, notify, then call `onCancel`.
  void requestCancel(const std::function<void()>& onCancel);

  // `listener` runs on each change until `owner` is destroyed.
  void listen(QObject* owner, std::function<void()> listener);
  // Set by whoever shows the panel; close() runs it once.
  void setCloser(std::function<void()> closer) { closer_ = std::move(closer); }
  void close();

 private:
  void notify();
  std::optional<double> progress_;
  std::optional<QString> message_;
  bool cancelled_ = false;
  struct Listener {
    QPointer<QObject> owner;
    std::function<void()> fn;
  };
  std::vector<Listener> listeners_;
  std::function<void()> closer_;
};

}  // namespace vellumo::kits
