// ExportCommandSet: the export commands with the services they run: the
// database file, the staging and attachments folders, the clock, the
// notices and the open editors (whose unsaved changes are saved before a
// page is exported).
#pragma once

#include <functional>
#include <memory>

#include <QCoroTask>

#include "export/export_services.h"
#include "export/ui/export_commands.h"
#include "export/ui/save_panel.h"

class QWidget;

namespace vellumo {

class ActionHost;
class OpenEditorCache;

class ExportCommandSet {
 public:
  struct Parts {
    ExportPlaces places;
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<ActionHost> host;
    // None: no editor is saved before its page is exported.
    std::shared_ptr<OpenEditorCache> editors;
  };

  explicit ExportCommandSet(Parts parts);
  ExportCommandSet(const ExportCommandSet&) = delete;
  ExportCommandSet& operator=(const ExportCommandSet&) = delete;

  ExportCommands& commands() { return *commands_; }
  // Whether the page has an editor open: the page export is offered for
  // such a page, whose unsaved changes it saves first.
  bool hasOpenEditor(const std::string& pageUid) const;

 private:
  std::shared_ptr<const Clock> clock_;
  std::shared_ptr<ActionHost> host_;
  std::shared_ptr<OpenEditorCache> editors_;
  std::unique_ptr<ExportService> workspace_;
  std::unique_ptr<MarkdownExportService> pages_;
  std::unique_ptr<CsvExportService> collections_;
  QtSavePanel saveLocations_;
  std::unique_ptr<ExportCommands> commands_;  // last: goes before what it borrows
};

}  // namespace vellumo
