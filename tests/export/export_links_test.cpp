// Links between the files of an export, in both link styles, and the links
// of the single-page export.
#include <gtest/gtest.h>

#include "export/block_markdown.h"
#include "export/export_links.h"
#include "export/single_page_links.h"
#include "export_fixtures.h"

namespace vellumo {
namespace {

using testing::page;

// The titles cover what a link has to cope with: two pages share "Notes", "bar" holds a pipe,
// brackets and a line break, and "blank" is spaces alone. "unfiled" gets no record in the fixture
// below, so it stands for a page without a file.
ExportData linkedPages() {
  ExportData data;
  data.pages = {page("root-notes", "Notes"), page("deep-notes", "Notes"), page("bar", "A|B [x]\nC"),
                page("solo", "Solo"),        page("blank", "  "),         page("unfiled", "Not *exported*"),
                page("spaced", "My Page")};
  return data;
}

class ExportLinksTest : public ::testing::Test {
 protected:
  ExportLinksTest() {
    lookups_.setRecord("root-notes", {"Notes", ""});
    lookups_.setRecord("deep-notes", {"notes", "Projects/Work"});
    lookups_.setRecord("bar", {"A B (x) C", ""});
    lookups_.setRecord("solo", {"Solo", "Deep/Er"});
    lookups_.setRecord("blank", {"Untitled", "Deep"});
    lookups_.setRecord("spaced", {"My Page", ""});
    lookups_.setAttachmentPath("att", "attachments/shot (2).png");
  }

  // lookups_ is built from data_, and members are initialised in the order they are declared, so
  // data_ has to stay above it.
  ExportData data_ = linkedPages();
  ExportLookups lookups_{data_, testing::kExportTexts};
};

TEST_F(ExportLinksTest, WikilinksNameTheFileAndAliasTheTitle) {
  // The linking page sits in Deep/Er, and true asks for wikilinks. A pipe parts the target from
  // its alias, so the pipe in the title of "bar" becomes a dash there.
  const ExportLinks links(lookups_, "Deep/Er", true);
  const std::vector<std::pair<std::string, std::string>> cases = {
      // Two files named "notes" in lower case: each link needs its path.
      {"root-notes", "[[Notes]]"},
      {"deep-notes", "[[Projects/Work/notes|Notes]]"},
      {"bar", "[[A B (x) C|A-B (x) C]]"},
      {"solo", "[[Solo]]"},
      {"blank", "[[Untitled]]"},
      {"unfiled", "Not \\*exported\\*"},
      {"nowhere", "Untitled"},
  };
  for (const auto& [uid, link] : cases) EXPECT_EQ(links.forPage(uid), link) << uid;
}

TEST_F(ExportLinksTest, StandardLinksClimbToTheTargetFile) {
  // From Deep/Er two steps up reach the root, so "spaced" is ../../My%20Page.md, while "solo" lies
  // in the same folder and needs no climb.
  const ExportLinks links(lookups_, "Deep/Er", false);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"spaced", "[My Page](../../My%20Page.md)"},
      {"deep-notes", "[Notes](../../Projects/Work/notes.md)"},
      {"solo", "[Solo](Solo.md)"},
      {"bar", "[A\\|B \\[x\\]\nC](../../A%20B%20(x)%20C.md)"},
      {"unfiled", "Not \\*exported\\*"},
  };
  for (const auto& [uid, link] : cases) EXPECT_EQ(links.forPage(uid), link) << uid;
}

TEST_F(ExportLinksTest, AttachmentsAreLinkedFromThePagesFolder) {
  const ExportLinks deep(lookups_, "Deep/Er", true);
  // The path keeps its raw space here; the %20 appears when BlockMarkdown writes the link.
  EXPECT_EQ(deep.attachment("att"), (ExportedAttachment{"shot (2).png", "../../attachments/shot (2).png"}));
  EXPECT_EQ(deep.attachment("other"), std::nullopt);
  const ExportLinks root(lookups_, "", true);
  const Block image = testing::block("image", {}, 0, {{"att", "att"}});
  EXPECT_EQ(BlockMarkdown::render({image}, root.context()), "![](attachments/shot%20(2).png)\n");
  const Block mention = testing::block("paragraph", BlockText({MentionRun{"spaced"}}));
  EXPECT_EQ(BlockMarkdown::render({mention}, ExportLinks(lookups_, "Deep", false).context()), "[My Page](../My%20Page.md)\n");
}

TEST_F(ExportLinksTest, NameCountsFollowRecordsInAnyCase) {
  EXPECT_EQ(lookups_.nameCount("NOTES"), 2);
  EXPECT_EQ(lookups_.nameCount("solo"), 1);
  // Full Unicode lower-casing: these two differ only in case.
  lookups_.setRecord("root-notes", {"ÉTÉ", ""});
  // Setting a record again replaces the old one: "root-notes" no longer counts as Notes, which
  // leaves "deep-notes" as the one page of that name.
  lookups_.setRecord("solo", {"été", "X"});
  EXPECT_EQ(lookups_.nameCount("Été"), 2);
  EXPECT_EQ(lookups_.nameCount("notes"), 1);
}

TEST(SinglePageLinks, TitlesInBracketsAndAttachmentsByTheirOriginalNames) {
  Attachment attachment;
  attachment.uid = "a1";
  attachment.originalName = "Scan 1.pdf";
  // "p2" has a tab for a title and "p3" is not in the list; both read as the untitled text passed
  // in.
  const SinglePageLinks links({page("p1", " Plan_B "), page("p2", "\t")}, {attachment}, "Untitled");
  EXPECT_EQ(links.wikilink("p1"), "[[ Plan\\_B ]]");
  EXPECT_EQ(links.wikilink("p2"), "[[Untitled]]");
  EXPECT_EQ(links.wikilink("p3"), "[[Untitled]]");
  EXPECT_EQ(links.attachment("a1"), (ExportedAttachment{"Scan 1.pdf", "Scan 1.pdf"}));
  EXPECT_EQ(links.attachment("a2"), std::nullopt);
  const Block file = testing::block("file", {}, 0, {{"att", "a1"}});
  EXPECT_EQ(BlockMarkdown::render({file}, links.context()), "[Scan 1.pdf](Scan%201.pdf)\n");
}

}  // namespace
}  // namespace vellumo
