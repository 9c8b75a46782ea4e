// The YAML front matter: exact texts, and what PyYAML's safe_load reads
// from them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "export/front_matter.h"
#include "export/markdown_csv_exporter.h"
#include "export_fixtures.h"

namespace vellumo {
namespace {

using Loaded = nlohmann::json;

// Loads the block between the two "---" lines with yaml.safe_load and
// gives every key's Python type name and value (as text where JSON has no
// such value).
Loaded loadWithPyYaml(const std::string& frontMatter) {
  // The slice text[4:-4] drops the four characters of "---\n" at each end, so the bare
  // "---\n---\n" leaves an empty string, which safe_load turns into None and "or {}" into an empty
  // mapping. Dates and non-finite floats become text because JSON has no form for them. Keys pass
  // through str(), so an integer key 2024 would still be found as "2024"; only the type name in
  // slot 0 tells the two apart.
  static const std::string program = R"(
import datetime, json, sys, yaml
text = sys.stdin.read()
assert text.startswith('---\n') and text.endswith('---\n'), 'front matter lines'
doc = yaml.safe_load(text[4:-4]) or {}
def shown(value):
    if isinstance(value, (datetime.date, datetime.datetime)):
        return value.isoformat()
    if isinstance(value, float) and (value != value or value in (float('inf'), float('-inf'))):
        return repr(value)
    if isinstance(value, list):
        return [shown(v) for v in value]
    return value
print(json.dumps({str(k): [type(k).__name__, type(v).__name__, shown(v)] for k, v in doc.items()}))
)";
  std::string errors;
  const Loaded loaded = testing::runPython(program, frontMatter, &errors);
  // EXPECT rather than ASSERT, since a fatal assertion returns void and does not compile in a
  // function that returns a value.
  EXPECT_TRUE(loaded.is_object()) << errors << frontMatter;
  return loaded;
}

TEST(FrontMatter, ScalarsAndQuotes) {
  const std::vector<std::pair<FrontMatterScalar, std::string>> cases = {
      {true, "true"},
      {std::int64_t{-42}, "-42"},
      {2.0, "2"},
      {2.5, "2.5"},
      {0.0, "0"},
      {1e15, "1000000000000000.0"},
      {1e21, "1e+21"},
      {1e-7, "1e-7"},
      {std::nan(""), "\"NaN\""},
      {-std::numeric_limits<double>::infinity(), "\"-Infinity\""},
      {RawScalar{"2024-03-01T09:30:00.000Z"}, "2024-03-01T09:30:00.000Z"},
      {std::string("plain"), "\"plain\""},
      {std::string("a\nb\tc\rd\"e\\f"), "\"a\\nb\\tc\\rd\\\"e\\\\f\""},
      {std::string("\x01\x1f\x7f"), "\"\\x01\\x1f\\x7f\""},
      {std::string("\u0085\u009f\u00a0é😀\uFFFE"), "\"\\x85\\x9f\u00a0é😀\\uFFFE\""},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FrontMatter::scalar(value), text) << text;
}

// Left bare, 2024 would load as an integer, null as None and Yes as a boolean under PyYAML's YAML
// 1.1 rules, and the leading space of " edge" would be lost. Inner spaces and dashes do not call
// for quotes, but parentheses do here.
TEST(FrontMatter, KeysAreQuotedUnlessYamlReadsThemAsTheSameText) {
  // A monostate value drops its key from the output altogether. An empty list is different: it
  // keeps its key and is written as [], because a bare "tags:" would load as None.
  const FrontMatterMap map = {
      {"plain_key", std::int64_t{1}}, {"With space-dash", std::int64_t{2}}, {"2024", std::int64_t{3}},
      {"created (2)", std::int64_t{4}}, {" edge", std::int64_t{5}},         {"null", std::int64_t{6}},
      {"Yes", std::int64_t{7}},         {"tags", FrontMatterList{}},          {"skipped", std::monostate{}},
      {"list", FrontMatterList{std::string("a"), 1.5, true}}, {"ratio", std::nan("")},
  };
  const std::string text = FrontMatter::write(map);
  // Keys come out in the order of the map, not sorted. List items go through the same scalar forms
  // as single values, one to a line under a two-space indent.
  EXPECT_EQ(text,
            "---\nplain_key: 1\nWith space-dash: 2\n\"2024\": 3\n\"created (2)\": 4\n\" edge\": 5\n\"null\": 6\n"
            "\"Yes\": 7\ntags: []\nlist:\n  - \"a\"\n  - 1.5\n  - true\nratio: \"NaN\"\n---\n");
  const Loaded loaded = loadWithPyYaml(text);
  for (const char* key : {"plain_key", "With space-dash", "2024", "created (2)", " edge", "null", "Yes"}) {
    // This must stop the test on a missing key, because operator[] on a const json object requires
    // the key to exist.
    ASSERT_TRUE(loaded.contains(key)) << key << loaded.dump();
    EXPECT_EQ(loaded[key][0], "str") << key;
  }
  // Each loaded entry is a triple: the key's type name, the value's type name and the value
  // itself.
  EXPECT_EQ(loaded["tags"], Loaded::parse(R"JSON(["str", "list", []])JSON"));
  EXPECT_EQ(loaded["list"], Loaded::parse(R"JSON(["str", "list", ["a", 1.5, true]])JSON"));
  EXPECT_EQ(loaded["ratio"], Loaded::parse(R"JSON(["str", "str", "NaN"])JSON"));
  EXPECT_FALSE(loaded.contains("skipped"));
}

TEST(FrontMatter, EmptyMapIsTheTwoLines) { EXPECT_EQ(FrontMatter::write({}), "---\n---\n"); }

PropertyDef property(std::string uid, std::string name, std::string type) {
  return testing::propertyOf("coll", std::move(uid), std::move(name), std::move(type));
}

// The stored text is JSON whose shape depends on the property's type: an array of text runs for
// text, and an object with a short key such as "n", "o" or "s" for the others.
PropertyValueRecord value(std::string propertyUid, std::string stored) {
  return testing::storedValue("entry", std::move(propertyUid), std::move(stored));
}

// A collection, one entry with a value of every kind, and the pages its
// relation points to.
ExportData entryData() {
  ExportData data;
  Page collection = testing::page("coll", "Books");
  collection.kind = PageKind::collection;
  Page entry = testing::page("entry", "Dune");
  entry.collectionUid = "coll";
  entry.parentUid = "coll";
  entry.icon = "emoji:📘";
  entry.cover = "att:cover1";
  entry.sortKey = "a1|x";
  // The tests address these pages by index: 0 is the collection, 1 the entry and 2 the page r1.
  // Keep this order when adding pages. The "|" in the title of r3 is there because a wiki link
  // uses that character to separate target and alias.
  data.pages = {collection, entry, testing::page("r1", "Frank Herbert"), testing::page("r2", "Gone"),
                testing::page("r3", "Arrakis | desert")};
  // The names are picked to collide. The empty and the blank name both fall back to "text", so the
  // second becomes "text (2)", and "created" meets the page's own key of that name and becomes
  // "created (2)". The created_time property has no stored value below and so yields no key.
  data.propertiesByCollection["coll"] = {
      property("p-text1", "", "text"),         property("p-text2", " ", "text"),
      property("p-created", "created", "number"), property("p-year", "2024", "number"),
      property("p-nan", "Ratio", "number"),     property("p-tags", "Tags", "multi_select"),
      property("p-none", "Empty tags", "multi_select"), property("p-sel", "Shelf", "select"),
      property("p-gone", "Lost", "select"),     property("p-date", "Read", "date"),
      property("p-today", "Due", "date"),       property("p-when", "At", "date"),
      property("p-done", "Done", "checkbox"),   property("p-url", "Link", "url"),
      property("p-nourl", "No link", "url"),    property("p-rel", "Author", "relation"),
      property("p-ctime", "Made", "created_time"), property("p-broken", "Broken", "number"),
      property("p-note", "Note", "text"),
  };
  // The options are listed as o1, o2 while the stored value names o2 first; the expected list
  // follows the value, giving classic before sci-fi.
  data.optionsByProperty["p-tags"] = {{"o1", "p-tags", "sci-fi", {}, {}, "a", {}, {}, ""},
                                      {"o2", "p-tags", "classic", {}, {}, "b", {}, {}, ""}};
  data.optionsByProperty["p-sel"] = {{"s1", "p-sel", "Living room", {}, {}, "a", {}, {}, ""}};
  // Several values cannot be resolved, and the outcome depends on the type. An unknown option is
  // dropped from a multi_select, which still writes its list even if that leaves it empty, while a
  // select with an unknown option loses its key. The relative date "today", the empty URL and the
  // number stored as "three" lose their keys as well.
  data.valuesByPage["entry"] = {
      value("p-text1", R"([{"t":"first"}])"),
      value("p-text2", R"([{"t":"second"}])"),
      value("p-created", R"({"n":2.0})"),
      value("p-year", R"({"n":2.5})"),
      value("p-nan", R"({"n":0.000123})"),
      value("p-tags", R"({"o":["o2","missing","o1"]})"),
      value("p-none", R"({"o":["missing"]})"),
      value("p-sel", R"({"o":"s1"})"),
      value("p-gone", R"({"o":"nope"})"),
      value("p-date", R"({"s":"2025-02-07","e":"2025-02-10"})"),
      value("p-today", R"({"rel":"today"})"),
      value("p-when", R"({"s":"2025-02-07T01:30:00.000Z","t":true})"),
      value("p-done", R"({"c":true})"),
      value("p-url", R"({"u":"https://example.com/?q=1"})"),
      value("p-nourl", R"({"u":""})"),
      value("p-broken", R"({"n":"three"})"),
      value("p-note", R"([{"t":"line one\nline \"two\""}])"),
  };
  // The links are listed as r3, r2, r1 with the order keys b, c, a. The expected text has r1
  // before r3, so the listing order must not show through.
  data.relationLinksByPage["entry"] = {{"entry", "p-rel", "r3", "b", {}, ""},
                                       {"entry", "p-rel", "r2", "c", {}, ""},
                                       {"entry", "p-rel", "r1", "a", {}, ""}};
  return data;
}

