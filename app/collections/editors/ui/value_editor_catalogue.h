// The value editors' words from the app's and the core catalogues.
#pragma once

#include "collections/editors/ui/value_editor_texts.h"

namespace vellumo {

class AppLocalizations;
class VellumoCoreLocalizations;

ValueEditorTexts valueEditorTexts(const AppLocalizations& app, const VellumoCoreLocalizations& core);

}  // namespace vellumo
