/*
 * Turns stored JSON into lists of inline runs and back, and cuts and joins those lists. Reading
 * tries the direct reader first and falls back to a decoded JSON value, taken apart object by
 * object. Both routes end in normalize, as do concat and slice, so neighbouring text runs of one
 * style come out merged. splitAt returns its pieces unmerged, and slice is two such cuts followed
 * by normalize.
 */
#include "model/blocks/block_text.h"

#include <algorithm>

#include "model/blocks/stored_runs_reader.h"
#include "model/blocks/utf16.h"
#include "json/stored_json.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;

TextRun readTextRun(const ordered_json& object) {
  StoredMarks marks;
  if (const auto m = object.find("m"); m != object.end() && m->is_array()) {
    // Entries that are not strings are passed over, so a list with a number in it keeps its other
    // marks; the direct reader gives up on such a list and leaves it to this path.
    for (const auto& entry : *m) {
      if (entry.is_string()) marks.add(entry.get_ref<const std::string&>());
    }
  }
  std::optional<std::string> link;
  if (const auto l = object.find("l"); l != object.end() && l->is_string()) link = l->get<std::string>();
  // readRun has already checked that "t" is there and is a string, so at() and get() do not throw.
  return TextRun::fromStored(object.at("t").get<std::string>(), std::move(marks), std::move(link));
}

InlineRun readRun(const ordered_json& object) {
  if (const auto t = object.find("t"); t != object.end() && t->is_string()) return readTextRun(object);
  if (const auto p = object.find("p"); p != object.end() && p->is_string()) return MentionRun{p->get<std::string>()};
  return UnknownRun{object};
}

ordered_json writeRun(const InlineRun& run) {
  if (const auto* text = std::get_if<TextRun>(&run)) {
    ordered_json object = {{"t", text->text()}};
    // A TextRun holds its marks and extra marks in a fixed order, so equal styling gives an equal
    // "m" list.
    ordered_json marks = ordered_json::array();
    for (auto mark : text->marks()) marks.push_back(mark.name());
    if (text->highlight()) marks.push_back(std::string(StoredMarks::kHighlightPrefix) + *text->highlight());
    for (const auto& extra : text->extraMarks()) marks.push_back(extra);
    if (!marks.empty()) object["m"] = std::move(marks);
    if (text->link()) object["l"] = *text->link();
    return object;
  }
  if (const auto* mention = std::get_if<MentionRun>(&run)) return ordered_json{{"p", mention->pageUid}};
  return std::get<UnknownRun>(run).object;
}

}  // namespace

BlockText BlockText::fromJson(const ordered_json& list) {
  if (!list.is_array()) return {};
  std::vector<InlineRun> runs;
  runs.reserve(list.size());
  for (const auto& element : list) {
    if (element.is_object()) runs.push_back(readRun(element));
  }
  return normalize(std::move(runs));
}

std::optional<BlockText> BlockText::readStored(std::string_view stored) {
  if (auto runs = StoredRunsReader::read(stored)) return normalize(std::move(*runs));
  // No result above means only that the text left the direct reader's shape, for example through
  // an unknown key; this general read decides whether it is damaged.
  const auto decoded = StoredJson::read(stored);
  if (decoded.is_discarded() || !decoded.is_array()) return std::nullopt;
  return fromJson(decoded);
}

BlockText BlockText::decodeStored(std::string_view stored) { return readStored(stored).value_or(BlockText()); }

ordered_json BlockText::toJsonList() const {
  ordered_json list = ordered_json::array();
  for (const auto& run : runs_) list.push_back(writeRun(run));
  return list;
}

std::string BlockText::toJsonText() const {
  // Texts that reached us as bad UTF-8 are written with replacement
  // characters rather than failing the whole save.
  return toJsonList().dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

BlockText BlockText::normalize(std::vector<InlineRun> runs) {
  // In place: the runs kept so far are the first `kept`, and a run moves
  // only when an earlier one was dropped or merged.
  std::size_t kept = 0;
  for (auto& run : runs) {
    if (auto* text = std::get_if<TextRun>(&run)) {
      if (text->text().empty()) continue;
      if (kept > 0) {
        // The comparison is with the last kept run, so "ab", "", "cd" in one style become "abcd":
        // the empty run is skipped and "cd" is appended to "ab".
        if (auto* previous = std::get_if<TextRun>(&runs[kept - 1]); previous && previous->sameStyle(*text)) {
          previous->append(text->text());
          continue;
        }
      }
    }
    // A run already in its place is left alone, because moving it onto itself could leave its
    // contents unspecified.
    if (&runs[kept] != &run) runs[kept] = std::move(run);
    ++kept;
  }
  runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(kept), runs.end());
  return BlockText(std::move(runs));
}

BlockText BlockText::concat(const BlockText& a, const BlockText& b) {
  std::vector<InlineRun> runs = a.runs_;
  runs.insert(runs.end(), b.runs_.begin(), b.runs_.end());
  return normalize(std::move(runs));
}

// A text of unknown runs only has length 0, so isEmpty is true for it although runs() is not
// empty.
std::size_t BlockText::length() const {
  std::size_t total = 0;
  for (const auto& run : runs_) total += runLength(run);
  return total;
}

std::pair<BlockText, BlockText> BlockText::splitAt(std::size_t n) const {
  std::vector<InlineRun> head;
  std::vector<InlineRun> tail;
  std::size_t at = 0;
  for (const auto& run : runs_) {
    const auto length = runLength(run);
    // An unknown run has length 0 and would pass the head test below even when it starts at the
    // cut.
    const bool unknownAtCut = std::holds_alternative<UnknownRun>(run) && at == n;
    // With runs of lengths 3 and 4 and n = 5, the first goes to the head (0 + 3 <= 5) and the
    // second, starting at 3, is cut 2 units in.
    if (at + length <= n && !unknownAtCut) {
      head.push_back(run);
    } else if (at >= n) {
      tail.push_back(run);
    } else {
      // Here at < n < at + length, which needs a length of at least 2, so the run is neither a
      // mention nor unknown and std::get does not throw.
      const auto& text = std::get<TextRun>(run);
      const auto cut = Utf16::byteOffset(text.text(), n - at);
      head.push_back(text.withText(text.text().substr(0, cut)));
      tail.push_back(text.withText(text.text().substr(cut)));
    }
    at += length;
  }
  return {BlockText(std::move(head)), BlockText(std::move(tail))};
}

BlockText BlockText::slice(std::size_t start, std::optional<std::size_t> end) const {
  const auto total = length();
  // Start is clamped first because std::clamp needs its lower bound no higher than its upper one.
  // In a text of length 10, slice(4, 2) gets stop 4 and is empty.
  start = std::min(start, total);
  const auto stop = std::clamp(end.value_or(total), start, total);
  auto [before, rest] = splitAt(start);
  // Offsets in `rest` begin again at 0, so slice(2, 5) makes its second cut at 3.
  auto [middle, after] = rest.splitAt(stop - start);
  return normalize(middle.runs_);
}

bool BlockText::allHaveMark(TextMark mark) const {
  bool any = false;
  for (const auto& run : runs_) {
    if (const auto* text = std::get_if<TextRun>(&run)) {
      if (!text->hasMark(mark)) return false;
      any = true;
    }
  }
  // Still false when the text holds only mentions and unknown runs, which carry no marks.
  return any;
}

}  // namespace vellumo
