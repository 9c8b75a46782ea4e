// What the user reads for each backup problem, in English and in the other
// languages of the catalogue.
#include <gtest/gtest.h>

#include <set>

#include "backup/backup_problem_text.h"
#include "l10n/app_localizations.h"
#include "l10n/vellumo_core_localizations.h"

namespace vellumo {
namespace {

// The sentence draws on two catalogues, and both are loaded for the same locale so that its parts
// can't come in different languages. The byte count matters only to the problem about space.
QString textIn(const char* locale, BackupProblem problem, std::optional<std::int64_t> bytes = std::nullopt) {
  const Locale l = Locale::parse(locale);
  return backupProblemText(AppLocalizations::load(l), VellumoCoreLocalizations::load(l), problem, bytes);
}

TEST(BackupProblemText, EnglishTexts) {
  EXPECT_EQ(textIn("en", BackupProblem::invalid), "This file isn't a Vellumo backup.");
  EXPECT_EQ(textIn("en", BackupProblem::wrongPassword), "Wrong password.");
  EXPECT_EQ(textIn("en", BackupProblem::newerVersion), "This backup is from a newer version. Update Vellumo to restore it.");
  EXPECT_EQ(textIn("en", BackupProblem::damaged), "The backup is damaged and wasn't used. Nothing changed.");
  EXPECT_EQ(textIn("en", BackupProblem::cancelled), "Cancelled. Nothing changed.");
  // 1536 / 1024 = 1.5, so the figure is in units of 1024 bytes with one decimal.
  EXPECT_EQ(textIn("en", BackupProblem::noSpace, 1536), "Not enough space on this computer (1.5 KB needed).");
  // Without a figure the sentence still stands and names 0 B.
  EXPECT_EQ(textIn("en", BackupProblem::noSpace), "Not enough space on this computer (0 B needed).");
  // The exception's own text carries the name of the problem, not the sentence the user reads.
  EXPECT_EQ(QString::fromStdString(BackupException(BackupProblem::wrongPassword).what()), "BackupException(wrongPassword)");
}

TEST(BackupProblemText, EveryLanguageHasItsOwnSentenceForEachProblem) {
  // Written out by hand: a problem added to the enum is checked here only once it is added to this
  // list.
  const std::vector<BackupProblem> problems = {BackupProblem::invalid, BackupProblem::wrongPassword,
                                               BackupProblem::newerVersion, BackupProblem::damaged,
                                               BackupProblem::noSpace, BackupProblem::cancelled};
  for (const char* locale : {"de", "eo", "es", "fi", "fr", "it", "ja", "nl", "pl", "pt", "pt_BR", "ru", "tr", "uk"}) {
    std::set<QString> texts;
    for (const auto problem : problems) {
      const QString text = textIn(locale, problem, 3LL * 1024 * 1024);
      EXPECT_FALSE(text.isEmpty()) << locale;
      // A sentence equal to the English one is taken as not translated.
      EXPECT_NE(text, textIn("en", problem, 3LL * 1024 * 1024)) << locale << " " << backupProblemName(problem);
      texts.insert(text);
    }
    // The set merges equal sentences, so two problems told in the same words would leave five
    // texts for six problems.
    EXPECT_EQ(texts.size(), problems.size()) << locale;
    // Only the digit of 3 MiB is looked for, as the unit and its spelling may differ between
    // languages.
    EXPECT_TRUE(textIn(locale, BackupProblem::noSpace, 3LL * 1024 * 1024).contains("3")) << locale;
  }
}

}  // namespace
}  // namespace vellumo
