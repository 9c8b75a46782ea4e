// FileSizes: a byte count as the data tools and the inspector show it.
//
// Below 1024 the whole number of bytes ("512 B"); else, in steps of 1024,
// kilobytes or megabytes with at most one decimal below 10 and none from 10
// on ("9.5 KB", "12 MB"), or gigabytes with at most one decimal ("1.5 GB").
// Numbers in the language's decimal format (DecimalNumbers), the unit texts
// from the core catalogue.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

namespace vellumo {

class VellumoCoreLocalizations;

struct FileSizes {
  static QString format(std::int64_t bytes, const VellumoCoreLocalizations& texts, const std::string& localeName);
};

}  // namespace vellumo
