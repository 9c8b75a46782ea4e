#include "editor/input/markdown_feed.h"

#include <condition_variable>
#include <deque>
#include <iterator>
#include <mutex>
#include <stdexcept>

#include "editor/input/markdown_importer.h"
#include "platform/cross_thread_call.h"

namespace vellumo {

struct MarkdownFeed::Shared {
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::vector<BlockSpec>> parts;
  std::size_t waiting = 0;  // blocks in `parts`
  std::size_t lines = 0;    // lines that are not blank, counted before the first part
  bool finished = false;  // the reader read the last part
  bool stopped = false;   // the feed is going away
};

// Lines with more than white space: about one block each.
std::size_t filledLines(const QString& text) {
  std::size_t count = 0;
  bool filled = false;
  for (const QChar c : text) {
    if (c == u'\n' || c == u'\r') {
      count += filled ? 1 : 0;
      filled = false;
    } else if (!filled && !c.isSpace()) {
      filled = true;
    }
  }
  return count + (filled ? 1 : 0);
}

MarkdownFeed::MarkdownFeed(QString text) : shared_(std::make_shared<Shared>()) {
  reader_ = std::thread([shared = shared_, text = std::move(text)]() mutable {
    {
      const std::size_t lines = filledLines(text);
      const std::lock_guard lock(shared->mutex);
      shared->lines = lines;
    }
    try {
      MarkdownImporter::Reader reader(text);
      text = QString();  // the reader holds its own copy
      while (!reader.atEnd()) {
        std::vector<BlockSpec> part = reader.next(kPartLength);
        std::unique_lock lock(shared->mutex);
        shared->changed.wait(lock, [&] { return shared->stopped || shared->parts.size() < kPartsAhead; });
        if (shared->stopped) return;
        shared->waiting += part.size();
        if (!part.empty()) shared->parts.push_back(std::move(part));
        shared->changed.notify_all();
      }
    } catch (const std::exception&) {
      // Out of memory: what was read lands, the rest of the text does not.
    }
    const std::lock_guard lock(shared->mutex);
    shared->finished = true;
    shared->changed.notify_all();
  });
}

MarkdownFeed::~MarkdownFeed() {
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->stopped = true;
    shared_->changed.notify_all();
  }
  reader_.join();
}

std::vector<BlockSpec> MarkdownFeed::take(bool wait) {
  std::unique_lock lock(shared_->mutex);
  if (wait) shared_->changed.wait(lock, [&] { return shared_->finished || !shared_->parts.empty(); });
  std::vector<BlockSpec> blocks;
  while (!shared_->parts.empty()) {
    std::vector<BlockSpec>& part = shared_->parts.front();
    if (blocks.empty()) {
      blocks = std::move(part);
    } else {
      blocks.insert(blocks.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
    shared_->parts.pop_front();
  }
  shared_->waiting = 0;
  shared_->changed.notify_all();
  return blocks;
}

QCoro::Task<void> MarkdownFeed::started() {
  // A named task: GCC 12 destroys a temporary's captures twice across the
  // suspension.
  auto waiting = runInBackground([shared = shared_] {
    std::unique_lock lock(shared->mutex);
    shared->changed.wait(lock, [&] { return shared->finished || shared->stopped || shared->waiting >= 2; });
  });
  co_await std::move(waiting);
}

std::size_t MarkdownFeed::sizeHint() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->lines;
}

bool MarkdownFeed::done() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->finished && shared_->parts.empty();
}

}  // namespace vellumo
