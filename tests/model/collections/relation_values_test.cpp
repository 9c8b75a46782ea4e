/*
 * Checks how stored links between pages become the relation values of each entry.
 * RelationValues::fromLinks takes the links, the collection's properties and a map of targets by
 * uid, and builds a map from entry uid to property uid to the ordered pages. A link counts only if
 * its property has the type relation and its target is in the map, not trashed and not a template.
 * Entries left without such a link do not appear in the result.
 */
#include "model/collections/relation_values.h"

#include <gtest/gtest.h>

namespace vellumo {
namespace {

PropertyDef propertyOf(std::string uid, std::string type) {
  PropertyDef def;
  def.uid = std::move(uid);
  def.type = std::move(type);
  return def;
}

// The parameter propertyOf hides the function of the same name inside this body. The last two
// fields stay empty, as no expectation here depends on them.
RelationLink link(std::string from, std::string propertyOf, std::string to, std::string sortKey) {
  return RelationLink{std::move(from), std::move(propertyOf), std::move(to), std::move(sortKey), {}, {}};
}

// The two closing flags are trashed and isTemplate, in that order. Both are false, so a target
// made here is shown, archived or not.
RelationTarget target(std::string uid, std::string title, bool archived = false) {
  return RelationTarget{LinkedPage{uid, std::move(title), std::nullopt, archived}, false, false};
}

std::vector<std::string> uidsOf(const RelationValue& value) {
  std::vector<std::string> uids;
  for (const auto& page : value.pages) uids.push_back(page.uid);
  return uids;
}

// Each test runs on a new fixture object, so a test may add to targets without changing what
// another one sees. The map key and the uid inside the page have to agree.
class RelationValuesTest : public ::testing::Test {
 protected:
  std::vector<PropertyDef> properties = {propertyOf("rel", "relation"), propertyOf("txt", "text"),
                                         propertyOf("rel2", "relation")};
  std::map<std::string, RelationTarget> targets = {
      {"a", target("a", "Alpha")}, {"b", target("b", "Beta", /*archived=*/true)}, {"c", target("c", "Gamma")}};
};

TEST_F(RelationValuesTest, OrdersTargetsBySortKeyPerEntryAndProperty) {
  // The links come in with a before b, but the keys a2 and a1 turn them round. Sorting stays
  // within one entry and property, so the a0 under rel2 does not mix with the pages of rel.
  const auto values = RelationValues::fromLinks(
      {link("e1", "rel", "a", "a2"), link("e1", "rel", "b", "a1"), link("e1", "rel2", "c", "a0"),
       link("e2", "rel", "c", "a0")},
      properties, targets);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(uidsOf(values.at("e1").at("rel")), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(uidsOf(values.at("e1").at("rel2")), (std::vector<std::string>{"c"}));
  EXPECT_EQ(uidsOf(values.at("e2").at("rel")), (std::vector<std::string>{"c"}));
  // Archived targets are shown, flagged.
  EXPECT_TRUE(values.at("e1").at("rel").pages[0].archived);
  EXPECT_EQ(values.at("e1").at("rel").pages[0].title, "Beta");
  // Sort keys compare by code units: "Z" before "a".
  const auto byCodeUnits =
      RelationValues::fromLinks({link("e1", "rel", "a", "a"), link("e1", "rel", "c", "Z")}, properties, targets);
  EXPECT_EQ(uidsOf(byCodeUnits.at("e1").at("rel")), (std::vector<std::string>{"c", "a"}));
}

TEST_F(RelationValuesTest, HidesTrashedTemplateAndMissingTargets) {
  targets["t"] = RelationTarget{LinkedPage{"t", "Trashed", std::nullopt, false}, /*trashed=*/true, false};
  targets["m"] = RelationTarget{LinkedPage{"m", "Template", std::nullopt, false}, false, /*isTemplate=*/true};
  // Of the four links of e1 the first three drop out, which leaves a with the key a3. The uid
  // "gone" has no target at all, so the lookup must cope with a missing key.
  const auto values = RelationValues::fromLinks(
      {link("e1", "rel", "t", "a0"), link("e1", "rel", "m", "a1"), link("e1", "rel", "gone", "a2"),
       link("e1", "rel", "a", "a3"), link("e2", "rel", "t", "a0")},
      properties, targets);
  EXPECT_EQ(uidsOf(values.at("e1").at("rel")), (std::vector<std::string>{"a"}));
  // An entry without a shown link has no entry at all.
  EXPECT_FALSE(values.contains("e2"));
}

TEST_F(RelationValuesTest, IgnoresLinksThroughOtherProperties) {
  // "txt" is a known property of another type and "deleted" is not in the list; both are passed
  // over in the same way.
  const auto values = RelationValues::fromLinks(
      {link("e1", "txt", "a", "a0"), link("e1", "deleted", "b", "a0"), link("e1", "rel", "c", "a0")}, properties,
      targets);
  ASSERT_EQ(values.at("e1").size(), 1u);
  EXPECT_TRUE(values.at("e1").contains("rel"));
  EXPECT_TRUE(RelationValues::fromLinks({link("e1", "rel", "a", "a0")}, {propertyOf("txt", "text")}, targets).empty());
}

TEST_F(RelationValuesTest, NamesTheRelationProperties) {
  EXPECT_EQ(RelationValues::relationPropertyUids(properties), (std::set<std::string>{"rel", "rel2"}));
  // The type is compared with its case, so "Relation" does not count.
  EXPECT_TRUE(RelationValues::relationPropertyUids({propertyOf("x", "Relation")}).empty());
}

TEST(RelationValueJsonTest, WritesTargetUidsInOrder) {
  const PropertyValue value =
      RelationValue{{LinkedPage{"b", "Beta", std::nullopt, true}, LinkedPage{"a", "Alpha", "emoji:🧭", false}}};
  EXPECT_EQ(value.toJsonText(), R"({"p":["b","a"]})");
  // The JSON holds only uids, without title, icon or archived flag, and is not read back: tryParse
  // gives none for a relation even on text the value wrote itself.
  EXPECT_EQ(PropertyValue::tryParse("relation", value.toJsonText()), std::nullopt);
}

}  // namespace
}  // namespace vellumo
