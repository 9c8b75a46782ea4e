// What the collection screen gives every view popover: the collection's
// schema, the title column's label, the catalogues the popovers take their
// words from, and the few services they read through.
#pragma once

#include <QCoroTask>
#include <QtCore/QDate>
#include <QtCore/QString>

#include <functional>
#include <string>
#include <vector>

#include "model/collections/collection_schema.h"
#include "kits/fenwyk/fw_icons.h"
#include "l10n/app_localizations.h"
#include "l10n/locale.h"
#include "l10n/vellumo_core_localizations.h"
#include "model/properties/linked_page.h"

namespace vellumo {

struct ViewPopoverWords {
  AppLocalizations app = AppLocalizations::load(Locale::parse("en"));
  VellumoCoreLocalizations core = VellumoCoreLocalizations::load(Locale::parse("en"));
  std::string locale = "en";
};

struct ViewPopoverContext {
  CollectionSchema schema;
  QString titleLabel;
  ViewPopoverWords words;
  std::function<kits::FwIcons(PropertyType)> typeIcon;
  // The local day now (the filter editor's today).
  std::function<QDate()> today = [] { return QDate::currentDate(); };
  // The live entries of a collection, for relation filters; absent: none.
  std::function<QCoro::Task<std::vector<LinkedPage>>(std::string collectionUid)> entriesOf;

  QString displayName(const PropertyDef& property) const;
  // The display name of the property with `uid`, the title label for
  // "title", or the empty text for a property that is gone.
  QString labelOf(const std::string& uid) const;
  kits::FwIcons iconOf(const PropertyDef& property) const;
};

}  // namespace vellumo
