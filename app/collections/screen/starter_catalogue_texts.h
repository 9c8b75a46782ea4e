// The starters' texts in a language: the names of what the starters create
// and the numbering of repeated names, all from the core catalogue.
#pragma once

#include "model/collections/starter_texts.h"

namespace vellumo {

class VellumoCoreLocalizations;

StarterTexts starterTextsOf(const VellumoCoreLocalizations& core);

}  // namespace vellumo
