// AppFailure: the base of the application's typed failures, each with one
// code text that callers and screens may act on.
#pragma once

#include <optional>
#include <string>

#include "log/coded_error.h"

namespace vellumo {

class AppFailure : public CodedError {
 public:
  AppFailure(std::string code, const std::string& message);
  const std::string& code() const { return code_; }
  std::optional<std::string> logCode() const override { return code_; }

 private:
  std::string code_;
};

// A write that failed for a reason the caller cannot act on; the cause was
// logged under the unit of work's label and is not carried here.
class StoreWriteFailure : public AppFailure {
 public:
  StoreWriteFailure();
};

// A read that failed for a reason the caller cannot act on; the cause was
// logged by the reader and is not carried here.
class StoreQueryFailure : public AppFailure {
 public:
  StoreQueryFailure();
};

}  // namespace vellumo
