// The catalogue generator, run by the build:
//   vellumo_l10n_gen <catalogue folder> <output folder>
// checks the folder's files and writes <output>/l10n/<stem>.h and .cpp.
// Files whose content is unchanged are not rewritten, so nothing that
// includes them is rebuilt.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "l10n/generator/catalogue_generator.h"

namespace fs = std::filesystem;
using namespace vellumo::l10n_tooling;

namespace {

void writeIfChanged(const fs::path& path, const std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::stringstream old;
    old << in.rdbuf();
    if (old.str() == content) return;
  }
  in.close();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vellumo_l10n_gen <catalogue folder> <output folder>\n";
    return 2;
  }
  try {
    std::vector<Problem> problems;
    std::optional<CatalogueSource> source = readCatalogue(argv[1], problems);
    if (source) checkStructure(*source, problems);
    if (!problems.empty()) {
      for (const Problem& problem : problems) std::cerr << "error: " << problem.describe() << "\n";
      std::cerr << "The catalogue data has " << problems.size() << " problem(s); nothing was generated.\n";
      return 1;
    }
    GeneratedFiles files = generateCatalogue(*source);
    fs::path out = fs::path(argv[2]) / "l10n";
    fs::create_directories(out);
    writeIfChanged(out / (source->info.fileStem + ".h"), files.header);
    writeIfChanged(out / (source->info.fileStem + ".cpp"), files.source);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "error: " << error.what() << "\n";
    return 1;
  }
}
