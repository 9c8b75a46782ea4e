#include "shell/ui/shell_texts_at.h"

#include "l10n/localization_scope.h"

namespace vellumo {

ShellTexts shellTextsAt(const QObject* context) {
  const LocalizationScope* scope = LocalizationScope::find(context);
  return ShellTexts::load(scope ? scope->locale() : Locale{"en", {}});
}

}  // namespace vellumo
