// PageOpException: the typed failure of page and collection operations.
//
// Its code tells the caller what was wrong ("missing", "relation_target",
// "too_many_properties", ...); a unit of work passes it through unchanged,
// and the write it was thrown in is rolled back.
#pragma once

#include <string>

#include "store/app_failure.h"

namespace vellumo {

class PageOpException : public AppFailure {
 public:
  explicit PageOpException(std::string code);
};

}  // namespace vellumo
