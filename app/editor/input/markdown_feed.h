// MarkdownFeed: the Markdown import of a long text on a thread of its own.
//
// The thread reads the text a part at a time (MarkdownImporter::Reader) and
// stays at most a few parts ahead of what was taken, so the blocks of a long
// paste exist only for the part being landed and the next ones. The thread
// shares the text (Qt's copy on write) and holds nothing of the editor; the
// feed going away stops it after the part it is reading.
#pragma once

#include <memory>
#include <thread>

#include <QCoroTask>
#include <QString>

#include "editor/engine/block_feed.h"

namespace vellumo {

class MarkdownFeed final : public BlockFeed {
 public:
  // UTF-16 units of text per part, and the parts read ahead at most.
  static constexpr qsizetype kPartLength = qsizetype(32) << 10;
  static constexpr std::size_t kPartsAhead = 4;

  explicit MarkdownFeed(QString text);
  ~MarkdownFeed() override;
  MarkdownFeed(const MarkdownFeed&) = delete;
  MarkdownFeed& operator=(const MarkdownFeed&) = delete;

  // Resumes once the first two blocks are read, or all if fewer: what the
  // paste needs to begin (the waiting is done off the calling thread).
  QCoro::Task<void> started();

  std::vector<BlockSpec> take(bool wait) override;
  bool done() const override;
  // About how many blocks the text gives, once started() resumed (0 before).
  std::size_t sizeHint() const override;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::thread reader_;
};

}  // namespace vellumo
