/*
 * Checks both halves of catalogue generation: the library calls that name accessors, read JSON
 * files and produce C++ text, and the separate program that runs them in a build. The fixture
 * writes a small four-file catalogue into a temporary folder before each test, so a test can add
 * or replace one language file without affecting the others. In-process tests go from the folder
 * through readCatalogue to a looked-up value or generated text. The last test starts the program
 * on the same folder and judges it by exit code, error text and the files it leaves.
 */
#include <fstream>

#include <gtest/gtest.h>

#include <QProcess>

#include "l10n/generator/catalogue_generator.h"
#include "support/temp_folder.h"

namespace vellumo::l10n_tooling {
namespace {

namespace fs = std::filesystem;

TEST(CatalogueGenerator, KeywordsGetAnUnderscoreAndMemberNamesAreRefused) {
  EXPECT_EQ(accessorName("cancel"), "cancel");
  EXPECT_EQ(accessorName("delete"), "delete_");
  EXPECT_EQ(accessorName("new"), "new_");
  EXPECT_EQ(accessorName("emit"), "emit_");
  // "load" and "of" are static members of the generated classes, so a key with either name would
  // clash. The next two fail because a C++ identifier can't begin with a digit or contain a
  // hyphen.
  EXPECT_THROW(accessorName("load"), std::invalid_argument);
  EXPECT_THROW(accessorName("of"), std::invalid_argument);
  EXPECT_THROW(accessorName("2fa"), std::invalid_argument);
  EXPECT_THROW(accessorName("has-dash"), std::invalid_argument);
}

class GeneratorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path() / "fenwyk";
    fs::create_directories(dir_);
    // Only nextWeek is flagged ptBrDiffers, and pt_BR.json below holds just that key. The other
    // two keys must therefore reach Brazilian readers through pt.json.
    write("schema.json", R"({"favorites": {}, "today": {}, "nextWeek": {"ptBrDiffers": true}})");
    write("en.json", R"({"favorites": "Favorites", "today": "Today", "nextWeek": "Next week"})");
    write("pt.json", R"({"favorites": "Favoritas", "today": "Hoje", "nextWeek": "Próxima semana"})");
    write("pt_BR.json", R"({"nextWeek": "Semana que vem"})");
  }
  void write(const std::string& name, const std::string& content) {
    std::ofstream(dir_ / name, std::ios::binary) << content;
  }
  CatalogueSource read() {
    std::vector<Problem> problems;
    auto source = readCatalogue(dir_, problems);
    EXPECT_TRUE(problems.empty());
    return *source;
  }

  testing::TempFolder temp_;
  fs::path dir_;
};

TEST_F(GeneratorFixture, BrazilianFallsBackToPortugueseAndMissingLocalesToEnglish) {
  CatalogueSource source = read();
  EXPECT_EQ(embeddedValue(source, "pt_BR", "nextWeek"), "Semana que vem");
  EXPECT_EQ(embeddedValue(source, "pt_BR", "favorites"), "Favoritas");
  EXPECT_EQ(embeddedValue(source, "pt", "nextWeek"), "Próxima semana");
  // There is no de.json at this point, so the lookup ends at the English text.
  EXPECT_EQ(embeddedValue(source, "de", "today"), "Today");
}

TEST_F(GeneratorFixture, GeneratesOneAccessorPerKey) {
  GeneratedFiles files = generateCatalogue(read());
  for (const char* accessor : {"QString favorites() const;", "QString today() const;", "QString nextWeek() const;"})
    EXPECT_NE(files.header.find(accessor), std::string::npos) << accessor;
  EXPECT_NE(files.header.find("class FenwykLocalizations"), std::string::npos);
  // Non-ASCII text is embedded as octal escapes: "Próxima".
  EXPECT_NE(files.source.find("Pr\\303\\263xima"), std::string::npos);
}

TEST_F(GeneratorFixture, TheBuildStepRefusesAnIncompleteLocaleFile) {
  fs::path out = temp_.path() / "out";
  // Runs the program with the input folder first and the output folder second, and returns its
  // exit code with its error output. It can be called again after the catalogue has changed.
  auto run = [&] {
    QProcess program;
    program.start(VELLUMO_GENERATOR_PROGRAM,
                  {QString::fromStdString(dir_.string()), QString::fromStdString(out.string())});
    EXPECT_TRUE(program.waitForFinished(30000));
    return std::pair(program.exitCode(), QString::fromUtf8(program.readAllStandardError()));
  };
  write("de.json", R"({"favorites": "Favoriten", "today": "Heute"})");
  auto [failed, message] = run();
  EXPECT_EQ(failed, 1);
  EXPECT_TRUE(message.contains("fenwyk/de.json: key \"nextWeek\": every key")) << message.toStdString();
  // A refused catalogue must leave no header behind, as a build could otherwise pick up an
  // incomplete one.
  EXPECT_FALSE(fs::exists(out / "l10n" / "fenwyk_localizations.h"));

  // Opening the stream truncates the old de.json, so this replaces the incomplete file instead of
  // adding to it.
  write("de.json", R"({"favorites": "Favoriten", "today": "Heute", "nextWeek": "Nächste Woche"})");
  EXPECT_EQ(run().first, 0);
  EXPECT_TRUE(fs::exists(out / "l10n" / "fenwyk_localizations.h"));
  EXPECT_TRUE(fs::exists(out / "l10n" / "fenwyk_localizations.cpp"));
}

}  // namespace
}  // namespace vellumo::l10n_tooling
