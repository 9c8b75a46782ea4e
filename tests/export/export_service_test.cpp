// The export services over a real database file and attachments folder: the
// workspace zip read back by unzip, cmark-gfm, PyYAML and Python's csv;
// cancelling at any point; the page and collection files; and moving a
// finished export to where the user chose without ever losing the file
// that was there.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "backup/backup_exception.h"
#include "backup/cancel_token.h"
#include "log/coded_error.h"
#include "log/diagnostic_log.h"
#include "export/block_prefetch.h"
#include "export/export_data_source.h"
#include "export/export_destination.h"
#include "export/export_zip.h"
#include "export/markdown_csv_exporter.h"
#include "export/export_services.h"
#include "export/read_snapshot.h"
#include "export_fixtures.h"
#include "store/engine/app_database.h"
#include "store/write/block_store.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "support/recording_log_sink.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using testing::runPython;
using testing::runTool;

// Reads in binary, so the byte order mark and CRLF line ends of a CSV compare exactly. A file that
// cannot be opened reads as an empty string.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes the parent folders first, because an ofstream does not. The stream is a temporary, closed
// at the end of its statement, so the bytes are in the file when this returns.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The prefetch's list of page files of these uids, in this order.
BlockPrefetch::NextFile pagesOf(const std::vector<std::string>& uids) {
  // The position lives in the mutable lambda, so each call of pagesOf starts again at the first
  // uid. Returning false ends the list.
  return [uids, at = std::size_t{0}](ExportFileRecords& file) mutable {
    if (at == uids.size()) return false;
    file.uid = uids[at++];
    file.table = false;
    return true;
  };
}

// Both ways of reading: on the prefetch's thread, and in place where the
// process has one core.
constexpr BlockPrefetch::Reading kReadings[] = {BlockPrefetch::Reading::ahead, BlockPrefetch::Reading::inPlace};

std::string nameOf(BlockPrefetch::Reading reading) {
  return reading == BlockPrefetch::Reading::ahead ? "read ahead" : "read in place";
}

