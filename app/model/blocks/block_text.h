// BlockText: the text of one block as a list of inline runs, and its stored
// JSON form (the blocks.text column and every other place a block text is
// serialised).
//
// Stored form: a JSON array with one object per run. A text run is {"t":
// text, "m": [...], "l": link} with "m" only when it has marks and "l" only
// when it has a link; "m" lists the marks in TextMark order, then "hl:" +
// the highlight colour, then the extra mark names. A mention is {"p": page
// uid}. An unknown run is its own object, byte for byte as it was read.
//
// Offsets and lengths count UTF-16 code units; a mention takes 1 and an
// unknown run 0. BlockText is an immutable value.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/blocks/inline_run.h"

namespace vellumo {

class BlockText {
 public:
  BlockText() = default;
  // The runs exactly as given; see normalize for the merged form.
  explicit BlockText(std::vector<InlineRun> runs) : runs_(std::move(runs)) {}

  const std::vector<InlineRun>& runs() const { return runs_; }

  // Reads a decoded JSON list: elements that are not objects are skipped; an
  // object whose "t" is a text is a text run, else one whose "p" is a text a
  // mention, else an unknown run kept whole. The result is normalised. A
  // value that is not a list gives the empty text.
  static BlockText fromJson(const nlohmann::ordered_json& list);
  // Reads a stored text: a JSON array gives what fromJson gives for it;
  // any other JSON value, text that is not valid JSON and text nested
  // deeper than StoredJson::kMaxDepth give none. Texts in the program's own
  // shape are read directly (StoredRunsReader), the rest as JSON values.
  static std::optional<BlockText> readStored(std::string_view stored);
  // readStored, with the empty text where it gives none, so a damaged row
  // opens empty instead of failing.
  static BlockText decodeStored(std::string_view stored);

  // The list of run objects, in run order.
  nlohmann::ordered_json toJsonList() const;
  // The compact JSON text of toJsonList (no added spaces).
  std::string toJsonText() const;

  // Drops empty text runs and merges each text run into a preceding text run
  // of the same styling; mentions and unknown runs end any merging.
  static BlockText normalize(std::vector<InlineRun> runs);
  // The runs of `a` followed by those of `b`, normalised.
  static BlockText concat(const BlockText& a, const BlockText& b);

  std::size_t length() const;
  bool isEmpty() const { return length() == 0; }

  // The runs before and from offset `n`. A text run containing `n` is cut
  // in two with its styling (never inside a surrogate pair); an unknown run
  // at exactly `n` goes to the tail. Neither part is normalised.
  std::pair<BlockText, BlockText> splitAt(std::size_t n) const;
  // The runs between `start` and `end` (default: the length), both clamped
  // to the text, normalised.
  BlockText slice(std::size_t start, std::optional<std::size_t> end = std::nullopt) const;

  // True when there is at least one text run and every text run has `mark`.
  bool allHaveMark(TextMark mark) const;

  friend bool operator==(const BlockText&, const BlockText&) = default;

 private:
  std::vector<InlineRun> runs_;
};

}  // namespace vellumo
