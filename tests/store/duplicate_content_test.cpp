// A copy holds the same content as its source: every row of the copied
// subtree, with the subtree's own uids replaced by their place in it, reads
// the same for the source and the copy; the file stays sound; a failure
// half way leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>

#include "store/duplicate_fixture.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;
using testing::awaitTask;

// The columns a copy gives new values on purpose (uids, times, stamps,
// order keys of the schema, which the copy lays out afresh) or leaves empty
// (pinned, archived).
const std::set<std::string> kFreshColumns = {"uid",         "created_at",       "updated_at", "edited_at",
                                             "hlc",         "base_hlc",         "local_edit", "favorite_key",
                                             "archived_at", "archive_root_uid", "id"};

// Builds several page trees, copies each one and compares source and copy as plain text. The
// comparison walks a tree from its root, labels the rows it meets in a fixed order, and only then
// prints them with labels in place of uids, so two trees that share no uid can give the same
// string. The cases are functions that build their tree in the running fixture's database, hence
// the fixture's name is needed before its definition. A last test breaks a copy midway and checks
// that the database is as it was.
class DuplicateContentTest;

struct SubtreeCase {
  const char* name;
  // Builds the tree only when called, since it needs a fixture that is set up, and returns the
  // page to copy.
  std::function<Page(DuplicateContentTest&)> build;
};

class DuplicateContentTest : public testing::DuplicatePageTest {
 protected:
  // A member, so that the lambdas written inside it may call the fixture's protected helpers, such
  // as attachmentOf.
  static std::vector<SubtreeCase> subtrees();

