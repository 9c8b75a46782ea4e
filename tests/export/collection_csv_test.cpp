// The CSV of a collection: which rows and columns, every property type's
// cell text, and what Python's csv module reads back from the file.
#include <gtest/gtest.h>

#include "export/markdown_csv_exporter.h"
#include "export_fixtures.h"

namespace vellumo {
namespace {

using Cells = nlohmann::json;

// Sets the collection and the parent together. Membership in the CSV goes by collectionUid: the
// last test changes only that field, and the entry still moves to the other collection.
Page entryOf(std::string uid, std::string title, std::string sortKey) {
  Page p = testing::page(std::move(uid), std::move(title), std::move(sortKey));
  p.collectionUid = "tasks";
  p.parentUid = "tasks";
  return p;
}

// The owner is fixed as "tasks". For another collection the column is filed under that
// collection's key in propertiesByCollection, as the "bare" test does.
PropertyDef column(std::string uid, std::string name, std::string type) {
  return testing::propertyOf("tasks", std::move(uid), std::move(name), std::move(type));
}

// A collection of tasks whose entries hold every kind of value, with the
// texts that spreadsheets get wrong: commas, quotes, line breaks and blanks
// at the edges.
ExportData tasksData() {
  ExportData data;
  Page tasks = testing::page("tasks", "Tasks", "a");
  tasks.kind = PageKind::collection;
  // The second field is the header of the title column. It is trimmed to "Task, name", while the
  // property name " Notes " keeps its blanks.
  tasks.collectionConfig = CollectionConfig{std::nullopt, std::string("  Task, name "), std::nullopt};
  // This entry and the template below have sort keys between those of real rows, so they would
  // show up in the middle if they were not left out.
  Page archived = entryOf("e-arch", "Archived", "a2");
  archived.archivedAt = archived.createdAt;
  Page templ = entryOf("e-templ", "Template", "a3");
  templ.isTemplate = true;
  // The pages are out of order on purpose. Rows sort by key and then by uid, so e0 comes before
  // e1, both with key "a", although e1 is listed first.
  data.pages = {tasks, entryOf("e2", "  ", "b"), entryOf("e1", "Write \"the\" report, soon", "a"), archived, templ,
                entryOf("e3", "Same key", "b"), testing::page("person", " Ada ", "z"), entryOf("e0", "Line\nbreak", "a")};
  // Columns keep this order after the title. The two time columns have no stored values, as their
  // cells come from the page itself, and the "formula" type gives an empty cell even where a value
  // is stored.
  data.propertiesByCollection["tasks"] = {
      column("c-text", " Notes ", "text"),     column("c-num", "Estimate", "number"),
      column("c-sel", "Stage", "select"),      column("c-status", "Status", "status"),
      column("c-multi", "Tags", "multi_select"), column("c-date", "Due", "date"),
      column("c-check", "Done", "checkbox"),   column("c-url", "Link", "url"),
      column("c-rel", "Owner", "relation"),    column("c-made", "Created", "created_time"),
      column("c-edit", "Edited", "edited_time"), column("c-odd", "Odd", "formula"),
  };
  data.optionsByProperty["c-sel"] = {{"s1", "c-sel", "In review", {}, {}, "a", {}, {}, ""}};
  data.optionsByProperty["c-status"] = {{"st", "c-status", "Doing", {}, {}, "a", {}, {}, ""}};
  // One name contains the same ", " that joins several options, so "blue, red, hot" stands for two
  // tags.
  data.optionsByProperty["c-multi"] = {{"m1", "c-multi", "red, hot", {}, {}, "a", {}, {}, ""},
                                       {"m2", "c-multi", "blue", {}, {}, "b", {}, {}, ""}};
  // A mention inside a text cell reads as one blank: " pad ", the mention and "x" give " pad  x".
  // The status points at an option that does not exist and gives an empty cell; among the tags the
  // missing one is skipped and the stored order, m2 before m1, is kept.
  data.valuesByPage["e1"] = {
      testing::storedValue("e1", "c-text", R"([{"t":" pad "},{"p":"person"},{"t":"x"}])"),
      testing::storedValue("e1", "c-num", R"({"n":3.0})"),
      testing::storedValue("e1", "c-sel", R"({"o":"s1"})"),
      testing::storedValue("e1", "c-status", R"({"o":"gone"})"),
      testing::storedValue("e1", "c-multi", R"({"o":["m2","missing","m1"]})"),
      testing::storedValue("e1", "c-date", R"({"s":"2025-02-07","e":"2025-02-10"})"),
      testing::storedValue("e1", "c-check", R"({"c":false})"),
      testing::storedValue("e1", "c-url", R"({"u":"https://example.com/a,b"})"),
      testing::storedValue("e1", "c-odd", R"({"x":1})"),
  };
  // Values that cannot be shown leave the cell empty instead of failing the export: here a
  // relative date and text that is not JSON.
  data.valuesByPage["e2"] = {
      testing::storedValue("e2", "c-num", R"({"n":0.5})"),
      testing::storedValue("e2", "c-status", R"({"o":"st"})"),
      testing::storedValue("e2", "c-date", R"({"rel":"today"})"),
      testing::storedValue("e2", "c-check", R"({"c":true})"),
      testing::storedValue("e2", "c-text", "not json"),
  };
  // The number is too large for plain digits and comes out as "1e+21". The note holds quotes and a
  // CR LF, which must survive inside the cell.
  data.valuesByPage["e3"] = {
      testing::storedValue("e3", "c-num", R"({"n":1e21})"),
      testing::storedValue("e3", "c-date", R"({"s":"2025-02-07T01:30:00.000Z","t":true})"),
      testing::storedValue("e3", "c-text", R"([{"t":"\"quoted\"\r\nnext"}])"),
  };
  data.valuesByPage["e0"] = {testing::storedValue("e0", "c-num", R"({"n":-1234567.25})")};
  // Links are ordered by their sort key: "a" is not among the exported pages and drops out, "a0"
  // is the untitled e2, and "b" is the person, whose title is trimmed. The cell reads "Untitled,
  // Ada".
  data.relationLinksByPage["e1"] = {{"e1", "c-rel", "person", "b", {}, ""},
                                    {"e1", "c-rel", "not-exported", "a", {}, ""},
                                    {"e1", "c-rel", "e2", "a0", {}, ""}};
  return data;
}

// The rows Python's csv module reads from the file, opened as the BOM'd
// UTF-8 a spreadsheet sees; the program also checks the BOM and that every
// row ends with CR LF outside the quotes.
Cells readWithPythonCsv(const std::string& text) {
  // The raw string passes the backslashes on to Python untouched. With newline='' the reader sees
  // line breaks inside cells unchanged, and strict=True makes malformed quoting an error instead
  // of a guess.
  static const std::string program = R"(
import csv, io, json, sys
data = sys.stdin.buffer.read()
assert data.startswith(b'\xef\xbb\xbf'), 'byte order mark'
assert data.endswith(b'\r\n'), 'last row ends with CR LF'
rows = list(csv.reader(io.StringIO(data.decode('utf-8-sig'), newline=''), strict=True))
print(json.dumps(rows))
)";
  std::string errors;
  const Cells rows = testing::runPython(program, text, &errors);
  // When no rows come back, what Python reported is the only clue, so it is attached to the
  // failure.
  EXPECT_TRUE(rows.is_array()) << errors;
  return rows;
}

