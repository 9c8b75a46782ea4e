/*
 * Reads the entries of a line edit's standard context menu to check that Qt's own texts follow the
 * language a LocalizationScope installs on a widget. The English entries are collected before a
 * scope exists and are the reference for the later blocks, so that block must stay first. A second
 * test checks which Qt translation file belongs to a locale.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>

#include "l10n/localization_scope.h"
#include "l10n/qt_translations.h"

namespace vellumo {
namespace {

// createStandardContextMenu builds a new menu at each call and leaves it to the caller to delete,
// hence the unique_ptr. The texts are therefore those of the translators installed at that moment.
QStringList contextMenuTexts(QLineEdit& edit) {
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList texts;
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator()) texts << action->text();
  }
  return texts;
}

TEST(QtTranslations, TheStandardMenuFollowsTheLanguageAndStaysEnglishInEsperanto) {
  QStringList english;
  {
    QLineEdit edit;
    english = contextMenuTexts(edit);
  }
  ASSERT_TRUE(english.join("|").contains("Select All")) << english.join("|").toStdString();

  {
    // root is declared before edit, so the child edit is destroyed first and root never deletes an
    // object on the stack.
    QWidget root;
    LocalizationScope::install(&root, {"de", ""});
    QLineEdit edit(&root);
    QStringList german = contextMenuTexts(edit);
    EXPECT_NE(german, english);
    EXPECT_TRUE(german.join("|").contains(QString::fromUtf8("Alles auswählen"))) << german.join("|").toStdString();
  }
  {
    QWidget root;
    LocalizationScope::install(&root, {"eo", ""});
    QLineEdit edit(&root);
    EXPECT_EQ(contextMenuTexts(edit), english);
  }
  // The German translator left with its scope.
  QLineEdit after;
  EXPECT_EQ(contextMenuTexts(after), english);
}

TEST(QtTranslations, FilesPerLocale) {
  EXPECT_TRUE(QtTranslations::fileFor("eo").isEmpty());
  EXPECT_TRUE(QtTranslations::fileFor("de").endsWith("qtbase_de.qm"));
  // A bare "pt" takes the Brazilian file, the same one as "pt_BR".
  EXPECT_TRUE(QtTranslations::fileFor("pt").endsWith("qtbase_pt_BR.qm"));
  EXPECT_TRUE(QtTranslations::fileFor("pt_BR").endsWith("qtbase_pt_BR.qm"));
  for (const char* name : {"es", "fi", "fr", "it", "ja", "nl", "pl", "ru", "tr", "uk"})
    EXPECT_FALSE(QtTranslations::fileFor(name).isEmpty()) << name;
}

}  // namespace
}  // namespace vellumo
