/*
 * Checks the words shown for collection properties, for the keys entries are grouped by and for
 * table cells. The tests load the localizations of several languages and compare the labels either
 * with fixed words or with what the catalogue itself returns. Small property definitions come from
 * one helper, and the group key test adds a schema with a single option, so no database is needed.
 */
#include "collections/property_labels.h"

#include <gtest/gtest.h>

#include "l10n/app_localizations.h"
#include "l10n/locale.h"
#include "l10n/vellumo_core_localizations.h"

namespace vellumo {
namespace {

PropertyDef labelledProperty(const char* type, const char* name) {
  PropertyDef def;
  def.uid = "p1";
  def.type = type;
  def.name = name;
  return def;
}

TEST(PropertyLabelsTest, BlankNamesShowTheTypesNameAndUrlIsUrlEverywhere) {
  const AppLocalizations en = AppLocalizations::load(Locale::parse("en"));
  const AppLocalizations de = AppLocalizations::load(Locale::parse("de"));
  const AppLocalizations ja = AppLocalizations::load(Locale::parse("ja"));
  EXPECT_EQ(PropertyLabels::displayName(en, labelledProperty("number", " Price ")), " Price ");
  // A name of blanks counts as no name, while a name with letters keeps its blanks: " Price "
  // comes back untrimmed.
  EXPECT_EQ(PropertyLabels::displayName(en, labelledProperty("number", "  ")), "Number");
  EXPECT_EQ(PropertyLabels::displayName(de, labelledProperty("number", "")), "Zahl");
  EXPECT_EQ(PropertyLabels::displayName(de, labelledProperty("date", "")), "Datum");
  EXPECT_EQ(PropertyLabels::displayName(en, labelledProperty("whatever", "")), "Unsupported type");
  for (const AppLocalizations* app : {&en, &de, &ja}) {
    EXPECT_EQ(PropertyLabels::defaultName(*app, PropertyType::url), "URL");
    // Walks the enumerators by number, which needs the values from text to unsupported to be
    // contiguous.
    for (int t = PropertyType::text; t <= PropertyType::unsupported; ++t) {
      EXPECT_FALSE(PropertyLabels::defaultName(*app, static_cast<PropertyType::Value>(t)).empty()) << t;
    }
  }
}

TEST(PropertyLabelsTest, GroupKeysNameTheirValue) {
  const AppLocalizations en = AppLocalizations::load(Locale::parse("en"));
  PropertyOption red;
  red.uid = "o1";
  red.propertyUid = "p1";
  red.name = "Red";
  const CollectionSchema schema({red}, {}, {});
  const PropertyDef colour = labelledProperty("select", "Colour");
  const PropertyDef done = labelledProperty("checkbox", "");
  EXPECT_EQ(PropertyLabels::valueLabel(en, "", &colour, schema), "No Colour");
  // The empty key stands for entries without a value. This checkbox has no name of its own, so its
  // type's name fills the label.
  EXPECT_EQ(PropertyLabels::valueLabel(en, "", &done, schema), "No Checkbox");
  EXPECT_EQ(PropertyLabels::valueLabel(en, "o1", &colour, schema), "Red");
  // An option the schema does not hold gives an empty label.
  EXPECT_EQ(PropertyLabels::valueLabel(en, "gone", &colour, schema), "");
  EXPECT_EQ(PropertyLabels::valueLabel(en, "true", &done, schema), "Checked");
  EXPECT_EQ(PropertyLabels::valueLabel(en, "false", &done, schema), "Unchecked");
  // An option's uid means nothing to a checkbox and reads as unchecked.
  EXPECT_EQ(PropertyLabels::valueLabel(en, "o1", &done, schema), "Unchecked");
}

TEST(PropertyLabelsTest, CellLabelsComeFromTheCatalogues) {
  const Locale fr = Locale::parse("fr");
  const CellTextLabels labels =
      PropertyLabels::cellTextLabels(AppLocalizations::load(fr), VellumoCoreLocalizations::load(fr));
  EXPECT_EQ(labels.today, AppLocalizations::load(fr).dateToday().toStdString());
  EXPECT_EQ(labels.untitled, VellumoCoreLocalizations::load(fr).untitledPageTitle().toStdString());
  EXPECT_NE(labels.checked, labels.unchecked);
}

}  // namespace
}  // namespace vellumo
