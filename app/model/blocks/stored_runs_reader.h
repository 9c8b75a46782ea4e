// StoredRunsReader: reads a stored block text written in the program's own
// shape straight into runs, without building a JSON value first.
//
// Nearly every stored text is a list that this program wrote: text runs
// {"t", "m", "l"} and mentions {"p"}, strings only. Reading those directly
// is several times cheaper than the general JSON reader. Anything else (an
// unknown run, another key or kind of value, a repeated key or one written
// with escapes, malformed JSON, bytes that are not UTF-8) is declined and
// left to the general reader, so both give the same runs for every text.
// The shape nests three levels, far within StoredJson::kMaxDepth; deeper
// texts are always declined.
// Pure functions, safe on any thread; nothing throws.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "model/blocks/inline_run.h"

namespace vellumo {

struct StoredRunsReader {
  // The runs of `stored`, in order and not normalised, when it is a JSON
  // array of text runs and mentions of the program's own shape; none for
  // any other text.
  static std::optional<std::vector<InlineRun>> read(std::string_view stored);
};

}  // namespace vellumo
