#include "model/collections/entry_sort.h"

#include <QtCore/QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "model/collections/parallel_ranges.h"
#include "model/blocks/inline_content.h"
#include "model/search_text/search_text.h"

namespace vellumo {
namespace {

constexpr const char* kTitle = "title";

bool asciiOnly(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Blank as QString::trimmed() sees it; plain ASCII is checked without
// converting the text.
bool blank(const std::string& text) {
  if (asciiOnly(text)) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
  }
  return QString::fromStdString(text).trimmed().isEmpty();
}

SortValue textOrNone(std::string text) {
  if (blank(text)) return std::monostate{};
  return text;
}

SortValue numberOrNone(double n) {
  // A NaN would break the ordering; it sorts as no value.
  if (std::isnan(n)) return std::monostate{};
  return n;
}

SortValue rankOrNone(const SchemaLookup& lookup, const std::string& optionUid) {
  const auto rank = lookup.optionRank(optionUid);
  if (!rank) return std::monostate{};
  return static_cast<double>(*rank);
}

SortValue valueSortValue(const PropertyValue& value, const SchemaLookup& lookup) {
  return std::visit(
      [&](const auto& v) -> SortValue {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, TextValue>) {
          return textOrNone(InlineContent::toPlainText(v.runs));
        } else if constexpr (std::is_same_v<T, NumberValue>) {
          return numberOrNone(v.n);
        } else if constexpr (std::is_same_v<T, SelectValue> || std::is_same_v<T, StatusValue>) {
          return rankOrNone(lookup, v.optionUid);
        } else if constexpr (std::is_same_v<T, MultiSelectValue>) {
          std::optional<std::size_t> best;
          for (const auto& uid : v.optionUids()) {
            const auto rank = lookup.optionRank(uid);
            if (rank && (!best || *rank < *best)) best = rank;
          }
          if (!best) return std::monostate{};
          return static_cast<double>(*best);
        } else if constexpr (std::is_same_v<T, CheckboxValue>) {
          return v.checked ? 1.0 : 0.0;
        } else if constexpr (std::is_same_v<T, DateValue>) {
          if (!v.start()) return std::monostate{};
          return static_cast<double>(v.start()->time_since_epoch().count());
        } else if constexpr (std::is_same_v<T, UrlValue>) {
          if (v.url.empty()) return std::monostate{};
          return v.url;
        } else {
          static_assert(std::is_same_v<T, RelationValue>);
          if (v.pages.empty()) return std::monostate{};
          return v.pages.front().title;
        }
      },
      value.kind());
}

// A sort value made ready for comparison: a text carries its folded and
// lower-cased forms. Plain ASCII folds and lower-cases alike, to its ASCII
// lower case, and orders by bytes as by UTF-16 code units: such a text
// keeps only that and its raw bytes, and gets the QString forms only when
// it meets a text that is not plain ASCII.
struct SortKeyValue {
  enum Kind { none, number, text } kind = none;
  double value = 0;
  bool ascii = false;
  std::string asciiLowered;
  std::string asciiRaw;
  QString folded;
  QString lowered;
  QString raw;
};

SortKeyValue keyValueOf(const SortValue& value) {
  SortKeyValue key;
  if (const auto* n = std::get_if<double>(&value)) {
    key.kind = SortKeyValue::number;
    key.value = *n;
  } else if (const auto* t = std::get_if<std::string>(&value)) {
    key.kind = SortKeyValue::text;
    if (asciiOnly(*t)) {
      key.ascii = true;
      key.asciiRaw = *t;
      key.asciiLowered = *t;
      for (char& c : key.asciiLowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      }
    } else {
      key.raw = QString::fromStdString(*t);
      key.folded = SearchText::foldChars(key.raw);
      key.lowered = key.raw.toLower();
    }
  }
  return key;
}

int sign(int n) { return (n > 0) - (n < 0); }

// The comparison of one rule, before its direction: zero where the rule
// does not decide (both without a value, or equal); otherwise which goes
// first, with no value always last.
struct RuleResult {
  int order = 0;
  bool fixed = false;  // no value is last whatever the direction
};

RuleResult compareValues(const SortKeyValue& a, const SortKeyValue& b) {
  if (a.kind == SortKeyValue::none || b.kind == SortKeyValue::none) {
    if (a.kind == b.kind) return {};
    return {a.kind == SortKeyValue::none ? 1 : -1, true};
  }
  // The values of one property are all of one kind, so a text never meets
  // a number; should it, numbers go first, since calling the two equal
  // would leave std::sort without a consistent order.
  if (a.kind != b.kind) return {a.kind == SortKeyValue::number ? -1 : 1, false};
  if (a.kind == SortKeyValue::number) return {(a.value > b.value) - (a.value < b.value), false};
  if (a.ascii && b.ascii) {
    int order = sign(a.asciiLowered.compare(b.asciiLowered));
    if (order == 0) order = sign(a.asciiRaw.compare(b.asciiRaw));
    return {order, false};
  }
  const auto forms = [](const SortKeyValue& v) {
    if (!v.ascii) return std::array<QString, 3>{v.folded, v.lowered, v.raw};
    const QString lower = QString::fromLatin1(v.asciiLowered.data(), static_cast<qsizetype>(v.asciiLowered.size()));
    return std::array<QString, 3>{lower, lower,
                                  QString::fromLatin1(v.asciiRaw.data(), static_cast<qsizetype>(v.asciiRaw.size()))};
  };
  const auto fa = forms(a);
  const auto fb = forms(b);
  int order = 0;
  for (std::size_t i = 0; i < fa.size() && order == 0; ++i) order = sign(fa[i].compare(fb[i]));
  return {order, false};
}

std::vector<ViewSort> effectiveRules(const std::vector<ViewSort>& rules) {
  const auto count = std::min(rules.size(), CollectionViewConfig::kMaxSorts);
  return {rules.begin(), rules.begin() + static_cast<std::ptrdiff_t>(count)};
}

std::vector<SortKeyValue> keysOf(const ViewEntry& entry, const std::vector<ViewSort>& rules,
                                 const SchemaLookup& lookup) {
  std::vector<SortKeyValue> keys;
  keys.reserve(rules.size());
  for (const auto& rule : rules) keys.push_back(keyValueOf(EntrySort::sortValue(entry, rule.property, lookup)));
  return keys;
}

int compareKeyed(const ViewEntry& a, const SortKeyValue* ka, const ViewEntry& b, const SortKeyValue* kb,
                 const std::vector<ViewSort>& rules) {
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const RuleResult result = compareValues(ka[i], kb[i]);
    if (result.order == 0) continue;
    return result.fixed || !rules[i].descending ? result.order : -result.order;
  }
  if (const int byKey = a.sortKey.compare(b.sortKey); byKey != 0) return sign(byKey);
  return sign(a.uid.compare(b.uid));
}

