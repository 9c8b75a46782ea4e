/*
 * Converts colour lists to and from texts and keeps the recent list short and free of repeats of
 * the newest colour. The functions hold no state and return new lists, leaving their input as it
 * was.
 */
#include "colors/color_functions.h"

#include <algorithm>

#include <QtCore/QString>

#include "kits/fenwyk/hex_color.h"

namespace vellumo {

bool Colors::holds(const std::vector<kits::FwColor>& list, const kits::FwColor& color) {
  return std::any_of(list.begin(), list.end(), [&](const kits::FwColor& c) { return sameValue(c, color); });
}

std::vector<kits::FwColor> Colors::readEach(const std::vector<std::string>& texts) {
  std::vector<kits::FwColor> colors;
  for (const std::string& text : texts) {
    if (const auto color = kits::HexColor::tryParse(QString::fromStdString(text))) colors.push_back(*color);
  }
  return colors;
}

std::vector<std::string> Colors::texts(const std::vector<kits::FwColor>& colors) {
  std::vector<std::string> out;
  out.reserve(colors.size());
  for (const kits::FwColor& color : colors) out.push_back(color.toHex().toStdString());
  return out;
}

std::vector<kits::FwColor> RecentColors::push(const std::vector<kits::FwColor>& list, const kits::FwColor& color) {
  const kits::FwColor first = color.withAlpha(1);
  std::vector<kits::FwColor> next{first};
  for (const kits::FwColor& c : list) {
    // A full list of eight without the new colour loses its last entry; one that holds it keeps
    // all eight, with that colour moved to the front.
    if (next.size() == kMax) break;
    // Compares with the opaque form, so a translucent entry of the same RGB stays in the list.
    if (!Colors::sameValue(c, first)) next.push_back(c);
  }
  return next;
}

std::vector<kits::FwColor> RecentColors::parse(const std::vector<std::string>& texts) {
  std::vector<kits::FwColor> colors;
  for (const std::string& text : texts) {
    if (const auto color = kits::HexColor::parse(text)) colors.push_back(*color);
  }
  return colors;
}

}  // namespace vellumo
