/*
 * Finds the locale at `context` and loads the shell's texts for it.
 */
#include "shell/ui/shell_texts_at.h"

#include "l10n/localization_scope.h"

namespace vellumo {

ShellTexts shellTextsAt(const QObject* context) {
  return ShellTexts::load(LocalizationScope::localeAt(context));
}

}  // namespace vellumo