// Counts direct children, not what lies deeper. A folder that does not exist counts as 0, so the
// checks for "nothing left behind" hold whether the staging folder was emptied or removed.
int entriesIn(const std::filesystem::path& folder) {
  if (!std::filesystem::exists(folder)) return 0;
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// Gives each test its own folder with a database, attachments and a staging folder. Tests write
// rows through db, while the services get the path of the database file and do their own reading.
class ExportServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink goes in before the database opens and comes out after it has closed, so that
    // messages from both ends reach log. It is attached through a static call, so TearDown has to
    // take it off again before the next test.
    DiagnosticLog::attachSink(log);
    db = AppDatabase::openInBackground(temp / "vellumo.sqlite");
    // Waits for an empty task, so that the database has answered once before a test hands its path
    // to a service.
    awaitTask(db->run([](SqlSession&) {}));
  }
  void TearDown() override {
    awaitTask(db->closeQuietly());
    DiagnosticLog::attachSink(nullptr);
  }

  // Blocks until the task is done and gives back its result. That is why callers may pass lambdas
  // that capture their locals by reference.
  template <typename F>
  auto run(F fn) {
    return awaitTask(db->run(std::move(fn)));
  }
  // Inserts a plain live page; `extra` is SQL text pasted into a second UPDATE, so it can set
  // several columns at once, as in "collection_uid = 'tasks', archived_at = 7". The three times
  // are 1709285400000 ms, which is 2024-03-01T09:30:00Z, the value the front matter check expects.
  void page(const std::string& uid, const std::string& title, const std::string& sortKey,
            const std::optional<std::string>& parent = std::nullopt, const std::string& extra = "") {
    run([=](SqlSession& s) {
      s.execute("INSERT INTO pages (uid, parent_uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                "VALUES (?, ?, 'page', ?, ?, 1709285400000, 1709285400000, 1709285400000, 'h')",
                {uid, parent ? SqlValue(*parent) : SqlValue(), title, sortKey});
      if (!extra.empty()) s.execute("UPDATE pages SET " + extra + " WHERE uid = ?", {uid});
    });
  }
  // `text` and `props` go in as the JSON the database stores: text is an array of runs, where
  // {"t":...} carries text and {"p":...} the uid of a mentioned page.
  void block(const std::string& uid, const std::string& pageUid, const std::string& sortKey, const std::string& type,
             const std::string& text, const std::string& props = "{}", int depth = 0) {
    run([=](SqlSession& s) {
      s.execute("INSERT INTO blocks (uid, page_uid, sort_key, depth, type, text, props, created_at, updated_at, hlc) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, 1, 1, 'h')",
                {uid, pageUid, sortKey, depth, type, text, props});
    });
  }
  // Writes the row alone. The file itself has to be put into attachments() under the hash, a dot
  // and the extension; leaving that out makes an attachment whose file is missing.
  void attachment(const std::string& uid, const std::string& pageUid, const std::string& sha, const std::string& ext,
                  const std::string& name, std::int64_t createdAt) {
    run([=](SqlSession& s) {
      s.execute("INSERT INTO attachments (uid, page_uid, sha256, ext, original_name, mime, size, created_at, hlc) "
                "VALUES (?, ?, ?, ?, ?, 'image/png', 3, ?, 'h')",
                {uid, pageUid, sha, ext, name, createdAt});
    });
  }
  // Archived pages count as live, trashed ones do not. fillWorkspace makes nine pages and trashes
  // one, which leaves 8.
  std::int64_t livePages() {
    return run([](SqlSession& s) { return s.select("SELECT count(*) AS n FROM pages WHERE trashed_at IS NULL").at(0).integer("n"); });
  }

  // A workspace with nesting, equal names, links of both kinds, a
  // collection, an archived and a trashed page, and a present and a missing
  // attachment file.
  void fillWorkspace() {
    page("home", "Home", "a0");
    // Once the colon and slash are replaced, runs of spaces joined and case ignored, this title
    // and the next give the same file name. The second page therefore ends up as "notes 2024 05
    // (2)".
    page("kid", "Notes: 2024/05", "a0", "home");
    page("kid2", "notes  2024 05", "a1", "home");
    page("far", "Far away", "a0", "kid");
    page("old", "Old", "b0", std::nullopt, "archived_at = 5");
    page("gone", "Gone", "c0", std::nullopt, "trashed_at = 5");
    page("tasks", "Tasks", "d0", std::nullopt, "kind = 'collection'");
    page("t1", "Write, \"soon\"", "a0", "tasks", "collection_uid = 'tasks'");
    page("t2", "  ", "a1", "tasks", "collection_uid = 'tasks'");
    run([](SqlSession& s) {
      s.execute("INSERT INTO properties (uid, collection_uid, name, type, sort_key, created_at, updated_at, hlc) "
                "VALUES ('p-stage', 'tasks', '2024', 'select', 'a0', 1, 1, 'h'), "
                "('p-notes', 'tasks', 'Notes', 'text', 'a1', 1, 1, 'h')");
      s.execute("INSERT INTO property_options (uid, property_uid, name, sort_key, updated_at, hlc) "
                "VALUES ('o1', 'p-stage', 'In review', 'a0', 1, 'h')");
      // After the C++ and JSON escapes, v2 is the text ` a, "b"`, a CRLF and `c `. Its comma,
      // quotes, line break and outer spaces each need care in YAML or CSV, and the tests expect
      // them back unchanged.
      s.execute("INSERT INTO property_values (uid, page_uid, property_uid, value, updated_at, hlc) VALUES "
                "('v1', 't1', 'p-stage', '{\"o\":\"o1\"}', 1, 'h'), ('v2', 't1', 'p-notes', '[{\"t\":\" a, \\\"b\\\"\\r\\nc \"}]', 1, 'h')");
    });
    // The mention of "gone" leads to a trashed page, and the tail holds characters that Markdown
    // would take for emphasis or a highlight if they were not escaped.
    block("b1", "home", "a0", "paragraph", R"([{"t":"See "},{"p":"far"},{"t":" and "},{"p":"gone"},{"t":" 1. *stars* ==x=="}])");
    block("b2", "home", "a1", "numbered", R"([{"t":"1. first"}])");
    block("b3", "home", "a2", "bulleted", R"([{"t":"child"}])", "{}", 1);
    // The code holds a line of three backticks, so a fence of just three would be closed by its
    // own content.
    block("b4", "home", "a3", "code", R"([{"t":"```\nfence"}])", R"({"language":"sh"})");
    block("b5", "far", "a0", "pageLink", "[]", R"({"page":"kid2"})");
    block("b6", "far", "a1", "image", "[]", R"({"att":"img"})");
    block("b7", "far", "a2", "file", "[]", R"({"att":"lost"})");
    block("b8", "far", "a3", "paragraph", R"([{"t":"Back "},{"p":"home"},{"t":" and "},{"p":"kid"}])");
    block("b9", "gone", "a0", "paragraph", R"([{"t":"hidden"}])");
    attachment("img", "far", std::string(64, 'a'), "png", "Photo.PNG", 1);
    attachment("lost", "far", std::string(64, 'b'), "pdf", "lost.pdf", 2);
    // Writes the file of "img" but none for "lost", so the workspace has one attachment of each
    // kind.
    writeFile(attachments() / (std::string(64, 'a') + ".png"), "PNG");
  }

  std::filesystem::path tmp() const { return temp / "tmp"; }
  std::filesystem::path attachments() const { return temp / "attachments"; }
  ExportService service() { return ExportService({temp / "vellumo.sqlite", tmp(), attachments()}, clock); }

  // The token and the service are locals that the running task may use, so the task is awaited
  // before they go out of scope.
  std::filesystem::path exportZip(bool wikilinks, std::function<void(double)> onProgress = {}) {
    CancelToken token;
    ExportService exporter = service();
    return awaitTask(exporter.exportZip(token, std::move(onProgress), testing::kExportTexts, wikilinks));
  }

  // Unpacks the zip into a fresh folder and gives that folder.
  std::filesystem::path unpack(const std::filesystem::path& zip) {
    // A new number for each call keeps two exports in one test apart; unzip would otherwise meet
    // files that already exist. The archive is first tested with -t, which checks the CRC of its
    // entries, and then unpacked.
    const std::filesystem::path into = temp / ("unpacked-" + std::to_string(++unpacked));
    const testing::ToolRun test = runTool("unzip", {"-t", QString::fromStdString(zip.string())}, "");
    EXPECT_EQ(test.exitCode, 0) << test.out << test.err;
    const testing::ToolRun unzip =
        runTool("unzip", {"-q", QString::fromStdString(zip.string()), "-d", QString::fromStdString(into.string())}, "");
    EXPECT_EQ(unzip.exitCode, 0) << unzip.err;
    return into;
  }

  testing::TempFolder temp;
  testing::ManualClock clock;
  std::shared_ptr<testing::RecordingLogSink> log = std::make_shared<testing::RecordingLogSink>();
  std::unique_ptr<AppDatabase> db;
  int unpacked = 0;
};

// Gives paths relative to `root`, sorted by byte since directory iteration has no set order. The
// extension includes its dot and is matched in exact case. In this order "Home.md" comes before
// "Home/...", as a dot sorts before a slash, and "Notes" before "notes".
std::vector<std::string> filesUnder(const std::filesystem::path& root, const std::string& extension) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().extension() == extension)
      files.push_back(std::filesystem::relative(entry.path(), root).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(ExportServiceTest, WritesAZipThatOutsideReadersTakeAndWhoseLinksAllResolve) {
  fillWorkspace();
  const std::filesystem::path zip = exportZip(false);
  EXPECT_EQ(zip.filename().string().substr(0, 8), "Vellumo-");
  const std::filesystem::path root = unpack(zip);

  const std::vector<std::string> pages = filesUnder(root, ".md");
  const std::vector<std::string> expected = {
      "Vellumo/Home.md", "Vellumo/Home/Notes 2024 05.md", "Vellumo/Home/Notes 2024 05/Far away.md",
      "Vellumo/Home/notes 2024 05 (2).md", "Vellumo/Tasks.md", "Vellumo/Tasks/Untitled.md",
      "Vellumo/Tasks/Write, soon.md", "Vellumo/_Archived/Old.md"};
  // The trashed page has no file. "t2", with a title of spaces, becomes Untitled.md, and "t1"
  // loses the quotes of its title in the file name.
  EXPECT_EQ(pages, expected);
  // Nothing lost: one file per live page.
  EXPECT_EQ(static_cast<std::int64_t>(pages.size()), livePages());
  // The original name is Photo.PNG and the row's extension is png; the exported file takes the
  // lower-case one.
  EXPECT_EQ(filesUnder(root, ".png"), std::vector<std::string>{"Vellumo/attachments/Photo.png"});
  EXPECT_TRUE(filesUnder(root, ".pdf").empty());  // its file is missing here

  // Every link cmark-gfm finds leads to a file of the export.
  int links = 0;
  for (const std::string& file : pages) {
    const std::string text = readFile(root / file);
    // The opening line of the front matter is at the very start of the file with no newline before
    // it, so this search finds the closing one. The body starts 5 characters on, the length of the
    // searched text.
    const std::size_t bodyAt = text.find("\n---\n");
    ASSERT_NE(bodyAt, std::string::npos) << file;
    // By default cmark-gfm leaves out raw HTML and empties some link targets; --unsafe keeps them,
    // so that the search below sees them too.
    const testing::ToolRun html = runTool("cmark-gfm", {"--unsafe"}, text.substr(bodyAt + 5));
    ASSERT_EQ(html.exitCode, 0);
    // The pattern contains a closing parenthesis followed by a quote, which would end a plain raw
    // string; the `re` delimiter prevents that.
    static const QRegularExpression target(R"re((?:href|src)="([^"]*)")re");
    auto matches = target.globalMatch(QString::fromStdString(html.out));
    while (matches.hasNext()) {
      const QString link = QUrl::fromPercentEncoding(matches.next().captured(1).toUtf8());
      if (link.isEmpty() || link.startsWith("http")) continue;
      ++links;
      // A link is relative to the folder of the file it stands in, and it has to be
      // percent-decoded first, as the file on disk has a space where the link has %20.
      const std::filesystem::path resolved = (root / file).parent_path() / link.toStdString();
      EXPECT_TRUE(std::filesystem::is_regular_file(resolved)) << file << " -> " << link.toStdString();
    }
  }
  // Without this the loop would also pass if no link were found. The five are Home to Far away,
  // and from Far away the page link, the image and the mentions of Home and Notes.
  EXPECT_GE(links, 5);

  // Escapes read literally, and the list and fence parse as written.
  const testing::ToolRun home = runTool("cmark-gfm", {}, readFile(root / "Vellumo/Home.md"));
  EXPECT_NE(home.out.find("1. *stars* ==x=="), std::string::npos) << home.out;
  // The block's own text begins with "1. "; it has to stay text inside the item instead of opening
  // a second list.
  EXPECT_NE(home.out.find("<ol>\n<li>1. first"), std::string::npos) << home.out;
  EXPECT_NE(home.out.find("<code class=\"language-sh\">```\nfence"), std::string::npos) << home.out;
  // A link to a trashed page reads as the untitled text, without a link.
  EXPECT_NE(home.out.find(" and Untitled 1."), std::string::npos) << home.out;

  // Front matter and CSV through PyYAML and Python's csv.
  std::string errors;
  const nlohmann::json yaml = runPython(
      "import sys, yaml, json, datetime\n"
      "text = sys.stdin.read()\n"
      "data = yaml.safe_load(text.split('---\\n')[1])\n"
      "print(json.dumps({k: (v.isoformat() if isinstance(v, datetime.datetime) else v) for k, v in data.items()}))",
      readFile(root / "Vellumo/Tasks/Write, soon.md"), &errors);
  // The program takes the text between the first two "---" lines and turns datetimes into ISO
  // strings, because json.dumps cannot write a datetime.
  ASSERT_TRUE(yaml.is_object()) << errors;
  EXPECT_EQ(yaml.value("2024", ""), "In review");
  EXPECT_EQ(yaml.value("Notes", ""), " a, \"b\"\r\nc ");
  EXPECT_EQ(yaml.value("created", ""), "2024-03-01T09:30:00+00:00");
  const nlohmann::json rows = runPython(
      "import sys, csv, json, io\n"
      "print(json.dumps(list(csv.reader(io.StringIO(sys.stdin.buffer.read().decode('utf-8-sig'), newline='')))))",
      readFile(root / "Vellumo/Tasks.csv"), &errors);
  // Decoding as utf-8-sig drops the byte order mark, and newline='' keeps the CRLF inside the
  // quoted cell. The rows have three cells each; if each row were a pair starting with a string,
  // nlohmann::json would build an object from this list instead of an array.
  const nlohmann::json expectedRows = {
      {"Name", "2024", "Notes"}, {"Write, \"soon\"", "In review", " a, \"b\"\r\nc "}, {"Untitled", "", ""}};
  EXPECT_EQ(rows, expectedRows) << errors;
  // The staging folder keeps the zip until it is moved.
  EXPECT_EQ(entriesIn(tmp()), 1);
}

TEST_F(ExportServiceTest, WikilinksNameFilesOfTheExport) {
  fillWorkspace();
  const std::filesystem::path root = unpack(exportZip(true));
  const std::string far = readFile(root / "Vellumo/Home/Notes 2024 05/Far away.md");
  EXPECT_NE(far.find("[[notes 2024 05 (2)|notes  2024 05]]"), std::string::npos) << far;
  EXPECT_NE(far.find("Back [[Home]] and [[Notes 2024 05|Notes: 2024/05]]"), std::string::npos) << far;
  // Each wikilink target is the name of exactly one exported file.
  std::map<std::string, int> names;
  for (const std::string& file : filesUnder(root, ".md")) ++names[std::filesystem::path(file).stem().string()];
  // The capture stops at a pipe or a bracket, so it holds the target without its alias. A target
  // that names no file looks up as 0 in `names` and fails the check.
  static const std::regex wikilink(R"(\[\[([^|\]]+))");
  for (auto it = std::sregex_iterator(far.begin(), far.end(), wikilink); it != std::sregex_iterator(); ++it) {
    EXPECT_EQ(names[(*it)[1].str()], 1) << (*it)[1].str();
  }
}

TEST_F(ExportServiceTest, WritesEveryFileAsTheExportOfTheWholeDataInMemoryWrites) {
  // The zip reads each file's records only when its turn comes; every file
  // must still say what the export of all records at once says. Beside the
  // usual workspace: a relation between entries, a template, an archived
  // entry, a cover, and a top page named like the archive folder whose
  // subpage shares that folder with an archived page.
  fillWorkspace();
  page("t3", "Template", "a2", "tasks", "collection_uid = 'tasks', is_template = 1");
  page("t4", "Shelved", "a3", "tasks", "collection_uid = 'tasks', archived_at = 7");
  page("arch", "_archived", "e0");
  page("inside", "Old", "a0", "arch");
  page("covered", "Covered", "f0", std::nullopt, "icon = '\U0001F4DA', cover = 'att:img'");
  run([](SqlSession& s) {
    s.execute("INSERT INTO properties (uid, collection_uid, name, type, sort_key, created_at, updated_at, hlc) "
              "VALUES ('p-rel', 'tasks', 'See', 'relation', 'a2', 1, 1, 'h')");
    s.execute("INSERT INTO relation_links (uid, from_page_uid, property_uid, to_page_uid, sort_key, updated_at, hlc) "
              "VALUES ('r1', 't1', 'p-rel', 't2', 'a0', 1, 'h'), ('r2', 't1', 'p-rel', 'kid', 'a1', 1, 'h'), "
              "('r3', 't2', 'p-rel', 'gone', 'a0', 1, 'h')");
  });
  block("b10", "t1", "a0", "paragraph", R"([{"t":"Due "},{"p":"t2"}])");
  block("b11", "inside", "a0", "paragraph", R"([{"t":"Next to "},{"p":"old"}])");

  ExportData data;
  {
    ReadSnapshot snapshot(temp / "vellumo.sqlite");
    data = ExportDataSource::load(snapshot.session());
    // The blocks are added page by page here, because the in-memory export takes them from
    // blocksByPage. The snapshot ends with this scope, before the first zip is written.
    for (const Page& p : data.pages) data.blocksByPage[p.uid] = BlockStore::blocksOfPage(snapshot.session(), p.uid);
  }
  // The in-memory exporter is not given the attachments folder and cannot tell that a file is
  // missing, so "lost" is taken out of its data by hand.
  std::erase_if(data.attachments, [&](const Attachment& a) { return !ExportZip::sourceOf(attachments(), a); });
  for (const bool wikilinks : {true, false}) {
    const std::filesystem::path root = unpack(exportZip(wikilinks));
    MarkdownCsvExporter whole(data, testing::kExportTexts, wikilinks);
    std::vector<std::string> expected;
    for (const ExportEntry& entry : whole.build()) {
      expected.push_back(entry.path);
      if (entry.kind == ExportEntry::Kind::attachment) continue;
      // Text files are compared byte by byte. Attachments were skipped above, as they are checked
      // by path alone.
      EXPECT_EQ(readFile(root / entry.path), whole.content(entry)) << entry.path << (wikilinks ? " (wikilinks)" : "");
    }
    // Gathers the unpacked files by extension, so an attachment of another type added to the
    // workspace needs its extension in the list below to be compared.
    std::vector<std::string> written = filesUnder(root, ".md");
    for (const char* extension : {".csv", ".png"}) {
      for (std::string& file : filesUnder(root, extension)) written.push_back(std::move(file));
    }
    std::sort(written.begin(), written.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected);
    // Unique on a file system that ignores case, the two archive folders
    // included.
    std::set<std::string> lowerPaths;
    // insert() reports false for a path that is already there. QString does the lower-casing, as
    // it also covers letters beyond ASCII.
    for (const std::string& path : expected) EXPECT_TRUE(lowerPaths.insert(QString::fromStdString(path).toLower().toStdString()).second) << path;
    // "old" and "inside" are both titled Old, and their folders _Archived and _archived are one
    // folder where case is ignored, so one of the two needs the "(2)".
    EXPECT_TRUE(lowerPaths.count("vellumo/_archived/old (2).md")) << ::testing::PrintToString(expected);
    std::filesystem::remove_all(tmp());
  }
}

TEST_F(ExportServiceTest, AnEmptyWorkspaceGivesAZipWithoutEntries) {
  const std::filesystem::path zip = exportZip(true);
  std::string errors;
  const nlohmann::json names =
      runPython("import sys, zipfile, json\nz = zipfile.ZipFile(sys.stdin.read())\nprint(json.dumps([z.testzip(), z.namelist()]))",
                zip.string(), &errors);
  // testzip() gives None, here null, when no entry is damaged, and the name list is empty. The
  // path of the zip goes in on standard input.
  EXPECT_EQ(names, nlohmann::json::parse(R"([null, []])")) << errors;
}

TEST_F(ExportServiceTest, CancellingAtAnyPointLeavesNothingBehind) {
  fillWorkspace();
  // Enough pages that the worker reports progress many times.
  run([](SqlSession& s) {
    for (int i = 0; i < 400; ++i) {
      s.execute("INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                "VALUES (?, 'page', 'Many', 'z', 1, 1, 1, 'h')",
                {"many" + std::to_string(i)});
    }
  });
  int reports = 0;
  // A full run counts the reports, from which the points to cancel at are worked out. Its finished
  // zip is removed afterwards, since the checks below expect an empty staging folder.
  exportZip(true, [&](double) { ++reports; });
  std::filesystem::remove_all(tmp());
  ASSERT_GT(reports, 3);
  // -1 cancels before the export starts; the others are zero-based report numbers. With 10 reports
  // the points are 0, 1, 5 and 9, so even a cancel during the last report has to be honoured.
  for (const int at : {-1, 0, 1, reports / 2, reports - 1}) {
    CancelToken token;
    if (at < 0) token.cancel();
    int seen = 0;
    ExportService exporter = service();
    try {
      awaitTask(exporter.exportZip(
          token, [&](double) { if (seen++ == at) token.cancel(); }, testing::kExportTexts, true));
      ADD_FAILURE() << "not cancelled at " << at;
    } catch (const BackupException& e) {
      EXPECT_EQ(e.problem(), BackupProblem::cancelled);
    }
    EXPECT_EQ(entriesIn(tmp()), 0) << "cancelled at report " << at;
  }
}

TEST_F(ExportServiceTest, ThePrefetchGivesEveryPagesBlocksInListOrderPastItsReadingLimitsAndInListsGivenBack) {
  // More pages than it reads ahead, a first page of more blocks than it
  // holds or keeps room for, and equal sort keys, which read in uid order.
  const int pages = static_cast<int>(BlockPrefetch::kAheadPages) * 3;
  // Twice the larger of the two limits puts the first page beyond both of them, whichever is
  // raised later.
  const int largest = static_cast<int>(std::max(BlockPrefetch::kAheadBlocks, BlockPrefetch::kSpareRoom)) * 2;
  std::vector<std::string> uids;
  std::map<std::string, std::vector<std::string>> expected;
  // Counting from 1000 keeps the uids equally long, so that their text order is also their number
  // order.
  for (int p = 0; p < pages; ++p) uids.push_back("page" + std::to_string(1000 + p));
  run([&](SqlSession& s) {
    std::vector<SqlArgs> rows;
    for (int p = 0; p < pages; ++p) {
      s.execute("INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                "VALUES (?, 'page', 'P', 'a0', 1, 1, 1, 'h')",
                {uids[p]});
      // After the large first page the counts run 1, 2, 3, 0 and so on, so pages without blocks
      // are in the list too.
      const int count = p == 0 ? largest : p % 4;
      // Rows go in backwards, so reading them in insertion order would fail. Even pages have
      // rising sort keys; odd pages use "same" throughout, which leaves the order to the uid.
      for (int b = count - 1; b >= 0; --b) {
        const std::string uid = uids[p] + "-" + std::to_string(100000 + b);
        rows.push_back({uid, uids[p], p % 2 == 0 ? "k" + std::to_string(100000 + b) : std::string("same")});
      }
    }
    s.executeBatch("INSERT INTO blocks (uid, page_uid, sort_key, type, text, created_at, updated_at, hlc) "
                   "VALUES (?, ?, ?, 'paragraph', '[]', 1, 1, 'h')",
                   rows);
    for (const SqlRow& row : s.select("SELECT uid, page_uid FROM blocks ORDER BY page_uid, sort_key, uid")) {
      expected[row.text("page_uid")].push_back(row.text("uid"));
    }
  });
  // The list in an order of its own, not the database's.
  std::reverse(uids.begin() + 1, uids.end());
  // Opened after the rows are written, so the snapshot contains them. Both ways of reading use the
  // same one.
  ReadSnapshot snapshot(temp / "vellumo.sqlite");
  for (const BlockPrefetch::Reading reading : kReadings) {
    SCOPED_TRACE(nameOf(reading));
    BlockPrefetch prefetch(snapshot.session(), pagesOf(uids), {}, WorkspaceExportRecords::read, reading);
    for (std::size_t i = 0; i < uids.size(); ++i) {
      ExportFileRecords file = prefetch.next(uids[i]);
      std::vector<std::string> got;
      for (const Block& block : file.blocks) got.push_back(block.uid);
      ASSERT_EQ(got, expected[uids[i]]) << uids[i];
      // Records given back are filled again with later pages, which must
      // show none of the blocks they held before; the first page's room is
      // given up, not handed to the short pages after it.
      if (i > 0) {
        EXPECT_LE(file.blocks.capacity(), BlockPrefetch::kSpareRoom) << uids[i];
      }
      // Giving back every second one mixes reused lists with those that stay with the caller.
      // `file` has been moved from and is not used again.
      if (i % 2 == 0) prefetch.giveBack(std::move(file));
    }
    // The list has been used up, so asking for one more page is an error and not an empty result.
    EXPECT_THROW(prefetch.next(uids.front()), std::logic_error);
  }
}

TEST_F(ExportServiceTest, ThePrefetchRaisesACancelAndRefusesPagesOutOfOrder) {
  for (int p = 0; p < 300; ++p) page("page" + std::to_string(p), "P", "a0");
  std::vector<std::string> uids;
  for (int p = 0; p < 300; ++p) uids.push_back("page" + std::to_string(p));
  ReadSnapshot snapshot(temp / "vellumo.sqlite");
  for (const BlockPrefetch::Reading reading : kReadings) {
    SCOPED_TRACE(nameOf(reading));
    {
      // With reading ahead the question may come from the prefetch's thread, hence the atomic. It
      // is declared before the prefetch so that it outlives it.
      std::atomic<int> asked = 0;
      // The first 100 questions are answered with no and the 101st with yes, so the cancel comes
      // while part of the 300 pages is still to be read.
      BlockPrefetch prefetch(snapshot.session(), pagesOf(uids), [&asked] { return ++asked > 100; },
                             WorkspaceExportRecords::read, reading);
      try {
        for (const std::string& uid : uids) prefetch.next(uid);
        ADD_FAILURE() << "the cancel was not raised";
      } catch (const BackupException& e) {
        EXPECT_EQ(e.problem(), BackupProblem::cancelled);
      }
    }
    BlockPrefetch prefetch(snapshot.session(), pagesOf(uids), {}, WorkspaceExportRecords::read, reading);
    // A refused request uses nothing up: after asking for the second page too early, both pages
    // still come in their order.
    EXPECT_THROW(prefetch.next(uids[1]), std::logic_error);
    EXPECT_TRUE(prefetch.next(uids[0]).blocks.empty());
    EXPECT_TRUE(prefetch.next(uids[1]).blocks.empty());
  }
}

TEST_F(ExportServiceTest, ThePrefetchReadsInPlaceWhereTheProcessMayRunOnOneCoreOnly) {
  cpu_set_t original;
  CPU_ZERO(&original);
  ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
  EXPECT_EQ(BlockPrefetch::readingForThisProcess(),
            CPU_COUNT(&original) > 1 ? BlockPrefetch::Reading::ahead : BlockPrefetch::Reading::inPlace);
  // Takes the first core this process is allowed to use, as core 0 may be outside its mask. A
  // running thread has at least one, so the search ends.
  int first = 0;
  while (!CPU_ISSET(first, &original)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const BlockPrefetch::Reading onOneCore = BlockPrefetch::readingForThisProcess();
  // The full mask is put back before the result is checked, so that later tests do not run on one
  // core. Keep anything that can return early out of the lines between the two calls.
  ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
  EXPECT_EQ(onOneCore, BlockPrefetch::Reading::inPlace);
}

TEST_F(ExportServiceTest, AFailureIsLoggedAndLeavesNoFolder) {
  // A database file that is not there cannot be read.
  ExportService broken({temp / "missing.sqlite", tmp(), attachments()}, clock);
  CancelToken token;
  EXPECT_THROW(awaitTask(broken.exportZip(token, {}, testing::kExportTexts, true)), ExportWriteFailure);
  EXPECT_EQ(entriesIn(tmp()), 0);
  const std::vector<std::string> entries = log->entries();
  // rfind with position 0 looks at the start of the entry alone, so this is a test for the prefix.
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const std::string& e) { return e.rfind("export/", 0) == 0; }));
}

