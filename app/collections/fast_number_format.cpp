/*
 * Learns how a formatter writes numbers by reading its text for a few probes, then writes such
 * text itself. derive() calls read(), which takes affixes, grouping and fraction limits from the
 * probes, and keeps the result only if format() matches the formatter on each checking number.
 * format() produces plain digits, rounds them, and then adds separators and affixes. The sign is
 * never written as a digit step: it comes with the negative affixes.
 */
#include "collections/fast_number_format.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace vellumo {
namespace {

// Whole numbers below this have at most 15 digits, which a double holds exactly and a long long
// can take.
constexpr double kLargest = 1e15;

// The parts of one output of the formatter around the digits of a number
// written with ones (and zeros after the decimal separator).
struct Reading {
  std::string prefix, suffix;
  std::string integer;  // the ones with their separators
  std::string decimal;  // what stands between the ones and the zeros
  int zeros = 0;
};

// Splits the text around its ones: "$111,111.00" gives prefix "$", integer "111,111", decimal ".",
// two zeros and an empty suffix. Text without an ASCII 1, as in locales with other digits, gives
// none.
std::optional<Reading> readOnes(const std::string& text) {
  const auto first = text.find('1');
  const auto last = text.rfind('1');
  if (first == std::string::npos) return std::nullopt;
  Reading r;
  r.prefix = text.substr(0, first);
  r.integer = text.substr(first, last - first + 1);
  std::size_t at = last + 1;
  const auto zero = text.find('0', at);
  if (zero != std::string::npos) {
    r.decimal = text.substr(at, zero - at);
    at = zero;
    while (at < text.size() && text[at] == '0') {
      ++r.zeros;
      ++at;
    }
  }
  r.suffix = text.substr(at);
  // Digits anywhere else mean a form this format does not write.
  for (const char c : r.prefix + r.suffix + r.decimal) {
    if (c >= '0' && c <= '9') return std::nullopt;
  }
  return r;
}

// The decimal digits of |n| (shortest form that reads back as n), with the
// position of the decimal point: digits "12345", point 2 is 123.45... read
// as 12.345.
struct Digits {
  std::string digits;
  int point = 0;  // digits before the decimal point (may be <= 0 or > size)
};

// Takes the digits and exponent from scientific notation: 12.345 is written 1.2345e+01, so digits
// is "12345" and point is 2. For 0.00012 the digits are "12" and point is -3.
Digits shortestDigits(double n) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(n), std::chars_format::scientific);
  Digits d;
  const char* p = buffer;
  for (; p < end && *p != 'e'; ++p) {
    if (*p != '.') d.digits.push_back(*p);
  }
  int exponent = 0;
  if (p < end) {
    const char* from = p + 1;
    // std::from_chars doesn't accept a leading plus sign, so it is skipped.
    if (from < end && *from == '+') ++from;
    std::from_chars(from, end, exponent);
  }
  d.point = exponent + 1;
  return d;
}

}  // namespace

