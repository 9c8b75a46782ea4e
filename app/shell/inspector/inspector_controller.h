// InspectorController: the state holder of the inspector of one page.
//
// start() follows the page row; every value it delivers loads the page's
// details (blocks, statistics, ancestors, backlinks, attachment bytes, the
// collection it belongs to) and publishes them. Loads may overlap: each one
// takes a generation number, and only the load started last publishes. A
// failing step, like a failing page watch, is logged under "inspector" and
// leaves the published state as it was.
//
// While the page has an open editor, the blocks counted are the stored ones
// with the changes its save queue has not saved yet applied: the page as
// edited, read without walking its document on the UI thread. Block edits
// made outside the editors (OpenEditorCache::externalEdits) reload the
// details.
//
// One controller per page uid, alive as long as the panel that shows it.
// UI thread only.
#pragma once

#include <QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/engine/change_stream.h"
#include "platform/state_holder.h"
#include "shell/inspector/inspector_sources.h"
#include "shell/inspector/inspector_state.h"
#include "store/engine/watched_query.h"

namespace vellumo {

class OpenEditorCache;

class InspectorController : public StateHolder<InspectorState> {
 public:
  // `editors` may be null (no page editors in this build); when given it
  // is held for the controller's life.
  InspectorController(std::string pageUid, InspectorSources sources, std::shared_ptr<OpenEditorCache> editors);
  ~InspectorController();

  const std::string& pageUid() const { return pageUid_; }

  // Subscribes to the page watch and to the editors' external edits. Once.
  void start();
  // Loads the details of `page` (none: the page is gone) and publishes
  // them, unless a later load started meanwhile or the controller was
  // closed. Completes when the state was published or dropped.
  QCoro::Task<void> load(std::optional<Page> page);
  // Reads the page row again, then loads it.
  QCoro::Task<void> reload();
  // Ends the watch and the listener; later loads publish nothing.
  void close();

 private:
  QCoro::Task<std::vector<Block>> currentBlocks();

  std::string pageUid_;
  InspectorSources sources_;
  std::shared_ptr<OpenEditorCache> editors_;
  std::uint64_t generation_ = 0;
  bool closed_ = false;
  WatchSubscription pageWatch_;
  ChangeStream<int>::Subscription externalEdits_;
};

}  // namespace vellumo
