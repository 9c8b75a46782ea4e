#include "editor/input/system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "editor/input/markdown_importer.h"
#include "platform/cross_thread_call.h"

namespace vellumo {

void SystemClipboard::connect(EditorHost& host, BlockClipboard& blocks, BlockClipboard::TitleLookup titleOf,
                              std::function<void()> refused) {
  host.clipboardSpecs = [&blocks, refused = std::move(refused)]() {
    return blocksOf(QGuiApplication::clipboard()->text(), blocks, refused);
  };
  host.copyBlocks = [&blocks, titleOf = std::move(titleOf)](const std::vector<BlockSpec>& specs) {
    QGuiApplication::clipboard()->setText(blocks.remember(specs, titleOf));
  };
}

QCoro::Task<std::vector<BlockSpec>> SystemClipboard::blocksOf(QString text, const BlockClipboard& blocks,
                                                              std::function<void()> refused) {
  if (text.isEmpty()) co_return std::vector<BlockSpec>{};
  if (text.size() > kMaxPasteLength) {
    if (refused) refused();
    co_return std::vector<BlockSpec>{};
  }
  if (text.size() <= kImportInPlace || blocks.holds(text)) co_return blocks.blocksFor(text);
  // The worker gets its own copy of the text and nothing of the editor.
  auto import = runInBackground([text] { return MarkdownImporter::parse(text); });
  std::vector<BlockSpec> specs = co_await std::move(import);
  co_return specs;
}

}  // namespace vellumo