std::optional<FastNumberFormat> FastNumberFormat::read(const Reference& reference) {
  const auto plain = readOnes(reference(111111111111.0));
  const auto negative = readOnes(reference(-111111111111.0));
  // Only the affixes may differ between the two signs, since format() uses one set of separators
  // and fraction limits for both.
  if (!plain || !negative || plain->integer != negative->integer || plain->decimal != negative->decimal ||
      plain->zeros != negative->zeros) {
    return std::nullopt;
  }
  FastNumberFormat f;
  f.positive_ = {plain->prefix, plain->suffix};
  f.negative_ = {negative->prefix, negative->suffix};
  // The probe is a whole number, so any zeros after the separator are ones the formatter insists
  // on.
  f.minFraction_ = plain->zeros;
  // Groups from the right: the last one, then the ones before it.
  std::vector<std::string> groups{""};
  // Cuts the text into runs of ones and runs of other bytes, which keeps a separator of several
  // UTF-8 bytes in one piece. "1,11,11,11,11,111" gives eleven runs, with primary size 3 and
  // secondary size 2.
  for (const char c : plain->integer) {
    if (c == '1') {
      if (!groups.back().empty() && groups.back().back() != '1') groups.emplace_back();
      groups.back().push_back(c);
    } else {
      if (!groups.back().empty() && groups.back().back() == '1') groups.emplace_back();
      groups.back().push_back(c);
    }
  }
  // groups alternate: ones, separator, ones, ...
  if (groups.size() == 1) {
    // Larger than any length format() meets, so its grouping test always fails.
    f.primaryGroup_ = f.secondaryGroup_ = 100;  // never groups
  } else {
    // Two separators are needed to have a complete group between them; the leading group may be
    // short and says nothing about the secondary size.
    if (groups.size() < 5) return std::nullopt;
    f.grouping_ = groups[1];
    for (std::size_t i = 1; i < groups.size(); i += 2) {
      if (groups[i] != f.grouping_) return std::nullopt;
    }
    f.primaryGroup_ = static_cast<int>(groups[groups.size() - 1].size());
    f.secondaryGroup_ = static_cast<int>(groups[groups.size() - 3].size());
    for (std::size_t i = 2; i + 1 < groups.size() - 1; i += 2) {
      if (static_cast<int>(groups[i].size()) != f.secondaryGroup_) return std::nullopt;
    }
    const auto grouped = [&](double n) { return reference(n).find(f.grouping_) != std::string::npos; };
    f.minGrouping_ = 0;
    // Finds the shortest number that gets a separator. With a primary group of 3 it tries 1111,
    // 11111 and 111111; a locale that writes 1111 without one but separates 11111 gets 2.
    for (int extra = 1; extra <= 3 && f.minGrouping_ == 0; ++extra) {
      double n = 0;
      for (int i = 0; i < f.primaryGroup_ + extra; ++i) n = n * 10 + 1;
      if (grouped(n)) f.minGrouping_ = extra;
    }
    if (f.minGrouping_ == 0) return std::nullopt;
  }
  // Fraction digits: as many as the formatter shows of a long fraction.
  const auto fraction = reference(0.1234567890123);
  const auto firstOne = fraction.find('1');
  if (firstOne == std::string::npos) {
    // No fraction digits at all.
    if (f.minFraction_ > 0) return std::nullopt;
    f.negativeZeroSigned_ = reference(-0.0) != reference(0.0);
    return f;
  }
  // For "0.12" this finds the leading 0, so the text between it and the 1 is the decimal
  // separator, and the digits from the 1 on give a maximum of 2.
  const auto afterPoint = fraction.rfind('0', firstOne);  // the "0" before the separator
  if (afterPoint == std::string::npos) return std::nullopt;
  std::size_t count = 0;
  for (std::size_t i = firstOne; i < fraction.size() && fraction[i] >= '0' && fraction[i] <= '9'; ++i) ++count;
  f.maxFraction_ = static_cast<int>(count);
  if (f.maxFraction_ > 0) {
    f.decimal_ = fraction.substr(afterPoint + 1, firstOne - afterPoint - 1);
    if (f.minFraction_ > 0 && f.decimal_ != plain->decimal) return std::nullopt;
  } else if (f.minFraction_ > 0) {
    return std::nullopt;
  }
  // The probe has 13 fraction digits, so a count of 13 could also come from a higher limit.
  if (f.maxFraction_ < f.minFraction_ || f.maxFraction_ > 12) return std::nullopt;
  f.negativeZeroSigned_ = reference(-0.0) != reference(0.0);
  return f;
}

std::optional<FastNumberFormat> FastNumberFormat::derive(const Reference& reference) {
  auto made = read(reference);
  if (!made) return std::nullopt;
  // Numbers that try rounding (halves, carries into a new digit and a new
  // group), signs, every digit and the edges of the range.
  static const double checks[] = {0.0,
                                  -0.0,
                                  1,
                                  -1,
                                  0.5,
                                  1.5,
                                  2.5,
                                  -2.5,
                                  0.125,
                                  0.375,
                                  0.0625,
                                  1234.5678,
                                  -1234.5678,
                                  9999.995,
                                  999.9999995,
                                  999999.5,
                                  1e-7,
                                  -1e-7,
                                  0.1 + 0.2,
                                  1.0 / 3,
                                  2.0 / 3,
                                  12.34,
                                  1000,
                                  10000,
                                  -100000,
                                  1234567,
                                  1234567890.0987654,
                                  98765432109876,
                                  999999999999999,
                                  -999999999999999,
                                  0.000123456789,
                                  0.015,
                                  0.025,
                                  0.035,
                                  1.005,
                                  123456.789,
                                  -0.0000004};
  for (const double n : checks) {
    const auto written = made->format(n);
    if (!written || *written != reference(n)) return std::nullopt;
  }
  return made;
}