TEST(FrontMatter, EntryOfACollectionWithEveryKindOfValue) {
  const ExportData data = entryData();
  ExportLookups lookups(data, testing::kExportTexts);
  // Each record gives a page's file name and its folder. The page r2 gets none on purpose, so its
  // link has no target and is missing from the Author list.
  lookups.setRecord("entry", {"Dune", "Books"});
  lookups.setRecord("r1", {"Frank Herbert", ""});
  lookups.setRecord("r3", {"Arrakis desert", "Places"});
  // The id is the cover's text without its "att:" prefix. Seen from the folder Books the path
  // becomes "../attachments/dune cover.jpg", with the space kept, because this is a YAML string
  // and not a Markdown link target.
  lookups.setAttachmentPath("cover1", "attachments/dune cover.jpg");

  const std::string text = FrontMatter::write(FrontMatter::ofPage(data.pages[1], "Books", lookups));
  // The page's own keys come first, then the properties in the order the collection defines them.
  // A link has an alias only where title and file name differ: r1 needs none, while r3 is stored
  // as "Arrakis desert" but titled "Arrakis | desert", whose bar becomes a dash so that it does
  // not end the alias early.
  EXPECT_EQ(text,
            "---\n"
            "vellumo_uid: \"entry\"\n"
            "created: 2024-03-01T09:30:00.000Z\n"
            "updated: 2024-03-02T09:30:00.123Z\n"
            "vellumo_icon: \"emoji:📘\"\n"
            "vellumo_cover: \"../attachments/dune cover.jpg\"\n"
            "vellumo_order: \"a1|x\"\n"
            "text: \"first\"\n"
            "\"text (2)\": \"second\"\n"
            "\"created (2)\": 2\n"
            "\"2024\": 2.5\n"
            "Ratio: 0.000123\n"
            "Tags:\n  - \"classic\"\n  - \"sci-fi\"\n"
            "Empty tags: []\n"
            "Shelf: \"Living room\"\n"
            "Read: 2025-02-07/2025-02-10\n"
            "At: 2025-02-07T01:30:00.000Z\n"
            "Done: true\n"
            "Link: \"https://example.com/?q=1\"\n"
            "Author:\n  - \"[[Frank Herbert]]\"\n  - \"[[Arrakis desert|Arrakis - desert]]\"\n"
            "Note: \"line one\\nline \\\"two\\\"\"\n"
            "---\n");

  const Loaded loaded = loadWithPyYaml(text);
  // The unquoted instants load as datetimes, and isoformat leaves out a zero fraction but writes
  // .123 as .123000. The number 2.0 was written as 2 and so comes back as an int. The unquoted day
  // range matches no YAML timestamp and stays a string.
  const Loaded expected = Loaded::parse(R"JSON({
    "vellumo_uid": ["str", "str", "entry"],
    "created": ["str", "datetime", "2024-03-01T09:30:00+00:00"],
    "updated": ["str", "datetime", "2024-03-02T09:30:00.123000+00:00"],
    "vellumo_icon": ["str", "str", "emoji:📘"],
    "vellumo_cover": ["str", "str", "../attachments/dune cover.jpg"],
    "vellumo_order": ["str", "str", "a1|x"],
    "text": ["str", "str", "first"],
    "text (2)": ["str", "str", "second"],
    "created (2)": ["str", "int", 2],
    "2024": ["str", "float", 2.5],
    "Ratio": ["str", "float", 0.000123],
    "Tags": ["str", "list", ["classic", "sci-fi"]],
    "Empty tags": ["str", "list", []],
    "Shelf": ["str", "str", "Living room"],
    "Read": ["str", "str", "2025-02-07/2025-02-10"],
    "At": ["str", "datetime", "2025-02-07T01:30:00+00:00"],
    "Done": ["str", "bool", true],
    "Link": ["str", "str", "https://example.com/?q=1"],
    "Author": ["str", "list", ["[[Frank Herbert]]", "[[Arrakis desert|Arrakis - desert]]"]],
    "Note": ["str", "str", "line one\nline \"two\""]
  })JSON");
  // Comparing whole objects also catches a key that should have been dropped, such as Due or Lost.
  // JSON objects here do not keep key order, so only the text comparison above checks that.
  EXPECT_EQ(loaded, expected) << loaded.dump(2);
}

