/*
 * Builds the message from the code: "missing" reads "page operation failed: missing".
 */
#include "store/page_op_exception.h"

namespace vellumo {

PageOpException::PageOpException(std::string code) : AppFailure(code, "page operation failed: " + code) {}

}  // namespace vellumo
