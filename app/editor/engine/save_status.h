// SaveStatus: where the saving of an open page stands.
#pragma once

#include <string_view>

namespace vellumo {

enum class SaveStatus { saved, pending, saving, failed };

constexpr std::string_view saveStatusName(SaveStatus status) {
  switch (status) {
    case SaveStatus::saved:
      return "saved";
    case SaveStatus::pending:
      return "pending";
    case SaveStatus::saving:
      return "saving";
    case SaveStatus::failed:
      return "failed";
  }
  return "saved";
}

}  // namespace vellumo
