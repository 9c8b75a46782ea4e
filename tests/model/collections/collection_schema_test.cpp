/*
 * Checks the lookups a CollectionSchema builds over its lists of options, properties and views.
 * The lists keep what they were given, duplicates included, while the lookups by uid return one
 * entry, and the options are also grouped by the property they belong to. The lookups must go on
 * working in a copy whose original is gone.
 */
#include "model/collections/collection_schema.h"

#include <gtest/gtest.h>

namespace vellumo {
namespace {

// The properties differ only in uid and name; the rest is filler.
PropertyDef namedProperty(std::string uid, std::string name) {
  PropertyDef def;
  def.uid = std::move(uid);
  def.collectionUid = "c1";
  def.name = std::move(name);
  def.type = "select";
  return def;
}

PropertyOption option(std::string uid, std::string propertyUid, std::string name) {
  PropertyOption o;
  o.uid = std::move(uid);
  o.propertyUid = std::move(propertyUid);
  o.name = std::move(name);
  return o;
}

TEST(CollectionSchemaTest, IndexesPropertiesAndOptions) {
  CollectionView view;
  view.uid = "v1";
  // The options of p1 stand on both sides of the one of p2, so the grouping has to gather entries
  // that are not neighbours.
  const CollectionSchema schema({option("o1", "p1", "Red"), option("o2", "p2", "Big"), option("o3", "p1", "Blue")},
                                {namedProperty("p1", "Colour"), namedProperty("p2", "Size"), namedProperty("p3", "Notes")}, {view});

  ASSERT_EQ(schema.properties().size(), 3u);
  EXPECT_EQ(schema.properties()[1].name, "Size");
  ASSERT_EQ(schema.views().size(), 1u);
  EXPECT_EQ(schema.views()[0].uid, "v1");

  // An unknown uid gives a null pointer, so the lookup is asserted before it is dereferenced.
  ASSERT_NE(schema.propertyByUid("p2"), nullptr);
  EXPECT_EQ(schema.propertyByUid("p2")->name, "Size");
  EXPECT_EQ(schema.propertyByUid("p9"), nullptr);
  ASSERT_NE(schema.optionByUid("o3"), nullptr);
  EXPECT_EQ(schema.optionByUid("o3")->name, "Blue");
  EXPECT_EQ(schema.optionByUid("o9"), nullptr);
  EXPECT_EQ(schema.optionsByUid().size(), 3u);

  const auto& colours = schema.optionsOf("p1");
  ASSERT_EQ(colours.size(), 2u);
  EXPECT_EQ(colours[0].name, "Red");  // in the order of the options list
  EXPECT_EQ(colours[1].name, "Blue");
  // A property without options and an unknown property both give an empty list, so optionsOf
  // cannot tell whether a property exists.
  EXPECT_TRUE(schema.optionsOf("p3").empty());
  EXPECT_TRUE(schema.optionsOf("nope").empty());
}

TEST(CollectionSchemaTest, LaterDuplicatesWinTheLookups) {
  const CollectionSchema schema({option("o1", "p1", "first"), option("o1", "p1", "second")},
                                {namedProperty("p1", "first"), namedProperty("p1", "second")}, {});
  // With two entries under one uid the later wins the lookup, yet both remain in properties() and
  // optionsOf().
  EXPECT_EQ(schema.propertyByUid("p1")->name, "second");
  EXPECT_EQ(schema.optionByUid("o1")->name, "second");
  EXPECT_EQ(schema.properties().size(), 2u);  // the lists stay as given
  EXPECT_EQ(schema.optionsOf("p1").size(), 2u);
}

TEST(CollectionSchemaTest, CopiesKeepWorkingLookups) {
  auto schema = std::make_unique<CollectionSchema>(std::vector{option("o1", "p1", "Red")},
                                                   std::vector{namedProperty("p1", "Colour")}, std::vector<CollectionView>{});
  const CollectionSchema copy = *schema;
  // Destroying the original is the point: a copied lookup that still pointed into the original's
  // lists would dangle from here on.
  schema.reset();
  ASSERT_NE(copy.propertyByUid("p1"), nullptr);
  EXPECT_EQ(copy.propertyByUid("p1")->name, "Colour");
  EXPECT_EQ(copy.optionsOf("p1").at(0).name, "Red");
}

}  // namespace
}  // namespace vellumo
