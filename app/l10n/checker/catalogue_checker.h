// CatalogueChecker: proves a text data folder complete and readable.
//
// On top of the structural rules of catalogue_source.h it checks what needs
// the locales' CLDR plural data (ICU):
// - a plural text defines every form its locale's categories need; the
//   forms that may be left out because "other" reads right for them are
//   "one" in Turkish (the noun stays singular after a number) and "many" in
//   es, fr, it, pt, pt_BR (a category of exact millions);
// - it defines no "few" or "many" form that its locale never chooses;
// - every form chosen for a count other than its own exact 0, 1 or 2 shows
//   the count: for each category's whole-number samples (ICU getSamples:
//   Russian "one" covers 21, French "one" covers 0) the chosen form must
//   contain the counting placeholder. A text whose English form shows no
//   count (it is always called with one fixed number) is exempt;
// - every text is in Unicode normalisation form C.
#pragma once

#include <filesystem>
#include <vector>

#include "l10n/generator/catalogue_source.h"

namespace vellumo::l10n_tooling {

// Every problem of every catalogue folder under `dataDir`; empty when all
// files pass. A catalogue without a folder (or without locale files) has
// nothing to check.
std::vector<Problem> checkDataFolder(const std::filesystem::path& dataDir);

// What a finished translation needs on top: every catalogue has all 15
// locale files, and no text of a locale other than English equals its
// English text unless its key is marked `same` or the locale's allowance in
// `dataDir`/same_as_english.json lists it (a word that is the same in that
// language: "OK", "Video"). An allowance that no longer applies is reported
// too, so the list stays exact. Brazilian Portuguese, an overlay, is only
// required to exist.
std::vector<Problem> checkTranslationsComplete(const std::filesystem::path& dataDir);

// The plural and normalisation rules for one catalogue already read.
void checkPlurals(const CatalogueSource& source, std::vector<Problem>& problems);

}  // namespace vellumo::l10n_tooling
