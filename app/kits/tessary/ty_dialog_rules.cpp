/*
 * Works out dialog sizes, decides whether Enter runs the default action, and formats progress as a
 * percentage, all without state. box() builds on width(). percentText() formats with ICU when
 * icuKnows() accepts the language, and calls the fallback otherwise or when ICU reports an error.
 */
#include "kits/tessary/ty_dialog_rules.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vellumo::kits {
namespace {

// Only the language is compared, so a known language with an unlisted region still passes.
bool icuKnows(const QByteArray& name) {
  const icu::Locale wanted(name.constData());
  int32_t count = 0;
  const icu::Locale* all = icu::Locale::getAvailableLocales(count);
  for (int32_t i = 0; i < count; ++i)
    if (std::strcmp(all[i].getLanguage(), wanted.getLanguage()) == 0) return true;
  return false;
}

}  // namespace

double TyDialogRules::width(TyDialogSize size) {
  switch (size) {
    case TyDialogSize::small: return 400;
    case TyDialogSize::medium: return 560;
    case TyDialogSize::large: return 880;
  }
  return 400;
}

TyDialogBox TyDialogRules::box(TyDialogSize size, const QSizeF& screen) {
  const double w = width(size);
  const double usable = std::max(0.0, screen.width() - 48);
  // Small on a 1000 wide screen gives 400 to 400; on a 300 wide one, 0 to 252, so the dialog can
  // shrink.
  return {w < usable ? w : 0.0, std::min(w, usable), std::max(0.0, screen.height() - 48)};
}

bool TyDialogRules::enterRunsDefault(bool hasDefaultWithCallback, TyFocusKind focus) {
  if (!hasDefaultWithCallback) return false;
  return focus == TyFocusKind::nothing || focus == TyFocusKind::singleLineEditor;
}

QString TyDialogRules::percentText(double progress, const QString& localeName,
                                   const std::function<QString(int)>& fallback) {
  // std::clamp would let NaN through, so it is tested first.
  double p = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
  const QByteArray name = localeName.toUtf8().replace('-', '_');
  if (!name.isEmpty() && icuKnows(name)) {
    UErrorCode status = U_ZERO_ERROR;
    // The percent unit only adds the sign; the scale turns 0.45 into 45.
    const auto formatted = icu::number::NumberFormatter::withLocale(icu::Locale(name.constData()))
                               .unit(icu::NoUnit::percent())
                               .scale(icu::number::Scale::powerOfTen(2))
                               .precision(icu::number::Precision::integer())
                               .formatDouble(p, status);
    if (U_SUCCESS(status)) {
      const icu::UnicodeString text = formatted.toString(status);
      // The buffer need not end in a null, hence the explicit length; QString copies it before
      // text goes away.
      if (U_SUCCESS(status)) return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
    }
  }
  // lround takes halves away from zero, so 0.125 gives 13. The fallback must be callable.
  return fallback(int(std::lround(p * 100)));
}

}  // namespace vellumo::kits
