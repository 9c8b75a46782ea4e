// LocalizationScope: the catalogues installed above a part of the object tree.
//
// The app root installs one scope for the chosen locale; a screen finds it
// from any of its objects as an inherited value (ObjectScope; the
// application object is the last place looked at), and the catalogue
// classes' `of`/`maybeOf` read their instance from it. A scope also brings
// Qt's own texts (standard context menus, dialogs) into the same language,
// with English where Qt has no translation (Esperanto).
//
// Not thread-safe: UI thread only.
#pragma once

#include <optional>
#include <set>
#include <string>

#include <QObject>

#include "l10n/locale.h"

namespace vellumo {

class LocalizationScope : public QObject {
  Q_OBJECT
 public:
  // Installs a scope for `locale` on `root` (an existing scope there is
  // replaced) and returns it; the scope is a child of `root`. `catalogues`
  // names the catalogue classes it provides ("AppLocalizations", ...); by
  // default all five. With `qtTexts`, Qt's own translations for the locale
  // are installed in the application for as long as the scope lives.
  // Requires a locale the catalogues support (isSupportedLocale).
  static LocalizationScope* install(QObject* root, const Locale& locale,
                                    std::optional<std::set<std::string>> catalogues = std::nullopt,
                                    bool qtTexts = true);

  // The nearest scope at or above `context`, then on the application; none
  // when there is none or `context` is null.
  static const LocalizationScope* find(const QObject* context);
  // The locale of the scope `find` gives; English when there is none.
  static Locale localeAt(const QObject* context);

  ~LocalizationScope() override;

  const Locale& locale() const { return locale_; }
  bool provides(const std::string& catalogueClass) const;

 private:
  LocalizationScope(QObject* root, Locale locale, std::optional<std::set<std::string>> catalogues);

  Locale locale_;
  std::optional<std::set<std::string>> catalogues_;
};

}  // namespace vellumo