// A collection gets a vellumo_kind line, which ordinary pages and entries go without.
TEST(FrontMatter, CollectionPageAndCoversWithoutFiles) {
  ExportData data = entryData();
  // No attachment path is registered for this id, so the cover key is left out instead of pointing
  // to a file that does not exist. The gradient on the next line names no file and is written as
  // it stands.
  data.pages[0].cover = "att:not-exported";
  data.pages[2].cover = "gradient:3";
  ExportLookups lookups(data, testing::kExportTexts);
  EXPECT_EQ(FrontMatter::write(FrontMatter::ofPage(data.pages[0], "", lookups)),
            "---\nvellumo_uid: \"coll\"\nvellumo_kind: \"collection\"\ncreated: 2024-03-01T09:30:00.000Z\n"
            "updated: 2024-03-02T09:30:00.123Z\nvellumo_order: \"a0\"\n---\n");
  const FrontMatterMap plain = FrontMatter::ofPage(data.pages[2], "", lookups);
  EXPECT_EQ(FrontMatter::write(plain),
            "---\nvellumo_uid: \"r1\"\ncreated: 2024-03-01T09:30:00.000Z\nupdated: 2024-03-02T09:30:00.123Z\n"
            "vellumo_cover: \"gradient:3\"\nvellumo_order: \"a0\"\n---\n");
}