  // Every row that belongs to the live subtree of `root`, as text, with the
  // subtree's own uids named by their order of appearance.
  std::string contentOf(const std::string& root) {
    return run([root](SqlSession& s) {
      std::map<std::string, std::string> labels;
      const auto label = [&](const std::string& kind, const std::string& uid) {
        // The number is the count of labels so far, shared by all kinds: a root with one child and
        // one block gives page0, page1, block2. A uid that already has a label keeps it.
        labels.emplace(uid, kind + std::to_string(labels.size()));
      };
      std::vector<std::string> tree{root};
      // Breadth first: the list grows while it is walked, so the loop uses an index, as push_back
      // may move the elements. Trashed pages are left out together with whatever hangs below them,
      // while archived ones are included.
      for (std::size_t i = 0; i < tree.size(); ++i) {
        for (const SqlRow& row :
             s.select("SELECT uid FROM pages WHERE parent_uid = ? AND trashed_at IS NULL ORDER BY sort_key",
                      {tree[i]})) {
          tree.push_back(row.text("uid"));
        }
      }
      // All pages get their labels before any text is printed, so a mention of a page further down
      // the tree is replaced as well.
      for (const std::string& page : tree) label("page", page);
      // Rows by table, in the order the labels are handed out.
      std::vector<std::pair<std::string, SqlRows>> tables;
      // Reads the rows now but leaves printing for later, when every label is known. Tables
      // without a label kind have no uids of their own that the comparison needs to name.
      const auto rowsOf = [&](const std::string& table, const std::string& sql, const std::string& uid,
                              const char* labelKind = nullptr) {
        SqlRows rows = s.select(sql, {uid});
        if (labelKind != nullptr) {
          for (const SqlRow& row : rows) label(labelKind, row.text("uid"));
        }
        tables.emplace_back(table, std::move(rows));
      };
      for (const std::string& page : tree) {
        rowsOf("pages", "SELECT * FROM pages WHERE uid = ?", page);
        rowsOf("blocks", "SELECT * FROM blocks WHERE page_uid = ? ORDER BY sort_key", page, "block");
        rowsOf("properties", "SELECT * FROM properties WHERE collection_uid = ? AND deleted_at IS NULL ORDER BY sort_key",
               page, "property");
        rowsOf("views", "SELECT * FROM views WHERE collection_uid = ? AND deleted_at IS NULL ORDER BY sort_key", page,
               "view");
      }
      for (const std::string& page : tree) {
        // Attachments are ordered by file name here, so names within one page must differ: with
        // equal names the labels could be handed out differently for source and copy.
        rowsOf("attachments", "SELECT * FROM attachments WHERE page_uid = ? ORDER BY original_name", page,
               "attachment");
        rowsOf("options",
               "SELECT o.* FROM property_options o JOIN properties p ON p.uid = o.property_uid "
               "WHERE p.collection_uid = ? AND o.deleted_at IS NULL ORDER BY p.sort_key, o.sort_key",
               page, "option");
      }
      for (const std::string& page : tree) {
        rowsOf("values", "SELECT * FROM property_values WHERE page_uid = ?", page);
        rowsOf("relations", "SELECT * FROM relation_links WHERE from_page_uid = ? ORDER BY sort_key", page);
        rowsOf("links", "SELECT * FROM links WHERE source_page_uid = ?", page);
        // Includes the search index: the copy needs matching rows in both the word and the gram
        // table, since a row missing from either drops out of the join.
        rowsOf("search",
               "SELECT r.kind, r.ref, w.title, w.body, g.body AS grams FROM search_rows r "
               "JOIN search_words w ON w.rowid = r.id JOIN search_grams g ON g.rowid = r.id WHERE r.page_uid = ?",
               page);
      }

      // Finds uids inside longer texts too, such as the JSON of mentions and block props. The 64
      // characters of an attachment's hash match as two uids, find no label and come out
      // unchanged.
      static const std::regex uid("[0-9a-f]{32}");
      const auto relabel = [&](const std::string& text) {
        std::string out;
        std::size_t last = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), uid); it != std::sregex_iterator(); ++it) {
          const auto at = static_cast<std::size_t>(it->position());
          out.append(text, last, at - last);
          const auto hit = labels.find(it->str());
          // A uid without a label lies outside the tree and is printed as it is. A link to an
          // outside page must therefore lead to the very same page in the copy, while a link
          // within the tree must lead to the copied page.
          out += hit == labels.end() ? it->str() : hit->second;
          last = at + it->str().size();
        }
        return out.append(text, last, std::string::npos);
      };
      std::string text;
      for (const auto& [table, rows] : tables) {
        std::vector<std::string> lines;
        for (const SqlRow& row : rows) {
          std::string line = table;
          for (std::size_t i = 0; i < row.size(); ++i) {
            const std::string& name = row.names()[i];
            // Schema order keys are laid out afresh; the row order above
            // still shows the order. The copied root has a place of its own.
            const bool freshKey = name == "sort_key" && table != "blocks" && table != "pages";
            // Only the root is exempt; the sort keys of the pages below it are compared and must
            // be equal.
            const bool rootPlace = table == "pages" && name == "sort_key" && row.text("uid") == root;
            // Copied attachment rows keep these two values, so they are compared here although
            // kFreshColumns skips them for the other tables.
            const bool keptStamp = table == "attachments" && (name == "created_at" || name == "hlc");
            if ((kFreshColumns.contains(name) && !keptStamp) || freshKey || rootPlace) continue;
            line += "|" + name + "=" + relabel(sqlToText(row.at(i)));
          }
          lines.push_back(std::move(line));
        }
        // Values and index rows have no order of their own.
        if (table == "values" || table == "links" || table == "search") std::sort(lines.begin(), lines.end());
        for (const std::string& line : lines) text += line + "\n";
      }
      return text;
    });
  }

  Page copyKeepingTitle(const Page& page) {
    DuplicateRequest request;
    request.pageUid = page.uid;
    // The title is part of the compared text, so the copy must not get a changed one. The flag
    // passed along plays no role here.
    request.title = [](const std::string& title, bool) { return title; };
    return awaitTask(duplicator->call(request));
  }

  // Numbers of rows of every table, to show that nothing was written.
  std::string rowCounts() {
    return run([](SqlSession& s) {
      std::string text;
      for (const SqlRow& table : s.select("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        const std::string name = table.text("name");
        // A table name cannot be bound as a parameter, so it is put into the statement in quotes.
        text += name + "=" + sqlToText(s.select("SELECT count(*) AS n FROM \"" + name + "\"").at(0).at(0)) + " ";
      }
      return text;
    });
  }

  Attachment attachmentOf(const Page& page, std::optional<std::string> block, const std::string& name) {
    // The stamp is made from the file name, so attachments with different names also differ in
    // hlc, and a copy that mixed up their stamps would fail the comparison.
    Attachment row{newBlockUid(), page.uid, std::move(block), std::string(64, 'f'), "png", name, "image/png", 12,
                   3, 4, {}, "hlc-" + name};
    awaitTask(db->transaction([&](SqlSession& s) { AttachmentStore(*context).insert(s, row); }));
    return row;
  }
};