std::optional<std::string> FastNumberFormat::format(double n) const {
  if (!std::isfinite(n) || std::fabs(n) >= kLargest) return std::nullopt;
  // signbit also sees the sign of -0.0, which a comparison with 0 would miss.
  const bool negative = std::signbit(n);
  std::string integer;
  std::string fraction;
  const double whole = std::trunc(n);
  if (whole == n) {
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(std::fabs(n)));
    integer.assign(buffer, end);
  } else {
    Digits d = shortestDigits(n);
    // Round to maxFraction_ digits after the point, halves to even.
    const int keep = d.point + maxFraction_;  // digits kept
    if (keep < static_cast<int>(d.digits.size())) {
      bool up = false;
      if (keep < 0) {
        up = false;
      } else {
        const char next = d.digits[static_cast<std::size_t>(keep)];
        const bool more = d.digits.find_first_not_of('0', static_cast<std::size_t>(keep) + 1) != std::string::npos;
        // With no digit kept, the one before the tie counts as an even 0, so 0.005 at two digits
        // goes down to 0.
        const bool odd = keep > 0 && (d.digits[static_cast<std::size_t>(keep) - 1] - '0') % 2 == 1;
        up = next > '5' || (next == '5' && (more || odd));
      }
      d.digits.resize(static_cast<std::size_t>(std::max(keep, 0)));
      if (up) {
        int i = keep - 1;
        for (; i >= 0; --i) {
          if (d.digits[static_cast<std::size_t>(i)] == '9') {
            d.digits[static_cast<std::size_t>(i)] = '0';
          } else {
            ++d.digits[static_cast<std::size_t>(i)];
            break;
          }
        }
        // The carry ran past the first digit: 9999.995 at two digits becomes "000000", then
        // "1000000" with point 5, which is 10000.00. With nothing kept, 0.006 becomes "1" with
        // point -1, which is 0.01.
        if (i < 0) {
          d.digits.insert(d.digits.begin(), '1');
          ++d.point;
        }
      }
      if (keep < 0) d.point = 0;
    }
    // Split at the point.
    if (d.point <= 0) {
      integer = "0";
      fraction = std::string(static_cast<std::size_t>(-d.point), '0') + d.digits;
    } else if (d.point >= static_cast<int>(d.digits.size())) {
      integer = d.digits + std::string(static_cast<std::size_t>(d.point) - d.digits.size(), '0');
    } else {
      integer = d.digits.substr(0, static_cast<std::size_t>(d.point));
      fraction = d.digits.substr(static_cast<std::size_t>(d.point));
    }
    if (integer.empty()) integer = "0";
    while (fraction.size() > static_cast<std::size_t>(maxFraction_)) fraction.pop_back();
  }
  // Trailing zeros go only down to the minimum, and a shorter fraction, such as the empty one of a
  // whole number, is filled up to it.
  while (!fraction.empty() && fraction.back() == '0' && fraction.size() > static_cast<std::size_t>(minFraction_)) {
    fraction.pop_back();
  }
  if (fraction.size() < static_cast<std::size_t>(minFraction_)) fraction.resize(static_cast<std::size_t>(minFraction_), '0');
  // Tested after rounding, so that -0.0000001 shown as 0 follows the formatter's habit for
  // negative zero.
  const bool zero = integer.find_first_not_of('0') == std::string::npos &&
                    fraction.find_first_not_of('0') == std::string::npos;
  const Affixes& affixes = negative && (!zero || negativeZeroSigned_) ? negative_ : positive_;
  std::string out = affixes.prefix;
  const int length = static_cast<int>(integer.size());
  // With sizes 3 and 2, 1234567 is cut at 4 and then 2, giving 12,34,567. Stopping at 0 avoids a
  // separator before the first digit, as in 100000.
  if (length >= primaryGroup_ + minGrouping_) {
    // Group sizes from the right: the primary one, then secondary ones.
    std::vector<int> cuts;
    int at = length - primaryGroup_;
    while (at > 0) {
      cuts.push_back(at);
      at -= secondaryGroup_;
    }
    int from = 0;
    for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
      out.append(integer, static_cast<std::size_t>(from), static_cast<std::size_t>(*cut - from));
      out += grouping_;
      from = *cut;
    }
    out.append(integer, static_cast<std::size_t>(from), std::string::npos);
  } else {
    out += integer;
  }
  if (!fraction.empty()) {
    out += decimal_;
    out += fraction;
  }
  out += affixes.suffix;
  return out;
}

}  // namespace vellumo
