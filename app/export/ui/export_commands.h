// ExportCommands: the three exports the user starts: everything as a zip
// (with a choice of link style, a progress dialog with cancel and a notice
// at the end), one page as Markdown and one collection as CSV. Each passes
// the app lock first and ends with the save panel; the finished file
// replaces the chosen one only once it is whole (ExportDestination).
//
// While the workspace export runs, a second one does nothing. UI thread
// only; the commands await their work through the commands' own scope.
#pragma once

#include <QCoroTask>
#include <QtCore/QPointer>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "model/blocks/block.h"
#include "export/export_data.h"
#include "platform/task_scope.h"
#include "store/pages/page.h"

class QWidget;

namespace vellumo {

class ActionHost;
class Clock;
class CsvExportService;
class ExportService;
class MarkdownExportService;
class SaveLocationChooser;

struct ExportCommandDeps {
  ExportService& workspace;
  MarkdownExportService& pages;
  CsvExportService& collections;
  ActionHost& host;
  SaveLocationChooser& saveLocations;
  const Clock& clock;
  // Confirms a data action where the app lock is on; true to go on. Empty:
  // there is no lock, and every export goes on.
  std::function<QCoro::Task<bool>(QWidget* context)> confirmLock;
  // The link style: true for wikilinks, none when cancelled. Empty: the
  // link style dialog.
  std::function<QCoro::Task<std::optional<bool>>(QWidget* context)> chooseLinkStyle;
  // Whether the page's editor holds changes not yet saved is not asked:
  // this saves them first, so the export holds them. Empty: nothing to save.
  std::function<QCoro::Task<bool>(std::string pageUid)> savePage;
};

class ExportCommands {
 public:
  // Every reference of `deps` must outlive the commands.
  explicit ExportCommands(ExportCommandDeps deps) : deps_(std::move(deps)) {}

  // True when the export reached the chosen place.
  QCoro::Task<bool> exportWorkspace(QWidget* context);
  // The chosen path, or none (cancelled or failed, with its notice).
  QCoro::Task<std::optional<std::filesystem::path>> exportPage(QWidget* context, Page page);
  QCoro::Task<std::optional<std::filesystem::path>> exportCollection(QWidget* context, Page collection);

  // The same, started in the commands' scope.
  void startWorkspaceExport(QWidget* context);
  void startPageExport(QWidget* context, const Page& page);
  void startCollectionExport(QWidget* context, const Page& collection);

  bool isBusy() const { return busy_; }
  // The four texts of an export in the language of `context`.
  static ExportTexts textsOf(const QObject* context);

 private:
  QCoro::Task<bool> confirmLock(QWidget* context);
  // Writes the file with `write`, asks where it goes and moves it there,
  // with the notices of a page or collection export.
  QCoro::Task<std::optional<std::filesystem::path>> writeAndPlace(
      QWidget* context, std::function<QCoro::Task<std::filesystem::path>()> write, QString typeLabel, QString extension,
      QString done);

  ExportCommandDeps deps_;
  bool busy_ = false;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
