#include "l10n/localization_scope.h"

#include <QCoreApplication>
#include <QPointer>

#include "l10n/locale_resolution.h"
#include "l10n/qt_translations.h"
#include "platform/object_scope.h"

namespace vellumo {
namespace {

// The scope installed on a root, through the shared inherited-value
// mechanism. A guarded pointer, so a scope deleted on its own leaves no
// dangling entry; such an entry is removed with the scope.
using ScopePointer = QPointer<LocalizationScope>;
using Installed = ObjectScope<ScopePointer>;

LocalizationScope* scopeOn(const QObject* object) {
  const ScopePointer* scope = Installed::on(object);
  return scope ? scope->data() : nullptr;
}

}  // namespace

LocalizationScope::LocalizationScope(QObject* root, Locale locale,
                                     std::optional<std::set<std::string>> catalogues)
    : QObject(root), locale_(std::move(locale)), catalogues_(std::move(catalogues)) {}

LocalizationScope::~LocalizationScope() {
  if (QObject* root = parent(); root && scopeOn(root) == this) Installed::remove(root);
}

LocalizationScope* LocalizationScope::install(QObject* root, const Locale& locale,
                                              std::optional<std::set<std::string>> catalogues,
                                              bool qtTexts) {
  if (!isSupportedLocale(locale)) throw UnsupportedLocaleError("LocalizationScope", locale);
  delete scopeOn(root);
  auto* scope = new LocalizationScope(root, locale, std::move(catalogues));
  Installed::provide(root, ScopePointer(scope));
  if (qtTexts) QtTranslations::installFor(*resolveLocaleName(locale), scope);
  return scope;
}

const LocalizationScope* LocalizationScope::find(const QObject* context) {
  if (!context) return nullptr;
  // A route captures the scope of its opener; when that scope is replaced
  // (a new language) the copy points nowhere and the one above it holds.
  for (const QObject* o = context; o; o = o->parent()) {
    if (LocalizationScope* scope = scopeOn(o)) return scope;
  }
  if (const QObject* app = QCoreApplication::instance()) return scopeOn(app);
  return nullptr;
}

Locale LocalizationScope::localeAt(const QObject* context) {
  const LocalizationScope* scope = find(context);
  return scope ? scope->locale() : Locale{"en", {}};
}

bool LocalizationScope::provides(const std::string& catalogueClass) const {
  return !catalogues_ || catalogues_->count(catalogueClass) > 0;
}

}  // namespace vellumo
