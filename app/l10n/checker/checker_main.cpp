// vellumo-check-catalogues [--complete] [data folder]
// Checks every catalogue under the folder (by default the source tree's
// app/l10n/data) and prints one line per problem: file, key, rule, detail.
// With --complete it also requires every locale file and no untranslated
// text. Exits 0 when every file passes, 1 otherwise.
#include <iostream>
#include <string>
#include <vector>

#include "l10n/checker/catalogue_checker.h"

#ifndef VELLUMO_L10N_DATA_DIR
#define VELLUMO_L10N_DATA_DIR ""
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool complete = !args.empty() && args.front() == "--complete";
  if (complete) args.erase(args.begin());
  if (args.size() > 1 || (args.size() == 1 && args.front() == "--help")) {
    std::cerr << "usage: vellumo-check-catalogues [--complete] [data folder]\n";
    return 2;
  }
  std::filesystem::path folder = args.empty() ? VELLUMO_L10N_DATA_DIR : args.front();
  auto problems = vellumo::l10n_tooling::checkDataFolder(folder);
  if (complete) {
    auto missing = vellumo::l10n_tooling::checkTranslationsComplete(folder);
    problems.insert(problems.end(), missing.begin(), missing.end());
  }
  for (const auto& problem : problems) std::cout << problem.describe() << "\n";
  if (problems.empty()) {
    std::cout << "All catalogue files in " << folder.string() << " pass.\n";
    return 0;
  }
  std::cout << problems.size() << " problem(s) found.\n";
  return 1;
}