// The sort value of `entry` for `property`, with the property's definition
// (none for the title or a property the lookup lacks) looked up by the
// caller, once for all entries.
SortValue ruleValue(const ViewEntry& entry, const std::string& property, const PropertyDef* def,
                    const SchemaLookup& lookup) {
  if (property == kTitle) return textOrNone(entry.title);
  if (!def) return std::monostate{};
  const PropertyType type = def->propertyType();
  if (type == PropertyType::createdTime) return static_cast<double>(entry.createdAt.time_since_epoch().count());
  if (type == PropertyType::editedTime) return static_cast<double>(entry.editedAt.time_since_epoch().count());
  const auto found = entry.values.find(property);
  if (found == entry.values.end()) return std::monostate{};
  return valueSortValue(found->second, lookup);
}

// An entry's place under each rule, for the one sort of EntrySort::apply.
struct RankedEntry {
  std::array<std::int32_t, CollectionViewConfig::kMaxSorts> ranks{};
  std::uint32_t index = 0;
};

// Entries without a value, after every value in both directions.
constexpr std::int32_t kNoValueRank = std::numeric_limits<std::int32_t>::max();

// One number per value such that comparing two numbers gives what
// compareValues gives for the two values, turned round for a descending
// rule (entries without a value staying last). Equal values share a number.
// Each distinct text is folded once, however many entries hold it.
std::vector<std::int32_t> ruleRanks(const std::vector<SortValue>& values, bool descending) {
  std::vector<std::int32_t> ranks(values.size(), kNoValueRank);
  std::vector<SortKeyValue> distinct;
  std::vector<std::int32_t> slotOf(values.size(), -1);
  std::unordered_map<std::string_view, std::int32_t> textSlots;
  std::unordered_map<double, std::int32_t> numberSlots;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const SortValue& value = values[i];
    if (std::holds_alternative<std::monostate>(value)) continue;
    std::int32_t slot = static_cast<std::int32_t>(distinct.size());
    if (const auto* text = std::get_if<std::string>(&value)) {
      const auto [at, added] = textSlots.try_emplace(*text, slot);
      if (!added) slot = at->second;
    } else {
      // 0 and -0 compare equal and share a slot; a NaN never gets here.
      const auto [at, added] = numberSlots.try_emplace(std::get<double>(value) + 0.0, slot);
      if (!added) slot = at->second;
    }
    if (slot == static_cast<std::int32_t>(distinct.size())) distinct.push_back(keyValueOf(value));
    slotOf[i] = slot;
  }
  std::vector<std::int32_t> order(distinct.size());
  std::iota(order.begin(), order.end(), 0);
  const bool allAscii = std::all_of(distinct.begin(), distinct.end(), [](const SortKeyValue& key) {
    return key.kind == SortKeyValue::text && key.ascii;
  });
  if (allAscii) {
    // The common case, sorted on a compact copy of the two byte strings.
    struct AsciiKey {
      std::string_view lowered, raw;
    };
    std::vector<AsciiKey> keys;
    keys.reserve(distinct.size());
    for (const auto& key : distinct) keys.push_back({key.asciiLowered, key.asciiRaw});
    ParallelRanges::sort(order, EntrySort::kEntriesPerThread, [&](std::int32_t x, std::int32_t y) {
      const int byLowered = keys[x].lowered.compare(keys[y].lowered);
      return byLowered != 0 ? byLowered < 0 : keys[x].raw < keys[y].raw;
    });
  } else {
    ParallelRanges::sort(order, EntrySort::kEntriesPerThread, [&](std::int32_t x, std::int32_t y) {
      return compareValues(distinct[x], distinct[y]).order < 0;
    });
  }
  std::vector<std::int32_t> rankOfSlot(distinct.size());
  std::int32_t rank = 0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k > 0 && compareValues(distinct[order[k - 1]], distinct[order[k]]).order != 0) ++rank;
    rankOfSlot[order[k]] = rank;
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (slotOf[i] < 0) continue;
    const std::int32_t r = rankOfSlot[slotOf[i]];
    ranks[i] = descending ? rank - r : r;
  }
  return ranks;
}

}  // namespace