TEST(CollectionCsv, EveryTypeOfCellReadsBackAsShown) {
  const ExportData data = tasksData();
  const std::string csv = MarkdownCsvExporter::csvOf(data, testing::kExportTexts, "tasks");
  // An unset checkbox is empty while a stored false reads "false", so the two stay apart in the
  // file.
  const Cells expected = {
      {"Task, name", " Notes ", "Estimate", "Stage", "Status", "Tags", "Due", "Done", "Link", "Owner", "Created",
       "Edited", "Odd"},
      {"Line\nbreak", "", "-1234567.25", "", "", "", "", "", "", "", "2024-03-01T09:30:00.000Z",
       "2024-03-02T09:30:00.123Z", ""},
      {"Write \"the\" report, soon", " pad  x", "3", "In review", "", "blue, red, hot", "2025-02-07/2025-02-10",
       "false", "https://example.com/a,b", "Untitled, Ada", "2024-03-01T09:30:00.000Z", "2024-03-02T09:30:00.123Z",
       ""},
      {"Untitled", "", "0.5", "", "Doing", "", "", "true", "", "", "2024-03-01T09:30:00.000Z",
       "2024-03-02T09:30:00.123Z", ""},
      {"Same key", "\"quoted\"\r\nnext", "1e+21", "", "", "", "2025-02-07T01:30:00.000Z", "", "", "",
       "2024-03-01T09:30:00.000Z", "2024-03-02T09:30:00.123Z", ""},
  };
  EXPECT_EQ(readWithPythonCsv(csv), expected) << csv;
  // The exact bytes of the first two rows: quoted where needed, CR LF ends.
  EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBF\"Task, name\",\" Notes \",Estimate,Stage,Status,Tags,Due,Done,Link,"
                              "Owner,Created,Edited,Odd\r\n\"Line\nbreak\",,-1234567.25,,,,,,,,"
                              "2024-03-01T09:30:00.000Z,2024-03-02T09:30:00.123Z,\r\n"))
      << csv;
}

TEST(CollectionCsv, EmptyCollectionsGiveTheHeaderAlone) {
  ExportData data;
  Page bare = testing::page("bare", "Bare", "a");
  bare.kind = PageKind::collection;
  // A title column name made only of blanks counts as none, and the header falls back to "Name".
  bare.collectionConfig = CollectionConfig{std::nullopt, std::string("   "), std::nullopt};
  data.pages = {bare};
  EXPECT_EQ(MarkdownCsvExporter::csvOf(data, testing::kExportTexts, "bare"), "\xEF\xBB\xBFName\r\n");
  data.propertiesByCollection["bare"] = {column("c", "Size", "number")};
  data.pages.push_back(entryOf("e", "One", "a"));
  // entryOf put the page in "tasks"; without this line the row would be missing below.
  data.pages.back().collectionUid = "bare";
  // The entry has no value for Size, yet its row keeps the comma, so each row has as many cells as
  // the header.
  EXPECT_EQ(MarkdownCsvExporter::csvOf(data, testing::kExportTexts, "bare"), "\xEF\xBB\xBFName,Size\r\nOne,\r\n");
}

}  // namespace
}  // namespace vellumo
