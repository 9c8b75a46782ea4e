// SavePanel: the system's save panel, which lets the user pick
// where an export goes (and make folders there). Tests give their own.
#pragma once

#include <QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <filesystem>
#include <optional>

class QWidget;

namespace vellumo {

class SavePanel {
 public:
  virtual ~SavePanel() = default;
  // The path the user chose for a file of the type `typeLabel` ("ZIP",
  // "Markdown", "CSV") with one of `extensions` (without dots), starting
  // from `suggestedName`; none when the user cancels.
  virtual QCoro::Task<std::optional<std::filesystem::path>> chooseSaveLocation(QWidget* context, QString typeLabel,
                                                                               QStringList extensions,
                                                                               QString suggestedName) = 0;
};

// The desktop's save panel over `context`'s window, opened without
// blocking, in the user's documents folder; a name typed without the
// extension gets the first one.
class QtSavePanel final : public SavePanel {
 public:
  QCoro::Task<std::optional<std::filesystem::path>> chooseSaveLocation(QWidget* context, QString typeLabel,
                                                                       QStringList extensions,
                                                                       QString suggestedName) override;
  // The panel's name filter: "ZIP (*.zip)".
  static QString filterOf(const QString& typeLabel, const QStringList& extensions);
};

}  // namespace vellumo
