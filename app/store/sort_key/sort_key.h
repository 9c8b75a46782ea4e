// SortKey: fractional keys that order siblings without renumbering them.
//
// A key is a text over the base-62 alphabet "0-9A-Za-z"; keys compare as
// plain byte texts and that order is their numeric order. A key is an
// integer part (a head letter that fixes its length, then digits) followed
// by a fraction that never ends in "0". Inserting between two neighbours
// only ever creates a new key; nothing else is rewritten.
//
// Malformed input (an invalid key, a >= b) throws std::invalid_argument; a
// key space exhausted on one side throws SortKeyStateError. Both carry the
// store's own Portuguese messages, which callers log and surface unchanged.
// Every function is pure and safe to call from any thread.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vellumo {

// No key exists on the asked side of the given one.
class SortKeyStateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SortKey {
 public:
  // The digits in value order: "0" is 0, "z" is 61.
  static constexpr std::string_view kAlphabet =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // The key of the first item of an empty list.
  static constexpr std::string_view kFirst = "a0";

  // A key strictly between `a` and `b`. An absent `a` means before every key,
  // an absent `b` after every key; both absent gives "a0". Both given keys
  // are validated first, and `a` must be smaller than `b`.
  static std::string between(std::optional<std::string_view> a, std::optional<std::string_view> b);

  // `n` increasing keys for a fresh list: "a0", then each key after the
  // previous one (a0, a1 … az, b00, b01 …). Empty for n < 1.
  static std::vector<std::string> spread(int n);

  // Throws std::invalid_argument with the reason when `key` is not a valid
  // sort key; returns normally otherwise.
  static void validate(std::string_view key);
  // Whether validate(key) would pass.
  static bool isValid(std::string_view key) noexcept;

  // A text above every valid key (each is made of "0-9A-Za-z" only).
  static constexpr std::string_view kAboveAll = "{";
  // The highest valid key of a list whose stored keys may be damaged (a row
  // from another version or a restored backup). `highestBelow(bound)` gives
  // the list's highest key below `bound`, or none; it is asked first with
  // kAboveAll, then below each invalid key it gave, which `skipped` is
  // told about. None when the list holds no valid key.
  static std::optional<std::string> highestValid(
      const std::function<std::optional<std::string>(const std::string& bound)>& highestBelow,
      const std::function<void(const std::string& key)>& skipped);

  // The length of an integer part (head included) whose head is `head`: 2 to
  // 27 for "a" to "z" and for "Z" down to "A". Throws std::invalid_argument
  // for a head that is not an ASCII letter.
  static int integerLength(char head);

  // The integer part of `key` (its first integerLength(head) characters).
  // Throws std::invalid_argument when the key is shorter than that.
  static std::string integerPart(std::string_view key);

  // The next integer after a valid integer part, or none after the largest
  // ("z" and 26 "z" digits).
  static std::optional<std::string> increment(std::string_view integerPart);

  // The integer before a valid integer part, or none before the smallest
  // ("A" and 26 "0" digits).
  static std::optional<std::string> decrement(std::string_view integerPart);

  // A fraction strictly between the digit texts `a` and `b` (absent `b`:
  // above every fraction). Throws std::invalid_argument when a >= b or when
  // either ends in "0".
  static std::string midpoint(std::string_view a, std::optional<std::string_view> b);
};

}  // namespace vellumo
