// newId: the id of a new record (page, block, property, option, view,
// attachment): 32 lower-case hex digits from 16 secure random bytes.
#pragma once

#include <string>

namespace vellumo {

// Never fails: a random source that cannot deliver ends the process, since
// every later id would be unsafe.
std::string newId();

}  // namespace vellumo
