// RemoteEdits: the page editors open now follow what remote records changed
// in their pages. After each applied batch, every loaded editor of a page
// whose blocks changed reads those blocks back and takes them (a block with
// unsaved local changes keeps its local version), and drops the blocks that
// were removed or moved to another page. What reads blocks and links
// outside the editors (the inspector, the lists of backlinks) is told to
// read them again.
//
// UI thread only. Borrows the database, which must outlive it; a refresh
// still reading when the database closes ends with DatabaseClosedError.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/task_scope.h"

namespace vellumo {

class AppDatabase;
class OpenEditorCache;
struct ApplyEffects;

class RemoteEdits {
 public:
  // `editors` gives the open editors; none (or a null one): nothing follows.
  using Editors = std::function<std::shared_ptr<OpenEditorCache>()>;
  RemoteEdits(AppDatabase& database, Editors editors) : database_(database), editors_(std::move(editors)) {}
  RemoteEdits(const RemoteEdits&) = delete;
  RemoteEdits& operator=(const RemoteEdits&) = delete;

  void applied(const ApplyEffects& effects);

 private:
  QCoro::Task<void> refresh(std::shared_ptr<OpenEditorCache> editors, std::string pageUid,
                            std::set<std::string> changed, std::set<std::string> removed);

  AppDatabase& database_;
  Editors editors_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