// The subtrees, built through the fixture's helpers.
std::vector<SubtreeCase> DuplicateContentTest::subtrees() {
  return {
    {"a lone page with blocks",
     [](DuplicateContentTest& t) {
       const Page page = t.makePage("Lone");
       t.blocks(page, {ordered_json::array({{{"t", "hello"}}}), ordered_json::array({{{"t", "world"}}})});
       return page;
     }},
    {"three levels with mentions and page links inside and outside",
     [](DuplicateContentTest& t) {
       const Page outside = t.makePage("Outside");
       const Page root = t.makePage("Root");
       const Page a = t.makePage("A", root.uid);
       const Page b = t.makePage("B", root.uid);
       const Page a1 = t.makePage("A1", a.uid);
       const Page a11 = t.makePage("A11", a1.uid);
       t.sql("UPDATE pages SET icon = 'emoji:x', full_width = 1, cover = 'color:red' WHERE uid = ?", {a1.uid});
       // An archived page inside the tree: it has to be copied, but its archive columns are not
       // compared, since the copy leaves them empty.
       t.sql("UPDATE pages SET archived_at = 5, archive_root_uid = uid WHERE uid = ?", {b.uid});
       // Links in both directions of the boundary rule: the mention of A11 must move to its copy
       // and the one of Outside must stay. The second and third blocks do the same through their
       // props instead of their text.
       t.blocks(root, {ordered_json::array({{{"t", "to "}}, {{"p", a11.uid}}, {{"t", " and "}}, {{"p", outside.uid}}}),
                       ordered_json::array(), ordered_json::array()},
                {ordered_json::object(), {{"page", a.uid}}, {{"page", outside.uid}}});
       // A link upwards, from the deepest page to the root, whose copy has to be named in its
       // place.
       t.blocks(a11, {ordered_json::array({{{"p", root.uid}}})});
       return root;
     }},
    {"a project of two related collections with schema, values and templates",
     [](DuplicateContentTest& t) {
       const Page project = t.makePage("Project");
       const Page tasks = t.makeCollection("Tasks", project.uid);
       const Page people = t.makeCollection("People", project.uid);
       const PropertyDef tag = t.addProperty(tasks.uid, "Tag", PropertyType::select, {"red", "blue"});
       const PropertyDef owner = t.addProperty(tasks.uid, "Owner", PropertyType::relation, {}, people.uid);
       const PropertyDef note = t.addProperty(tasks.uid, "Note", PropertyType::text);
       const Page t1 = t.makeEntry(tasks, "T1");
       const Page t2 = t.makeEntry(tasks, "T2");
       t.makeEntry(tasks, "Template", true);
       const Page p1 = t.makeEntry(people, "P1");
       // The property at the other end of the relation, needed below because a link is stored once
       // from each side.
       const std::string pair = *PropertyConfig::pair(owner.config);
       t.write([&](SqlSession& s) {
         t.collections->addOption(s, "red", tag.uid, std::nullopt, "red");
         const PropertyOption blue = t.collections->addOption(s, "blue", tag.uid, std::nullopt, "blue");
         // The value holds the option's uid, so in the copy it has to name the copied option, not
         // the source's.
         t.collections->setValue(s, t1.uid, tag, PropertyValue(SelectValue{blue.uid}));
         t.collections->setValue(s, t2.uid, note, PropertyValue(TextValue{BlockText::fromJson(ordered_json::array({{{"t", "see "}}, {{"p", p1.uid}}}))}));
         t.collections->addRelationLink(s, t1.uid, owner.uid, p1.uid);
         t.collections->addRelationLink(s, p1.uid, pair, t1.uid);
       });
       t.blocks(t2, {ordered_json::array({{{"p", p1.uid}}})});
       return project;
     }},
    {"attachment rows of blocks and covers",
     [](DuplicateContentTest& t) {
       const Page root = t.makePage("Album");
       const Page child = t.makePage("Sub", root.uid);
       // The blocks come first with placeholder props, because an attachment row needs the uid of
       // its block. The real attachment uids are filled in by the updates further down.
       t.blocks(root, {ordered_json::array(), ordered_json::array()}, {{{"att", "x"}}, {{"att", "y"}}});
       const std::vector<Block> images = t.blocksOf(root.uid);
       const Attachment first = t.attachmentOf(root, images[0].uid, "one.png");
       const Attachment second = t.attachmentOf(root, images[1].uid, "two.png");
       const Attachment cover = t.attachmentOf(child, std::nullopt, "cover.png");
       t.sql("UPDATE blocks SET props = ? WHERE uid = ?", {"{\"att\":\"" + first.uid + "\"}", images[0].uid});
       t.sql("UPDATE blocks SET props = ? WHERE uid = ?", {"{\"att\":\"" + second.uid + "\"}", images[1].uid});
       t.sql("UPDATE pages SET cover = ? WHERE uid = ?", {"att:" + cover.uid, child.uid});
       return root;
     }},
    {"one entry of a collection outside the copy",
     [](DuplicateContentTest& t) {
       const Page books = t.makeCollection("Books");
       const PropertyDef pages = t.addProperty(books.uid, "Pages", PropertyType::number);
       const Page book = t.makeEntry(books, "Book");
       t.makePage("Notes", book.uid);
       // The property belongs to Books, which is not copied. Its uid has no label, so the copied
       // value must still refer to the original property.
       t.write([&](SqlSession& s) { t.collections->setValue(s, book.uid, pages, PropertyValue(NumberValue{321})); });
       return book;
     }},
  };
}

