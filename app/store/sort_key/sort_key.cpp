/*
 * Computes keys that sort between, before or after given ones by plain byte comparison. The entry
 * point between() validates its bounds, splits them into integer part and fraction, and prefers a
 * bare integer found by increment() or decrement(), since that keeps keys short. Where no integer
 * fits, midpoint() builds a longer fraction instead. Nothing is stored between calls apart from
 * one constant text.
 */
#include "store/sort_key/sort_key.h"

namespace vellumo {
namespace {

// Also stands in midpoint() for the digit just past "z" when there is no upper bound.
constexpr int kBase = 62;
// The widest integer part: head plus 26 digits.
constexpr int kMaxIntegerDigits = 26;

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 36;
  return -1;
}

// The value must be 0 to 61; the index is not checked.
char digitChar(int value) { return SortKey::kAlphabet[static_cast<std::size_t>(value)]; }

// "A" followed by 26 "0": the smallest integer, not a key on its own.
const std::string& smallestInteger() {
  static const std::string smallest = "A" + std::string(kMaxIntegerDigits, '0');
  return smallest;
}

[[noreturn]] void invalid(const std::string& message) { throw std::invalid_argument(message); }

}  // namespace

// The character code gives the length: "a" is 97, so 97 - 95 = 2, and "Z" is 90, so 92 - 90 = 2.
// Lower-case integers grow longer as they rise, upper-case ones as they fall, which keeps byte
// order and numeric order the same.
int SortKey::integerLength(char head) {
  if (head >= 'a' && head <= 'z') return head - 95;
  if (head >= 'A' && head <= 'Z') return 92 - head;
  invalid("cabeça inválida: " + std::string(1, head));
}

std::string SortKey::integerPart(std::string_view key) {
  // An empty key is passed on as the head '\0', which integerLength() refuses, so front() is never
  // called on empty text.
  const auto length = static_cast<std::size_t>(integerLength(key.empty() ? '\0' : key.front()));
  if (key.size() < length) invalid("parte inteira curta: " + std::string(key));
  return std::string(key.substr(0, length));
}

void SortKey::validate(std::string_view key) {
  if (key.empty()) invalid("chave vazia");
  if (key == smallestInteger()) invalid("chave inválida: " + std::string(key));
  for (char c : key) {
    if (digitValue(c) < 0) invalid("caractere inválido em " + std::string(key));
  }
  const auto integer = integerPart(key);
  // Only a fraction may not end in "0": "a0" passes as a bare integer, "a00" fails. Nothing could
  // be inserted between those two.
  if (key.size() > integer.size() && key.back() == '0') invalid("zero no fim: " + std::string(key));
}

