// The relation editor's reads and entry creation over a test's real
// database, as the workspace wires them.
#pragma once

#include "collections/editors/ui/relation_editor_ports.h"
#include "store/collection_screen/property_reads.h"
#include "store/collection_screen/relation_candidates.h"
#include "store/pages/collection_entries.h"

namespace vellumo::testing {

// Borrows all three, which must outlive the ports.
inline RelationEditorPorts relationPortsOver(AppDatabase& database, StorePropertyReads& reads,
                                             CreateCollectionEntry& create) {
  RelationEditorPorts ports;
  ports.candidates = [&database](std::string collection) { return RelationCandidates::of(database, std::move(collection)); };
  ports.info = [&reads](PropertyDef relation) { return reads.relationInfo(std::move(relation)); };
  ports.createEntry = [&create](std::string collection, std::string title) -> QCoro::Task<LinkedPage> {
    const Page page = co_await create.call(std::move(collection), false, std::move(title));
    co_return LinkedPage{page.uid, page.title, page.icon, false};
  };
  return ports;
}

}  // namespace vellumo::testing
