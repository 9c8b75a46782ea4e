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
  std::size_t blocks = 0;   // about how many in all, counted before the first part
  bool finished = false;  // the reader read the last part
  bool stopped = false;   // the feed is going away
};

namespace {

// About how many blocks the text gives: its lines with more than white
// space, a fenced code block once, and a line longer than a block may be
// once for each block it is cut into. (What is kept per block is made room
// for at once: lines counted in a code block would leave that much unused.)
std::size_t blocksAbout(const QString& text) {
  std::size_t count = 0;
  bool inFence = false;
  qsizetype lineStart = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != u'\n' && text[i] != u'\r') continue;
    const QStringView line = QStringView(text).sliced(lineStart, i - lineStart).trimmed();
    lineStart = i + 1;
    if (line.isEmpty()) continue;
    if (line.startsWith(u"```") || line.startsWith(u"~~~")) {
      if (!inFence) ++count;
      inFence = !inFence;
    } else if (!inFence) {
      count += 1 + std::size_t(line.size()) / MarkdownImporter::kMaxBlockLength;
    }
  }
  return count;
}

}  // namespace

MarkdownFeed::MarkdownFeed(QString text) : shared_(std::make_shared<Shared>()) {
  reader_ = std::thread([shared = shared_, text = std::move(text)]() mutable {
    {
      const std::size_t blocks = blocksAbout(text);
      const std::lock_guard lock(shared->mutex);
      shared->blocks = blocks;
    }
    // Waits for room among the parts read ahead; false once the feed goes.
    const auto handOver = [&shared](std::vector<BlockSpec> part) {
      std::unique_lock lock(shared->mutex);
      shared->changed.wait(lock, [&] { return shared->stopped || shared->parts.size() < kPartsAhead; });
      if (shared->stopped) return false;
      shared->waiting += part.size();
      if (!part.empty()) shared->parts.push_back(std::move(part));
      shared->changed.notify_all();
      return true;
    };
    try {
      MarkdownImporter::Reader reader(text);
      text = QString();  // the reader holds the text
      while (!reader.atEnd()) {
        if (!handOver(reader.next(kPartLength))) return;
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
  return shared_->blocks;
}

bool MarkdownFeed::done() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->finished && shared_->parts.empty();
}

}  // namespace vellumo
