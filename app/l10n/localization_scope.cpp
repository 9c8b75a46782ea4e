#include "l10n/localization_scope.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVariant>

#include "l10n/locale_resolution.h"
#include "l10n/qt_translations.h"

namespace vellumo {
namespace {

// The dynamic property of the root that points at its scope.
constexpr const char* kScopeProperty = "vellumoLocalizationScope";

// A guarded pointer, so a scope deleted on its own leaves no dangling property.
using ScopePointer = QPointer<LocalizationScope>;

LocalizationScope* scopeOf(const QObject* object) {
  QVariant value = object->property(kScopeProperty);
  if (!value.isValid()) return nullptr;
  return value.value<ScopePointer>().data();
}

}  // namespace

LocalizationScope::LocalizationScope(QObject* root, Locale locale,
                                     std::optional<std::set<std::string>> catalogues)
    : QObject(root), locale_(std::move(locale)), catalogues_(std::move(catalogues)) {}

LocalizationScope* LocalizationScope::install(QObject* root, const Locale& locale,
                                              std::optional<std::set<std::string>> catalogues,
                                              bool qtTexts) {
  if (!isSupportedLocale(locale)) throw UnsupportedLocaleError("LocalizationScope", locale);
  delete scopeOf(root);
  auto* scope = new LocalizationScope(root, locale, std::move(catalogues));
  root->setProperty(kScopeProperty, QVariant::fromValue(ScopePointer(scope)));
  if (qtTexts) QtTranslations::installFor(*resolveLocaleName(locale), scope);
  return scope;
}

const LocalizationScope* LocalizationScope::find(const QObject* context) {
  for (const QObject* object = context; object; object = object->parent()) {
    if (const LocalizationScope* scope = scopeOf(object)) return scope;
  }
  if (const QObject* app = QCoreApplication::instance(); app && context) return scopeOf(app);
  return nullptr;
}

bool LocalizationScope::provides(const std::string& catalogueClass) const {
  return !catalogues_ || catalogues_->count(catalogueClass) > 0;
}

}  // namespace vellumo
