// SystemClipboard: a page editor's clipboard hooks over the system clipboard.
//
// Copy writes the blocks' plain text (mentions as page titles) to the
// system clipboard and remembers the blocks in the application's
// BlockClipboard; paste reads the clipboard's text back as blocks.
#pragma once

#include "editor/engine/editor_controller.h"
#include "editor/input/block_clipboard.h"

namespace vellumo {

struct SystemClipboard {
  // Sets host.clipboardSpecs and host.copyBlocks. Borrows `blocks`, which
  // must outlive every editor of the host.
  static void connect(EditorHost& host, BlockClipboard& blocks, BlockClipboard::TitleLookup titleOf);
};

}  // namespace vellumo
