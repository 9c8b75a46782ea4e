// The names and folders of a workspace export: the file-name rules, the
// numbering of equal names without regard to case, where archived pages,
// templates and attachments go, and a large generated workspace whose
// every page gets a valid name of its own.
#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

#include <QString>

#include "export/export_names.h"
#include "export/file_names.h"
#include "export/markdown_csv_exporter.h"
#include "export_fixtures.h"

namespace vellumo {
namespace {

using testing::kExportTexts;

struct NameCase {
  std::string title;
  std::string name;
};

// The two emoji strings pin down how length is cut. An emoji is one code point but four UTF-8
// bytes and two UTF-16 units, and 80 of them shrink to 50 while 150 plain letters shrink to 100. A
// limit of 100 code points would keep all 80.
TEST(FileNames, MakesEveryTitleSafe) {
  const std::string emoji = "\U0001F600";
  std::string eighty;
  for (int i = 0; i < 80; ++i) eighty += emoji;
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty += emoji;
  // The last two rows show that trimming also has to follow the cut: 99 letters plus a blank or
  // dot make exactly 100, and that edge character must then go. The DEL row is split into two
  // literals because a hex escape would otherwise swallow the d and e of "del" as further digits.
  const std::vector<NameCase> cases = {
      {"Plain title", "Plain title"},
      {"a/b:c", "a b c"},
      {"back\\slash*star?q\"<>|bar", "back slash star q bar"},
      {"tab\there\nnew\x7f" "del", "tab here new del"},
      {"many    blanks \u00a0\u3000 here", "many blanks here"},
      {"...", "Untitled"},
      {" . . ", "Untitled"},
      {"/:*", "Untitled"},
      {"..hidden.", "hidden"},
      {"trailing. . .", "trailing"},
      {"CON", "CON_"},
      {"con", "con_"},
      {"lpt1.txt", "lpt1_.txt"},
      {"Aux.tar.gz", "Aux_.tar.gz"},
      {"Com9", "Com9_"},
      {"CONSOLE", "CONSOLE"},
      {"nul.", "nul_"},
      {std::string(150, 'x'), std::string(100, 'x')},
      {eighty, fifty},
      {std::string(99, 'x') + " y", std::string(99, 'x')},
      {std::string(99, 'x') + ".y", std::string(99, 'x')},
  };
  for (const NameCase& c : cases) EXPECT_EQ(FileNames::safe(c.title, "Untitled"), c.name) << c.title;
}

// One set is shared by all the calls, so their order matters: each result depends on the names
// handed out before it.
TEST(ExportNames, NumbersEqualNamesWithoutRegardToCase) {
  ExportNameSet set;
  EXPECT_EQ(ExportNames::unique(set, "Notes"), "Notes");
  EXPECT_EQ(ExportNames::unique(set, "NOTES"), "NOTES (2)");
  EXPECT_EQ(ExportNames::unique(set, "notes"), "notes (3)");
  // A title that reads like a number given earlier is passed over.
  EXPECT_EQ(ExportNames::unique(set, "Notes (4)"), "Notes (4)");
  // The names with 2 and 3 were given out above and 4 was taken by a title, so counting goes on to
  // 5.
  EXPECT_EQ(ExportNames::unique(set, "Notes"), "Notes (5)");
  // Full Unicode lower-casing: accented and Greek capitals clash with
  // their small letters; the German sharp s lower-cases to itself only.
  EXPECT_EQ(ExportNames::unique(set, "Ärger"), "Ärger");
  EXPECT_EQ(ExportNames::unique(set, "äRGER"), "äRGER (2)");
  EXPECT_EQ(ExportNames::unique(set, "ΣΟΦΙΑ"), "ΣΟΦΙΑ");
  EXPECT_EQ(ExportNames::unique(set, "σοφια"), "σοφια (2)");
  EXPECT_EQ(ExportNames::unique(set, "STRASSE"), "STRASSE");
  // Full case folding would turn the sharp s into "ss" and number this name; plain lower-casing
  // keeps it apart from "strasse".
  EXPECT_EQ(ExportNames::unique(set, "straße"), "straße");
  // Extensions are part of the key.
  EXPECT_EQ(ExportNames::unique(set, "Notes", ".PNG"), "Notes");
  // The key is name plus extension, so "notes.png" clashes with "Notes.PNG" but not with the bare
  // "notes" above. The returned name leaves the extension off.
  EXPECT_EQ(ExportNames::unique(set, "notes", ".png"), "notes (2)");
}

TEST(ExportNames, PageFileNamesDropWikilinkCharacters) {
  const std::vector<NameCase> cases = {
      {"[[Title]]", "Title"}, {"a#b^c|d", "a b c d"}, {"   ", "Untitled"}, {"[[]]", "Untitled"}, {"aux", "aux_"}};
  for (const NameCase& c : cases) {
    EXPECT_EQ(ExportNames::pageFileName(c.title, "Untitled"), c.name) << c.title;
  }
}

// The parent is given by uid only and is not checked, so a test can name a parent that comes later
// in the list or does not exist at all.
Page child(std::string uid, std::string title, std::string parent, std::string sortKey = "a0") {
  Page p = testing::page(std::move(uid), std::move(title), std::move(sortKey));
  p.parentUid = std::move(parent);
  return p;
}

// A collection yields a page and a table with the same uid, so the table's key gets ".csv" to keep
// both. Attachments are keyed by stored file and path. Entries with an equal key would overwrite
// each other here, so this map does not reveal duplicates.
std::map<std::string, std::string> pathsOf(const std::vector<ExportEntry>& entries) {
  std::map<std::string, std::string> paths;
  for (const ExportEntry& entry : entries) {
    paths[entry.kind == ExportEntry::Kind::attachment ? entry.sourceFile + "@" + entry.path
                                                      : entry.pageUid + (entry.kind == ExportEntry::Kind::table ? ".csv" : "")] =
        entry.path;
  }
  return paths;
}

TEST(ExportTree, PutsSubpagesArchivedPagesAndTemplatesInTheirFolders) {
  ExportData data;
  Page archivedRoot = testing::page("arch", "Old", "c");
  archivedRoot.archivedAt = archivedRoot.createdAt;
  Page archivedChild = child("arch-kid", "Older", "arch");
  archivedChild.archivedAt = archivedChild.createdAt;
  // An archived page under a live parent leaves that parent's folder and lands directly in the
  // archive folder, while an archived child of an archived page stays below it.
  Page archivedUnderLive = child("arch-live", "Gone", "home");
  archivedUnderLive.archivedAt = archivedUnderLive.createdAt;
  Page tasks = child("tasks", "Tasks", "home", "b");
  tasks.kind = PageKind::collection;
  Page entry = child("entry", "Write", "tasks");
  entry.collectionUid = "tasks";
  Page templ = child("templ", "Daily", "tasks");
  templ.collectionUid = "tasks";
  templ.isTemplate = true;
  // These two pages are each other's parent, so no path leads to them from the root. They must be
  // missing from the result, and building must still come to an end.
  Page loopA = child("loop-a", "A", "loop-b");
  Page loopB = child("loop-b", "B", "loop-a");
  // The sort keys a, a1 and a2 decide which of the three equal names stays bare and which get 2
  // and 3. The orphan's parent is not in the data, so it is expected at the root.
  data.pages = {testing::page("home", "Home", "a"), child("kid", "notes", "home", "a"), child("kid2", "NOTES", "home", "a1"),
                child("kid3", "Notes", "home", "a2"), archivedRoot, archivedChild, archivedUnderLive, tasks, entry, templ,
                child("orphan", "Orphan", "trashed-parent"), loopA, loopB, testing::page("att", "Attachments", "d")};
  MarkdownCsvExporter exporter(data, kExportTexts, true);
  const std::map<std::string, std::string> paths = pathsOf(exporter.build());
  const std::map<std::string, std::string> expected = {
      {"home", "Vellumo/Home.md"},
      {"kid", "Vellumo/Home/notes.md"},
      {"kid2", "Vellumo/Home/NOTES (2).md"},
      {"kid3", "Vellumo/Home/Notes (3).md"},
      {"tasks", "Vellumo/Home/Tasks.md"},
      {"tasks.csv", "Vellumo/Home/Tasks.csv"},
      {"entry", "Vellumo/Home/Tasks/Write.md"},
      {"templ", "Vellumo/Home/Tasks/_Templates/Daily.md"},
      {"arch", "Vellumo/_Archived/Old.md"},
      {"arch-kid", "Vellumo/_Archived/Old/Older.md"},
      {"arch-live", "Vellumo/_Archived/Gone.md"},
      {"orphan", "Vellumo/Orphan.md"},
      // The attachments folder's name is taken at the root.
      {"att", "Vellumo/Attachments (2).md"},
  };
  // Comparing whole maps also catches extra entries, such as one for a looping page.
  EXPECT_EQ(paths, expected);
  EXPECT_EQ(exporter.lookups().record("loop-a"), std::nullopt);
}

Attachment attachmentOf(std::string uid, std::string page, std::string sha, std::string ext, std::string name) {
  Attachment a;
  a.uid = std::move(uid);
  a.pageUid = std::move(page);
  a.sha256 = std::move(sha);
  a.ext = std::move(ext);
  a.originalName = std::move(name);
  return a;
}

TEST(ExportTree, ExportsEachStoredFileOnceUnderAUniqueName) {
  ExportData data;
  data.pages = {testing::page("p", "Page")};
  const std::string one(64, 'a');
  const std::string two(64, 'b');
  // The first twelve characters differ from the rest so that the expected name, cut from the hash,
  // can be recognised.
  const std::string three = "0123456789ab" + std::string(52, 'c');
  // a1 and a2 share a hash and so one file. a3 has other content but a name equal except for case,
  // so it is numbered. a4 has a blank name and no extension and falls back to its hash. a5 belongs
  // to a page that is not in the data and is left out.
  data.attachments = {attachmentOf("a1", "p", one, "png", "Photo.PNG"), attachmentOf("a2", "p", one, "png", "copy.png"),
                      attachmentOf("a3", "p", two, "png", "photo.PNG"), attachmentOf("a4", "p", three, "", "  "),
                      attachmentOf("a5", "gone", std::string(64, 'd'), "pdf", "hidden.pdf")};
  MarkdownCsvExporter exporter(data, kExportTexts, true);
  const std::vector<ExportEntry> entries = exporter.build();
  // Vectors compare in order, so this also fixes that attachments come before pages. The extension
  // comes from the ext field, not from the original name's "PNG".
  const std::vector<ExportEntry> expected = {
      {"Vellumo/attachments/Photo.png", ExportEntry::Kind::attachment, "", one + ".png"},
      {"Vellumo/attachments/photo (2).png", ExportEntry::Kind::attachment, "", two + ".png"},
      {"Vellumo/attachments/0123456789ab", ExportEntry::Kind::attachment, "", three},
      {"Vellumo/Page.md", ExportEntry::Kind::page, "p", ""},
  };
  EXPECT_EQ(entries, expected);
  // The lookup gives a path without the root folder, and the second copy resolves to the file
  // named after the first.
  EXPECT_EQ(*exporter.lookups().attachmentPath("a2"), "attachments/Photo.png");
  EXPECT_EQ(exporter.lookups().attachmentPath("a5"), std::nullopt);
}

// Whether a name is one that Linux and Windows both take as a file name.
::testing::AssertionResult validName(const std::string& name) {
  const std::u32string points = QString::fromStdString(name).toStdU32String();
  // These limits sit above the 100-letter and 200-byte cuts tested earlier, because a number and
  // an extension are added: " (1002)" and ".md" take ten more characters. Returning on an empty
  // name here also makes the front and back calls below valid.
  if (name.empty() || name.size() > 220 || points.size() > 110) return ::testing::AssertionFailure() << "length: " << name;
  for (const char32_t c : points) {
    if (c < 32 || c == 127 || std::u32string_view(U"/\\:*?\"<>|").find(c) != std::u32string_view::npos)
      return ::testing::AssertionFailure() << "character: " << name;
  }
  if (name.back() == '.' || name.back() == ' ' || name.front() == ' ') return ::testing::AssertionFailure() << "edge: " << name;
  // Only the part before the first dot counts, so "con.txt.md" would be refused and "con_.txt.md"
  // passes. Without a dot the whole name is taken.
  const std::string stem = ExportNames::lowerCase(name.substr(0, name.find('.')));
  static const std::set<std::string> reserved = {"con", "prn", "aux", "nul", "com1", "lpt1"};
  if (reserved.count(stem)) return ::testing::AssertionFailure() << "reserved: " << name;
  return ::testing::AssertionSuccess();
}

TEST(ExportTree, GivesTenThousandPagesValidNamesOfTheirOwn) {
  // Eight levels of ten pages under each of ten top pages, with every awkward
  // title on the way, and a thousand untitled pages in one folder.
  ExportData data;
  const std::vector<std::string> awkward = {"a/b", "c:d", "CON", "con.txt", "\U0001F4DA Books \U0001F4DA",
                                            std::string(300, 'w'), "Untitled", "untitled", "...", "  "};
  std::vector<std::string> parents;
  for (int i = 0; i < 10; ++i) {
    data.pages.push_back(testing::page("top" + std::to_string(i), awkward[i % awkward.size()], "a"));
    parents.push_back(data.pages.back().uid);
  }
  int depth = 1;
  // The page count ends this loop: 10 + 100 + 1000 pages make 1110 after two rounds, and the third
  // adds 7880 to reach 8990.
  while (data.pages.size() < 8990 && depth < 8) {
    std::vector<std::string> next;
    for (const std::string& parent : parents) {
      for (int i = 0; i < 10 && data.pages.size() < 8990; ++i) {
        // Adding the depth shifts the titles by one per level, so a given position does not repeat
        // its parent's title. A full set of ten siblings includes four titles that all come out as
        // "Untitled" apart from case.
        data.pages.push_back(child(parent + "." + std::to_string(i), awkward[(i + depth) % awkward.size()], parent, "a"));
        next.push_back(data.pages.back().uid);
      }
    }
    parents = std::move(next);
    ++depth;
  }
  // A chain eight deep from the first page down, holding the untitled ones.
  std::string parent = "top0";
  for (int level = 0; level < 8; ++level) {
    data.pages.push_back(child("deep" + std::to_string(level), std::string(300, 'z'), parent));
    parent = data.pages.back().uid;
  }
  // The chain brings the count to 8998, so 1002 pages are added here, u0 to u1001, all in the
  // folder of the last chain page.
  for (int i = 0; data.pages.size() < 10000; ++i) data.pages.push_back(child("u" + std::to_string(i), "Untitled", parent));

  MarkdownCsvExporter exporter(data, kExportTexts, true);
  const std::vector<ExportEntry> entries = exporter.build();
  // With no collections or attachments in the data, each page gives exactly one entry.
  ASSERT_EQ(entries.size(), data.pages.size());
  std::unordered_set<std::string> lowerPaths;
  std::size_t deepest = 0;
  for (const ExportEntry& entry : entries) {
    // Lower-casing first makes two paths that differ only in case count as a clash.
    EXPECT_TRUE(lowerPaths.insert(ExportNames::lowerCase(entry.path)).second) << entry.path;
    QStringList parts = QString::fromStdString(entry.path).split('/');
    // The parts are counted before the root is taken off, so the root is included in the depth.
    deepest = std::max<std::size_t>(deepest, parts.size());
    ASSERT_EQ(parts.takeFirst(), "Vellumo");
    for (const QString& part : parts) ASSERT_TRUE(validName(part.toStdString()));
  }
  EXPECT_EQ(deepest, 11u);  // root, top page, eight levels below it, file
  std::set<std::string> untitled;
  std::set<std::string> expected = {"Untitled"};
  // A name given twice would shrink this set and fail the comparison. Sets are used because the
  // pages share one sort key, so the test does not say which page gets which number.
  for (int i = 0; i < 1002; ++i) untitled.insert(exporter.lookups().record("u" + std::to_string(i))->name);
  // The bare name plus the numbers 2 to 1002 make 1002 names, one for each untitled page, with no
  // gaps.
  for (int k = 2; k <= 1002; ++k) expected.insert("Untitled (" + std::to_string(k) + ")");
  EXPECT_EQ(untitled, expected);
}

}  // namespace
}  // namespace vellumo