SortValue EntrySort::sortValue(const ViewEntry& entry, const std::string& property, const SchemaLookup& lookup) {
  return ruleValue(entry, property, property == kTitle ? nullptr : lookup.property(property), lookup);
}

int EntrySort::compare(const ViewEntry& a, const ViewEntry& b, const std::vector<ViewSort>& rules,
                       const SchemaLookup& lookup) {
  const auto used = effectiveRules(rules);
  const std::vector<SortKeyValue> ka = keysOf(a, used, lookup);
  const std::vector<SortKeyValue> kb = keysOf(b, used, lookup);
  return compareKeyed(a, ka.data(), b, kb.data(), used);
}

std::vector<ViewEntry> EntrySort::apply(std::vector<ViewEntry> entries, const std::vector<ViewSort>& rules,
                                        const SchemaLookup& lookup) {
  const auto used = effectiveRules(rules);
  const std::size_t count = entries.size();
  // Each rule turns into one whole number per entry that orders as the
  // rule does, direction included: the entries' values are ranked once,
  // and the sort then compares numbers only. Many entries are read, and
  // ranked rule by rule, on several threads at once.
  const bool many = count >= kEntriesPerThread;
  std::vector<const PropertyDef*> defs;
  for (const auto& rule : used) defs.push_back(rule.property == kTitle ? nullptr : lookup.property(rule.property));
  std::vector<std::vector<SortValue>> values(used.size(), std::vector<SortValue>(count));
  ParallelRanges::run(count, kEntriesPerThread, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      for (std::size_t r = 0; r < used.size(); ++r) values[r][i] = ruleValue(entries[i], used[r].property, defs[r], lookup);
    }
  });
  std::vector<std::vector<std::int32_t>> ranks(used.size());
  ParallelRanges::run(used.size(), many ? 1 : used.size() + 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t r = begin; r < end; ++r) {
      ranks[r] = ruleRanks(values[r], used[r].descending);
      std::vector<SortValue>().swap(values[r]);
    }
  });
  std::vector<RankedEntry> ranked(count);
  for (std::size_t i = 0; i < count; ++i) {
    ranked[i].index = static_cast<std::uint32_t>(i);
    for (std::size_t r = 0; r < used.size(); ++r) ranked[i].ranks[r] = ranks[r][i];
  }
  std::sort(ranked.begin(), ranked.end(), [&](const RankedEntry& x, const RankedEntry& y) {
    for (std::size_t r = 0; r < used.size(); ++r) {
      if (x.ranks[r] != y.ranks[r]) return x.ranks[r] < y.ranks[r];
    }
    const ViewEntry& a = entries[x.index];
    const ViewEntry& b = entries[y.index];
    if (const int byKey = a.sortKey.compare(b.sortKey); byKey != 0) return byKey < 0;
    return a.uid < b.uid;
  });
  std::vector<ViewEntry> sorted(count);
  ParallelRanges::run(count, kEntriesPerThread, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) sorted[k] = std::move(entries[ranked[k].index]);
  });
  return sorted;
}

}  // namespace vellumo
