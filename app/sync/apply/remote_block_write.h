// RemoteBlockWrite: a remote version of a block, and the conflict copy that
// keeps a local edit it would overwrite.
//
// A block that holds a local edit (local_edit 1) which the remote version
// did not start from (its base stamp is not the local stamp) and whose
// text differs keeps its local text in a new callout right after it,
// labelled with this device and the time of the local edit, and queued
// for push like any other block. Only texts are compared: a remote change
// of type, props, depth or position alone never makes a copy.
#pragma once

#include <nlohmann/json.hpp>

#include "sync/apply/record_adapter.h"
#include "sync/apply/remote_writes.h"

namespace vellumo {

class Clock;
class SqlSession;

struct RemoteBlockWrite {
  // The props of a conflict copy: the warning icon, yellow, and what it
  // keeps ({"at": local edit time in ms, "type": the local type}).
  static constexpr const char* kCopyIcon = "emoji:\u26A0\uFE0F";
  static constexpr const char* kCopyColor = "yellow";
  static constexpr const char* kCopyType = "callout";

  // `remote` has every field read and checked; `payload` gives its runs.
  // Without `copies` (the engine has not attached) no copy is made.
  // `isNew`: no row of the block exists, so none is read.
  static void apply(SqlSession& session, ApplyEffects& effects, const BlockRow& remote,
                    const nlohmann::ordered_json& payload, const ConflictCopies* copies, const Clock& clock,
                    bool isNew = false);
};

}  // namespace vellumo