TEST_F(ExportServiceTest, ExportsOneCollectionAsCsvWithTheTitlesOfRelatedPages) {
  fillWorkspace();
  run([](SqlSession& s) {
    s.execute("INSERT INTO properties (uid, collection_uid, name, type, sort_key, created_at, updated_at, hlc) "
              "VALUES ('p-rel', 'tasks', 'See', 'relation', 'a2', 1, 1, 'h')");
    // "t1" is related to a live and to a trashed page. Just the live one's title, Far away, shows
    // up in the expected cell.
    s.execute("INSERT INTO relation_links (uid, from_page_uid, property_uid, to_page_uid, sort_key, updated_at, hlc) "
              "VALUES ('r1', 't1', 'p-rel', 'far', 'a0', 1, 'h'), ('r2', 't1', 'p-rel', 'gone', 'a1', 1, 'h')");
  });
  CsvExportService csv({temp / "vellumo.sqlite", tmp(), attachments()});
  const std::filesystem::path file = awaitTask(csv.exportCollection("tasks", testing::kExportTexts));
  EXPECT_EQ(file.filename(), "Tasks.csv");
  // The file starts with the UTF-8 byte order mark and ends its rows with CRLF. The \xBF escape
  // ends before the N because N is not a hex digit; a header starting with A to F would need the
  // literal split there.
  EXPECT_EQ(readFile(file), "\xEF\xBB\xBFName,2024,Notes,See\r\n\"Write, \"\"soon\"\"\",In review,\" a, \"\"b\"\"\r\nc \",Far away\r\n"
                            "Untitled,,,\r\n");
}

