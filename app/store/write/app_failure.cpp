/*
 * Gives the store's write and read failures their fixed codes and messages; only the message goes
 * to the base.
 */
#include "store/write/app_failure.h"

namespace vellumo {

AppFailure::AppFailure(std::string code, const std::string& message)
    : CodedError(message), code_(std::move(code)) {}

StoreWriteFailure::StoreWriteFailure() : AppFailure("write", "the data could not be written") {}

StoreQueryFailure::StoreQueryFailure() : AppFailure("query", "the data could not be read") {}

}  // namespace vellumo