TEST_F(DuplicateContentTest, EverySubtreeIsCopiedWholeIntoASoundFile) {
  for (const SubtreeCase& subtree : subtrees()) {
    SCOPED_TRACE(subtree.name);
    const Page source = subtree.build(*this);
    // Taken before the copy is made, so it serves as the reference for the copy and for the source
    // afterwards.
    const std::string before = contentOf(source.uid);
    const Page copy = copyKeepingTitle(source);
    EXPECT_NE(copy.uid, source.uid);
    // All cases run in one database, so later trees are copied next to the earlier ones and their
    // copies.
    EXPECT_EQ(contentOf(copy.uid), before);
    EXPECT_EQ(contentOf(source.uid), before);  // the source is untouched
    EXPECT_EQ(cli("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(cli("PRAGMA foreign_key_check"), "");
  }
}

TEST_F(DuplicateContentTest, AFailureHalfWayLeavesNoPartOfTheCopy) {
  // Picked by position: the third case has schema, values and relation links as well as a block,
  // so much is written before the trigger strikes. Keep its place when adding cases.
  const Page source = subtrees()[2].build(*this);
  // The copy's first block write fails, after its pages, schema, values and
  // links are written.
  sql("CREATE TEMP TRIGGER fail_copy BEFORE INSERT ON blocks BEGIN SELECT RAISE(ABORT, 'disk gone'); END");
  // Both references are taken after the tree and the trigger exist, so any difference later comes
  // from the failed copy.
  const std::string before = rowCounts();
  const std::string snap = snapshot();
  EXPECT_ANY_THROW(copyKeepingTitle(source));
  EXPECT_EQ(rowCounts(), before);
  EXPECT_EQ(snapshot(), snap);
}

}  // namespace
}  // namespace vellumo
