// fileSizeText: a byte count as the file card shows it: whole bytes below
// 1 KB, else kilo-, mega- or gigabytes (powers of 1024) with one decimal in
// the locale's number format.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

namespace vellumo {

class VellumoCoreLocalizations;

QString fileSizeText(const VellumoCoreLocalizations& texts, const std::string& localeName, std::int64_t bytes);

}  // namespace vellumo
