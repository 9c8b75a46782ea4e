// The page actions' notice texts from the app and core catalogues of a
// language.
#pragma once

#include "pages/page_actions.h"

class QObject;

namespace vellumo {

class AppLocalizations;
class VellumoCoreLocalizations;

PageActionTexts pageActionTexts(const AppLocalizations& app, const VellumoCoreLocalizations& core);
// Those of `context`'s language, English when it has none.
PageActionTexts pageActionTextsFor(const QObject* context);

}  // namespace vellumo
