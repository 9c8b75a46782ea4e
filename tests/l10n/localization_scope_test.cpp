/*
 * Checks how an object finds its texts through the scope installed on it or above it in the
 * QObject tree. Lookup goes upwards from the object, then to a scope on the application, and after
 * that the classes differ: the kits show English, while VellumoCoreLocalizations throws. maybeOf
 * reports the absence instead of falling back. Installing on the same object again replaces its
 * scope, and objects that captured the earlier one must follow the change.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include "l10n/fenwyk_localizations.h"
#include "l10n/locale_resolution.h"
#include "l10n/localization_scope.h"
#include "l10n/orbisk_sync_localizations.h"
#include "l10n/tessary_localizations.h"
#include "l10n/vellumo_core_localizations.h"
#include "platform/object_scope.h"

namespace vellumo {
namespace {

// The root owns middle and middle owns leaf, so destroying the root frees all three. The root has
// to stay the first member, because the initializers below use it as a parent.
struct Tree {
  QObject root;
  QObject* middle = new QObject(&root);
  QObject* leaf = new QObject(middle);
};

TEST(LocalizationScope, KitsFallBackToEnglishWhereNothingIsInstalled) {
  Tree tree;
  EXPECT_EQ(TessaryLocalizations::of(tree.leaf).closeButton(), "Close");
  EXPECT_EQ(FenwykLocalizations::of(nullptr).closeViewer(), "Close");
  EXPECT_EQ(OrbiskSyncLocalizations::of(tree.leaf).localeName(), "en");
  EXPECT_FALSE(TessaryLocalizations::maybeOf(tree.leaf));
  EXPECT_FALSE(VellumoCoreLocalizations::maybeOf(tree.leaf));
  EXPECT_THROW(VellumoCoreLocalizations::of(tree.leaf), std::logic_error);
}

TEST(LocalizationScope, ObjectsBelowTheRootFindItsCatalogues) {
  Tree tree;
  LocalizationScope::install(&tree.root, {"pt", "BR"}, std::nullopt, false);
  EXPECT_EQ(VellumoCoreLocalizations::of(tree.leaf).localeName(), "pt_BR");
  EXPECT_EQ(OrbiskSyncLocalizations::of(tree.middle).localeName(), "pt_BR");
  ASSERT_TRUE(TessaryLocalizations::maybeOf(tree.leaf));

  // Installing again replaces the scope: a new language rebuilds the texts.
  LocalizationScope::install(&tree.root, {"de", "CH"}, std::nullopt, false);
  EXPECT_EQ(VellumoCoreLocalizations::of(tree.leaf).localeName(), "de");
  // The replaced scope must be gone, not merely hidden behind the new one.
  EXPECT_EQ(tree.root.findChildren<LocalizationScope*>().size(), 1);

  QObject outside;
  EXPECT_FALSE(VellumoCoreLocalizations::maybeOf(&outside));
}

TEST(LocalizationScope, TheLocaleAtAnObjectIsItsScopesOrEnglish) {
  Tree tree;
  EXPECT_EQ(LocalizationScope::localeAt(tree.leaf), (Locale{"en", {}}));
  EXPECT_EQ(LocalizationScope::localeAt(nullptr), (Locale{"en", {}}));
  // Installing halfway down shows the direction of lookup: the leaf below sees pt_BR, while the
  // root above still gets the English default.
  LocalizationScope::install(tree.middle, {"pt", "BR"}, std::nullopt, false);
  EXPECT_EQ(LocalizationScope::localeAt(tree.leaf), (Locale{"pt", "BR"}));
  EXPECT_EQ(LocalizationScope::localeAt(&tree.root), (Locale{"en", {}}));
}

TEST(LocalizationScope, AnObjectHoldingItsOpenersScopeFollowsTheNextLanguage) {
  // An overlay route captures its opener's scope; the window then changes
  // its language and the route must read the new one, not nothing.
  Tree tree;
  LocalizationScope::install(&tree.root, {"en", ""}, std::nullopt, false);
  auto* route = new QObject(tree.middle);
  // The capture has to come before the second install, so that the route holds the scope about to
  // be replaced.
  object_scope::captureAll(tree.leaf, route);
  LocalizationScope::install(&tree.root, {"de", ""}, std::nullopt, false);
  ASSERT_TRUE(LocalizationScope::find(route));
  EXPECT_EQ(VellumoCoreLocalizations::of(route).localeName(), "de");
}

TEST(LocalizationScope, AKitWithoutItsCatalogueShowsEnglish) {
  Tree tree;
  // The set limits which catalogues the scope holds; the other tests pass nullopt and get them
  // all. Here a kit left out shows English even though the scope's language is Russian.
  LocalizationScope::install(&tree.root, {"ru", ""}, std::set<std::string>{"VellumoCoreLocalizations"}, false);
  EXPECT_EQ(VellumoCoreLocalizations::of(tree.leaf).localeName(), "ru");
  EXPECT_FALSE(OrbiskSyncLocalizations::maybeOf(tree.leaf));
  EXPECT_EQ(OrbiskSyncLocalizations::of(tree.leaf).localeName(), "en");
}

TEST(LocalizationScope, TheApplicationScopeServesObjectsOutsideAnyTree) {
  QObject orphan;
  auto* scope = LocalizationScope::install(QCoreApplication::instance(), {"fr", ""}, std::nullopt, false);
  EXPECT_EQ(VellumoCoreLocalizations::of(&orphan).localeName(), "fr");
  // The application outlives this test, so its scope must be removed by hand. Left in place, it
  // would answer in later tests that expect nothing to be installed.
  delete scope;
  EXPECT_FALSE(VellumoCoreLocalizations::maybeOf(&orphan));
}

TEST(LocalizationScope, RefusesAnUnsupportedLocale) {
  QObject root;
  EXPECT_THROW(LocalizationScope::install(&root, {"zh", ""}), UnsupportedLocaleError);
}

}  // namespace
}  // namespace vellumo
