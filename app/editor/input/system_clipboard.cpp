/*
 * Connects an editor host's copy and paste hooks to the system clipboard and chooses how pasted
 * text becomes blocks. Copy stores through the BlockClipboard and paste asks it whether it holds
 * the text, so both hooks must share one instance.
 */
#include "editor/input/system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "editor/input/markdown_feed.h"

namespace vellumo {

void SystemClipboard::connect(EditorHost& host, BlockClipboard& blocks, BlockClipboard::TitleLookup titleOf,
                              std::function<void()> refused) {
  host.clipboardBlocks = [&blocks, refused = std::move(refused)]() {
    return blocksOf(QGuiApplication::clipboard()->text(), blocks, refused);
  };
  host.copyBlocks = [&blocks, titleOf = std::move(titleOf)](const std::vector<BlockSpec>& specs) {
    QGuiApplication::clipboard()->setText(blocks.remember(specs, titleOf));
  };
}

QCoro::Task<std::unique_ptr<BlockFeed>> SystemClipboard::blocksOf(QString text, const BlockClipboard& blocks,
                                                                  std::function<void()> refused) {
  if (text.isEmpty()) co_return std::unique_ptr<BlockFeed>();
  if (text.size() > kMaxPasteLength) {
    if (refused) refused();
    co_return std::unique_ptr<BlockFeed>();
  }
  // Text the BlockClipboard holds skips the threaded import at any length, but the limit above is
  // tested first and applies to it too.
  if (text.size() <= kImportInPlace || blocks.holds(text)) {
    co_return std::make_unique<ReadyBlockFeed>(blocks.blocksFor(text));
  }
  auto feed = std::make_unique<MarkdownFeed>(std::move(text));
  auto starting = feed->started();
  co_await std::move(starting);
  co_return std::unique_ptr<BlockFeed>(std::move(feed));
}

}  // namespace vellumo
