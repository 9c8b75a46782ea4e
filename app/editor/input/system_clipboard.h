// SystemClipboard: a page editor's clipboard hooks over the system clipboard.
//
// Copy writes the blocks' plain text (mentions as page titles) to the
// system clipboard and remembers the blocks in the application's
// BlockClipboard; paste reads the clipboard's text back as blocks. A long
// text is imported on a thread of its own a part at a time while the parts
// read land (MarkdownFeed), so the window goes on drawing; a text longer
// than kMaxPasteLength is refused (the page tells the user).
#pragma once

#include <functional>
#include <memory>

#include "editor/engine/editor_controller.h"
#include "editor/input/block_clipboard.h"

namespace vellumo {

struct SystemClipboard {
  // UTF-16 units: 4 MB of plain text, the most that lands in seconds.
  static constexpr qsizetype kMaxPasteLength = qsizetype(4) << 20;
  // Texts up to this length are imported on the spot (a few milliseconds).
  static constexpr qsizetype kImportInPlace = qsizetype(64) << 10;

  // Sets host.clipboardBlocks and host.copyBlocks. Borrows `blocks`, which
  // must outlive every editor of the host. `refused` runs when a paste was
  // refused as too long.
  static void connect(EditorHost& host, BlockClipboard& blocks, BlockClipboard::TitleLookup titleOf,
                      std::function<void()> refused = {});
  // The blocks of a pasted `text`, with the same rules.
  static QCoro::Task<std::unique_ptr<BlockFeed>> blocksOf(QString text, const BlockClipboard& blocks,
                                                          std::function<void()> refused);
};

}  // namespace vellumo