TEST_F(ExportServiceTest, ExportsOnePageBodyFromTheGivenBlocks) {
  fillWorkspace();
  MarkdownExportService pages({temp / "vellumo.sqlite", tmp(), attachments()}, clock);
  // These blocks and the page "p" are not in the database, so the text has to come from the
  // arguments. The mentioned pages are looked up there.
  std::vector<Block> blocks = {testing::paragraph("Unsaved *text*")};
  blocks.push_back(testing::block("paragraph", BlockText({TextRun("see "), MentionRun{"far"}, MentionRun{"gone"}, MentionRun{"nowhere"}})));
  const std::filesystem::path file = awaitTask(pages.exportPage(blocks, testing::page("p", "  "), "Untitled"));
  EXPECT_EQ(file.filename(), "Untitled.md");
  // Unlike in the zip, the trashed page keeps its title and its brackets here. A uid that is not
  // found falls back to the untitled text, as does the blank title in the file name.
  EXPECT_EQ(readFile(file), "Unsaved \\*text\\*\n\nsee [[Far away]][[Gone]][[Untitled]]\n");
}

// Places a file across volumes when the shared memory folder is one.
class ExportDestinationTest : public ::testing::Test {
 protected:
  testing::TempFolder temp;
};

TEST_F(ExportDestinationTest, ReplacesTheDestinationOnTheSameVolume) {
  writeFile(temp / "work/export.zip", "new");
  writeFile(temp / "chosen/export.zip", "old");
  ExportDestination::place(temp / "work/export.zip", temp / "chosen/export.zip");
  EXPECT_EQ(readFile(temp / "chosen/export.zip"), "new");
  // The source is gone afterwards: place() moves the file and does not leave a copy behind.
  EXPECT_FALSE(std::filesystem::exists(temp / "work/export.zip"));
}

