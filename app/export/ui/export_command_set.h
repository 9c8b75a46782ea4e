// ExportCommandSet: the export commands with the services they run, made
// from the application's container: the database file, the staging and
// attachments folders, the clock, the notices and the open editors (whose
// unsaved changes are saved before a page is exported).
#pragma once

#include <functional>
#include <memory>

#include <QCoroTask>

#include "export/export_services.h"
#include "export/ui/export_commands.h"
#include "export/ui/save_location_chooser.h"

class QWidget;

namespace vellumo {

class ActionHost;
class OpenEditorCache;
class ServiceLocator;

class ExportCommandSet {
 public:
  // None when the container lacks the database, the folders, the clock or
  // the notices (a test's container may).
  static std::unique_ptr<ExportCommandSet> fromServices(ServiceLocator& services);

  ExportCommands& commands() { return *commands_; }
  // Whether the page has an editor open: the page export is offered for
  // such a page, whose unsaved changes it saves first.
  bool hasOpenEditor(const std::string& pageUid) const;

 private:
  ExportCommandSet() = default;

  std::shared_ptr<const Clock> clock_;
  std::shared_ptr<ActionHost> host_;
  std::shared_ptr<OpenEditorCache> editors_;
  std::unique_ptr<ExportService> workspace_;
  std::unique_ptr<MarkdownExportService> pages_;
  std::unique_ptr<CsvExportService> collections_;
  QtSaveLocationChooser saveLocations_;
  std::unique_ptr<ExportCommands> commands_;  // last: goes before what it borrows
};

}  // namespace vellumo
