// vellumo-check-catalogues [data folder]
// Checks every catalogue under the folder (by default the source tree's
// app/l10n/data) and prints one line per problem: file, key, rule, detail.
// Exits 0 when every file passes, 1 otherwise.
#include <iostream>

#include "l10n/checker/catalogue_checker.h"

#ifndef VELLUMO_L10N_DATA_DIR
#define VELLUMO_L10N_DATA_DIR ""
#endif

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && std::string(argv[1]) == "--help")) {
    std::cerr << "usage: vellumo-check-catalogues [data folder]\n";
    return 2;
  }
  std::filesystem::path folder = argc == 2 ? argv[1] : VELLUMO_L10N_DATA_DIR;
  auto problems = vellumo::l10n_tooling::checkDataFolder(folder);
  for (const auto& problem : problems) std::cout << problem.describe() << "\n";
  if (problems.empty()) {
    std::cout << "All catalogue files in " << folder.string() << " pass.\n";
    return 0;
  }
  std::cout << problems.size() << " problem(s) found.\n";
  return 1;
}