TEST_F(ExportDestinationTest, CopiesAcrossVolumesThroughAPartFile) {
  // /dev/shm is usually a memory file system of its own on Linux. The process id keeps test runs
  // at the same time out of each other's folder.
  const std::filesystem::path other = std::filesystem::path("/dev/shm") / ("vellumo-export-" + std::to_string(::getpid()));
  std::filesystem::create_directories(other);
  writeFile(other / "export.zip", std::string(3 << 20, 'n'));
  writeFile(temp / "export.zip", "old");
  double last = 0;
  ExportDestination::place(other / "export.zip", temp / "export.zip", [&](double v) { last = v; });
  EXPECT_EQ(readFile(temp / "export.zip"), std::string(3 << 20, 'n'));
  EXPECT_EQ(last, 1.0);
  EXPECT_FALSE(std::filesystem::exists(other / "export.zip"));
  EXPECT_FALSE(std::filesystem::exists(ExportDestination::partPath(temp / "export.zip")));
  // This folder is outside `temp`, so the test has to remove it itself.
  std::filesystem::remove_all(other);
}

TEST_F(ExportDestinationTest, AFailingMoveLeavesTheDestinationAsItWas) {
  const std::filesystem::path other = std::filesystem::path("/dev/shm") / ("vellumo-export-f" + std::to_string(::getpid()));
  std::filesystem::create_directories(other);
  writeFile(other / "export.zip", "new");
  writeFile(temp / "export.zip", "old");
  // The copy fails half-way, as on a full disk or a removed drive.
  const ExportDestination::Copy failing = [](const std::filesystem::path&, const std::filesystem::path& to,
                                             const std::function<void(double)>&) {
    writeFile(to, "ne");
    throw FileSystemError("write failed: " + to.string(), ENOSPC);
  };
  // The failing copy has already written "ne" when it throws. The old destination has to survive
  // that, the part file has to go, and the source has to stay so that the move can be tried again.
  EXPECT_THROW(ExportDestination::place(other / "export.zip", temp / "export.zip", {}, failing), FileSystemError);
  EXPECT_EQ(readFile(temp / "export.zip"), "old");
  EXPECT_FALSE(std::filesystem::exists(ExportDestination::partPath(temp / "export.zip")));
  EXPECT_EQ(readFile(other / "export.zip"), "new");
  // A destination that cannot be written (a folder in its place) fails too.
  std::filesystem::create_directories(temp / "taken.zip/inside");
  writeFile(temp / "new.zip", "new");
  // Source and destination share a folder here, so this covers a failure without a change of
  // volume. The folder in the way has content, which must still be there afterwards.
  EXPECT_THROW(ExportDestination::place(temp / "new.zip", temp / "taken.zip"), FileSystemError);
  EXPECT_TRUE(std::filesystem::is_directory(temp / "taken.zip/inside"));
  EXPECT_EQ(readFile(temp / "new.zip"), "new");
  std::filesystem::remove_all(other);
}

}  // namespace
}  // namespace vellumo
