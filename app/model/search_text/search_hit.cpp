/*
 * Tells title hits from the others by their kind letter.
 */
#include "model/search_text/search_hit.h"

namespace vellumo {

bool SearchHit::isTitle() const { return kind == "t"; }

}  // namespace vellumo