bool SortKey::isValid(std::string_view key) noexcept {
  try {
    validate(key);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::optional<std::string> SortKey::highestValid(
    const std::function<std::optional<std::string>(const std::string& bound)>& highestBelow,
    const std::function<void(const std::string& key)>& skipped) {
  std::optional<std::string> key = highestBelow(std::string(kAboveAll));
  // Every step goes strictly lower, so the walk ends.
  while (key && !isValid(*key)) {
    skipped(*key);
    key = highestBelow(*key);
  }
  return key;
}

// Adds one from the last digit, carrying over each "z": "a9" gives "aA", and "az" carries out of
// its only digit and gives "b00".
std::optional<std::string> SortKey::increment(std::string_view integerPart) {
  const char head = integerPart.front();
  std::string digits(integerPart.substr(1));
  for (auto i = digits.size(); i-- > 0;) {
    if (digits[i] != 'z') {
      digits[i] = digitChar(digitValue(digits[i]) + 1);
      return head + digits;
    }
    digits[i] = '0';
  }
  // Every digit carried: the next integer has another head.
  if (head == 'Z') return std::string(kFirst);
  if (head == 'z') return std::nullopt;
  const char next = static_cast<char>(head + 1);
  // Past "a" a higher head means one more digit; among upper-case heads it means one fewer, so
  // "Yzz" gives "Z0".
  if (next > 'a') {
    digits.push_back('0');
  } else {
    digits.pop_back();
  }
  return next + digits;
}

// Mirrors increment(), borrowing over each "0": "b00" gives "az", "a0" gives "Zz" and "Z0" gives
// "Yzz".
std::optional<std::string> SortKey::decrement(std::string_view integerPart) {
  const char head = integerPart.front();
  std::string digits(integerPart.substr(1));
  for (auto i = digits.size(); i-- > 0;) {
    if (digits[i] != '0') {
      digits[i] = digitChar(digitValue(digits[i]) - 1);
      return head + digits;
    }
    digits[i] = 'z';
  }
  if (head == 'a') return std::string("Zz");
  if (head == 'A') return std::nullopt;
  const char previous = static_cast<char>(head - 1);
  if (previous < 'Z') {
    digits.push_back('z');
  } else {
    digits.pop_back();
  }
  return previous + digits;
}

std::string SortKey::midpoint(std::string_view a, std::optional<std::string_view> upper) {
  if (upper && a >= *upper) invalid(std::string(a) + " >= " + std::string(*upper));
  if ((!a.empty() && a.back() == '0') || (upper && !upper->empty() && upper->back() == '0')) invalid("zero no fim");

  // The recursive definition, unrolled: each round either settles the next
  // digit or copies a shared prefix, so long keys cost no stack depth.
  bool bounded = upper.has_value();
  std::string_view b = bounded ? *upper : std::string_view();
  std::string out;
  for (;;) {
    if (bounded) {
      // A missing digit of `a` counts as "0", so "" and "01" share the prefix "0". Some of `b` is
      // left afterwards, because `a` is smaller and `b` does not end in "0".
      std::size_t n = 0;
      while (n < b.size() && (n < a.size() ? a[n] : '0') == b[n]) ++n;
      if (n > 0) {
        out.append(b.substr(0, n));
        a = n < a.size() ? a.substr(n) : std::string_view();
        b = b.substr(n);
        continue;
      }
    }
    const int da = a.empty() ? 0 : digitValue(a.front());
    const int db = bounded ? digitValue(b.front()) : kBase;
    if (db - da > 1) {
      // The result lies above da, so it is never "0" and cannot end the fraction badly. With no
      // bounds at all, (0 + 62 + 1) / 2 = 31 gives "V".
      out.push_back(digitChar((da + db + 1) / 2));
      return out;
    }
    // The first digits are neighbours, but `b` goes on, so its first digit alone is already below
    // it: "1" and "25" give "2".
    if (bounded && b.size() > 1) {
      out.push_back(b.front());
      return out;
    }
    // Keeping the digit of `a` puts every continuation below `b`, so the bound can go: "1" and "2"
    // give "1V".
    out.push_back(digitChar(da));
    a = a.size() < 2 ? std::string_view() : a.substr(1);
    bounded = false;
  }
}

std::string SortKey::between(std::optional<std::string_view> a, std::optional<std::string_view> b) {
  if (a) validate(*a);
  if (b) validate(*b);
  if (a && b && *a >= *b) {
    invalid("a (" + std::string(*a) + ") precisa ser menor que b (" + std::string(*b) + ")");
  }
  if (!a && !b) return std::string(kFirst);

  if (!a) {
    const auto ib = integerPart(*b);
    const auto fb = b->substr(ib.size());
    // The bare smallest integer is not a key, so the new key needs a fraction below that of `b`.
    if (ib == smallestInteger()) return ib + midpoint("", fb);
    if (ib.size() < b->size()) return ib;
    auto before = decrement(ib);
    if (!before) throw SortKeyStateError("não há chave antes de " + std::string(*b));
    return *before;
  }

  const auto ia = integerPart(*a);
  const auto fa = a->substr(ia.size());
  if (!b) {
    auto after = increment(ia);
    // After the largest integer only the fraction can still grow.
    return after ? *after : ia + midpoint(fa, std::nullopt);
  }

  const auto ib = integerPart(*b);
  const auto fb = b->substr(ib.size());
  if (ia == ib) return ia + midpoint(fa, fb);
  auto next = increment(ia);
  if (!next) throw SortKeyStateError("não há chave depois de " + std::string(*a));
  // "a0" and "a2" give "a1". For "a0" and "a1" the next integer is `b` itself, so the fraction
  // grows instead and gives "a0V".
  if (*next < *b) return *next;
  return ia + midpoint(fa, std::nullopt);
}

std::vector<std::string> SortKey::spread(int n) {
  std::vector<std::string> keys;
  // Must come before the cast below, which would turn a negative count into a huge size.
  if (n < 1) return keys;
  keys.reserve(static_cast<std::size_t>(n));
  keys.emplace_back(kFirst);
  while (keys.size() < static_cast<std::size_t>(n)) keys.push_back(between(keys.back(), std::nullopt));
  return keys;
}

}  // namespace vellumo