TEST(FrontMatter, PageFileIsTheFrontMatterThenABlankLineAndTheBody) {
  ExportData data;
  Page target = testing::page("target", "Road map");
  Page source = testing::page("source", "Notes");
  source.parentUid = "target";
  data.pages = {target, source, testing::page("empty", "")};
  // The mention and the image hold only ids, which are resolved through the exporter's lookups.
  // The records and the attachment path therefore have to be set before pageFile is called.
  data.blocksByPage["source"] = {testing::block("paragraph", BlockText({TextRun("See "), MentionRun{"target"}})),
                                 testing::block("image", {}, 0, {{"att", "pic"}})};
  MarkdownCsvExporter exporter(data, testing::kExportTexts, false);
  exporter.lookups().setRecord("target", {"Road map", ""});
  exporter.lookups().setRecord("source", {"Notes", "Road map"});
  exporter.lookups().setAttachmentPath("pic", "attachments/p.png");
  // The second argument is the folder the page is written to, and the links are relative to it:
  // from "Road map" both climb one level. In the body, unlike in the front matter, the space of a
  // path is encoded as %20.
  EXPECT_EQ(exporter.pageFile(data.pages[1], "Road map"),
            "---\nvellumo_uid: \"source\"\ncreated: 2024-03-01T09:30:00.000Z\nupdated: 2024-03-02T09:30:00.123Z\n"
            "vellumo_order: \"a0\"\n---\n\nSee [Road map](../Road%20map.md)\n\n![](../attachments/p.png)\n");
  // A page without blocks is its front matter alone.
  EXPECT_EQ(exporter.pageFile(data.pages[2], ""),
            "---\nvellumo_uid: \"empty\"\ncreated: 2024-03-01T09:30:00.000Z\nupdated: 2024-03-02T09:30:00.123Z\n"
            "vellumo_order: \"a0\"\n---\n");
}

}  // namespace
}  // namespace vellumo
