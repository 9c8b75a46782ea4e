// RunLooks: how a block's runs look, written into the document with them.
//
// The look of a run is normally a layout format that the view gives the
// block (see PageStyler), never part of the document. Qt's layout goes
// through every layout format of a block once for each change of
// character format in it, so a block of thousands of marked runs costs
// runs times formats to lay out: a 20,000-character line of marked words
// takes longer than a frame. Such a block is written with each run's look
// in its character format instead, and needs no layout format at all. The
// look is stamped (NodeFormat::kLook), so that the view can tell a look it
// wrote from one that no longer holds (another theme, a run whose marks
// changed since); readers of the text pass over both.
#pragma once

#include <QTextBlock>
#include <QTextCharFormat>

namespace vellumo {

class RunLooks {
 public:
  // Blocks of at least this many runs are written with their looks.
  static constexpr std::size_t kManyRuns = 256;

  virtual ~RunLooks() = default;
  // `stored` (a run's format as the document keeps it) with the look it
  // has in `block`, whose block format is set already.
  virtual QTextCharFormat looked(const QTextBlock& block, const QTextCharFormat& stored) = 0;
};

}  // namespace vellumo
