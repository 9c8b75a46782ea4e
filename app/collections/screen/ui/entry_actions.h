// EntryActions: what the entry table and list may do with an entry; the
// collection screen fills it. An absent move or new-entry action means the
// views offer no reordering or no new-entry button.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kits/tessary/ty_menu_entry.h"
#include "store/pages/page.h"

namespace vellumo {

struct EntryActions {
  std::function<void(const std::string& entryUid)> open;
  std::function<void(const std::string& entryUid)> openInNewTab;
  // The entry page's context menu, followed by `extra`.
  std::function<std::vector<kits::TyMenuEntry>(const Page& entry, std::vector<kits::TyMenuEntry> extra)> menuItems;
  // (entry, the entry to place it after or none for the first place).
  std::function<void(const std::string& entryUid, const std::optional<std::string>& afterUid)> move;
  std::function<void()> newEntry;
  std::function<void(const std::string& groupKey)> toggleGroup;
  bool readOnly = false;
};

// True while a Control (or Meta, the Command key) is held.
bool isMetaOrControlPressed();

}  // namespace vellumo
