// The value editors' rules without widgets: what each key means in an
// editor's input, what the text, number and address prompts make of what
// was typed, and the option and relation rows a search shows.
#include <gtest/gtest.h>

#include "collections/editors/editor_key_rules.h"
#include "collections/editors/option_filter.h"
#include "collections/editors/relation_filter.h"
#include "collections/editors/value_prompt_rules.h"

namespace vellumo {
namespace {

// Feeds the editors' rule functions with tables of input and compares the outcome as short text or
// lists of uids. The key, prompt and checkbox rules are plain calls whose result depends on the
// arguments alone; prompt results pass through jsonOf(), which tells an unchanged value from a
// cleared one. OptionFilter and RelationFilter hold state instead: options, links and candidates
// added by one step shape the rows that later steps see, so those steps must stay in order. The
// two shown() helpers flatten the rows into text in display order, marking a row that offers to
// create something with "create:".
TEST(EditorKeyRulesTest, EnterAndEscapeBelongToTheInputMethodWhileItComposes) {
  using N = EditorKeyName;
  // The flags after the key are, in order, held down, composing, shift and platform modifier. A
  // held Enter is ignored, so one long press cannot confirm repeatedly, while a held Escape or
  // arrow still counts. Composing silences Enter and Escape but not the arrows.
  const struct {
    const char* name;
    EditorKeyPress press;
    EditorKey expected;
  } cases[] = {
      {"enter", {N::enter}, EditorKey::enter},
      {"enter while composing", {N::enter, false, true}, EditorKey::none},
      {"held enter", {N::enter, true}, EditorKey::none},
      {"shift enter", {N::enter, false, false, true}, EditorKey::shiftEnter},
      {"platform modifier wins over shift", {N::enter, false, false, true, true}, EditorKey::modEnter},
      {"escape", {N::escape}, EditorKey::escape},
      {"held escape", {N::escape, true}, EditorKey::escape},
      {"escape while composing", {N::escape, false, true}, EditorKey::none},
      {"held down keeps moving", {N::down, true}, EditorKey::down},
      {"up while composing", {N::up, false, true}, EditorKey::up},
      {"any other key", {N::other}, EditorKey::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(editorKeyFor(c.press), c.expected);
  }
}

// The changed flag is tested first, because an unchanged result and a cleared one can both come
// without a value.
std::string jsonOf(const ValueChange& change) {
  if (!change.changed) return "unchanged";
  return change.value ? change.value->toJson().dump() : "cleared";
}

// A missing answer means the prompt was cancelled and leaves the value alone, whereas a blank
// answer clears it, unless it was empty already. Blanks decide only whether the text counts as
// empty; they are not trimmed from "  word  ".
TEST(ValuePromptRulesTest, TextKeepsWhatWasTypedAndBlankClears) {
  const struct {
    const char* initial;
    std::optional<std::string> answer;
    std::string expected;
  } cases[] = {
      {"same", "same", "unchanged"},
      {"a", std::nullopt, "unchanged"},
      {"a", "   ", "cleared"},
      {"a", "", "cleared"},
      {"", "", "unchanged"},
      {"a", "  word  ", R"([{"t":"  word  "}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.value_or("(cancelled)"));
    EXPECT_EQ(jsonOf(textPromptChange(c.initial, c.answer)), c.expected);
  }
}

// Spaces are dropped even inside the number and a comma serves as the decimal point, so " 1 234,5
// " becomes 1234.5. Text that is no number, such as "1-2", leaves the old 3 in place instead of
// clearing it.
TEST(ValuePromptRulesTest, NumbersReadWithSpacesAndCommasAndEmptyingClearsOnlyANumber) {
  const struct {
    std::optional<double> initial;
    std::optional<std::string> answer;
    std::string expected;
  } cases[] = {
      {2, "2", "unchanged"},
      {std::nullopt, " 1 234,5 ", R"({"n":1234.5})"},
      {3, "", "cleared"},
      {std::nullopt, " ", "unchanged"},
      {3, std::nullopt, "unchanged"},
      {3, "1-2", "unchanged"},
      {std::nullopt, "-0,25", R"({"n":-0.25})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.value_or("(none)"));
    EXPECT_EQ(jsonOf(numberPromptChange(c.initial, c.answer)), c.expected);
  }
  // Filtering works on single characters: letters go, while digits, comma, point, hyphen and space
  // stay. What remains need not be a number, which is why validity is a separate check.
  EXPECT_EQ(numberFieldCharacters("1a2b,3-x 4.5"), "12,3- 4.5");
  // Empty text counts as valid since it is the way to clear the value.
  EXPECT_TRUE(isValidNumberText(""));
  EXPECT_TRUE(isValidNumberText("1e3"));
  EXPECT_FALSE(isValidNumberText("1-2"));
}

TEST(ValuePromptRulesTest, AddressesPassTheLinkCheckBeforeTheyAreStored) {
  const struct {
    const char* initial;
    std::optional<std::string> answer;
    std::string expected;
  } cases[] = {
      {"", "example.com/x", R"({"u":"https://example.com/x"})"},
      {"", "  http://localhost:8080 ", R"({"u":"http://localhost:8080"})"},
      {"", "mailto:ann@example.com", R"({"u":"mailto:ann@example.com"})"},
      {"", "mailto:ann", "unchanged"},
      {"", "ftp://example.com", "unchanged"},
      {"", "javascript:alert(1)", "unchanged"},
      {"", "file:///etc/passwd", "unchanged"},
      {"", "intranet", "unchanged"},
      {"https://example.com", "example.com", "unchanged"},
      {"https://example.com", "", "cleared"},
      {"", "", "unchanged"},
      {"https://example.com", std::nullopt, "unchanged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.value_or("(cancelled)"));
    EXPECT_EQ(jsonOf(urlPromptChange(c.initial, c.answer)), c.expected);
  }
  // The field's link follows the same completion as the prompt, and a refused scheme yields no
  // link at all.
  EXPECT_EQ(urlFieldLink("example.com"), "https://example.com");
  EXPECT_EQ(urlFieldLink("javascript:alert(1)"), std::nullopt);
  EXPECT_FALSE(isValidUrlText("intranet"));
  // Blank text is valid though it holds no address, as with numbers.
  EXPECT_TRUE(isValidUrlText("  "));
}

// Only a ticked checkbox turns to false. A missing value, or one of another type such as the
// number 1, counts as not ticked.
TEST(ValuePromptRulesTest, ACheckboxWithoutAValueBecomesTicked) {
  EXPECT_EQ(toggledCheckbox(std::nullopt).toJson().dump(), R"({"c":true})");
  EXPECT_EQ(toggledCheckbox(PropertyValue(CheckboxValue{true})).toJson().dump(), R"({"c":false})");
  EXPECT_EQ(toggledCheckbox(PropertyValue(NumberValue{1})).toJson().dump(), R"({"c":true})");
}

PropertyOption option(std::string uid, std::string name, std::optional<StatusGroup> group = std::nullopt) {
  PropertyOption o;
  o.uid = std::move(uid);
  o.name = std::move(name);
  o.statusGroup = group;
  return o;
}

// A row with an option holds an index into filter.options(), not the option itself, so it must be
// looked up in the same filter that made the rows. A row without one carries the text to create.
std::vector<std::string> shown(const OptionFilter& filter, const QString& search) {
  std::vector<std::string> out;
  for (const auto& row : filter.rows(search)) {
    out.push_back(row.option ? filter.options()[*row.option].uid : "create:" + row.createText);
  }
  return out;
}

// Case, accents and outer spaces are ignored and a match may lie inside the name, so "read" finds
// "Thread " too. A create row appears when no name equals the search as a whole: "read" equals
// "Read" and gets none, "rea" matches the same two options but equals neither. The new name is
// trimmed yet keeps its capitals.
TEST(OptionFilterTest, RowsMatchFoldedNamesAndOfferToCreateOnlyANewName) {
  const OptionFilter filter({option("a", "Read"), option("b", "Café"), option("c", "Thread "), option("d", "Écrit")},
                            false);
  using V = std::vector<std::string>;
  const struct {
    const char* search;
    V expected;
  } cases[] = {
      {"", V{"a", "b", "c", "d"}},
      {"  ", V{"a", "b", "c", "d"}},
      {"read", V{"a", "c"}},
      {" READ ", V{"a", "c"}},
      {"cafe", V{"b"}},
      {"thread", V{"c"}},  // the stored name has a space after it
      {"ecrit", V{"d"}},
      {"rea", V{"a", "c", "create:rea"}},
      {" Zebra ", V{"create:Zebra"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    EXPECT_EQ(shown(filter, QString::fromUtf8(c.search)), c.expected);
  }
}

TEST(OptionFilterTest, StatusOptionsAreListedByGroupWhateverTheirOrder) {
  OptionFilter filter({option("done1", "Shipped", StatusGroup::done), option("doing1", "Doing", StatusGroup::doing),
                       option("none", "Someday"), option("todo1", "Next", StatusGroup::todo)},
                      true);
  EXPECT_EQ(shown(filter, {}), (std::vector<std::string>{"none", "todo1", "doing1", "done1"}));
  filter.add(option("new", "Later", StatusGroup::todo));
  EXPECT_EQ(shown(filter, {}), (std::vector<std::string>{"none", "todo1", "new", "doing1", "done1"}));
}

TEST(OptionFilterTest, PickingTogglesAMultiSelectAndClosesASingleChoice) {
  const std::vector<PropertyOption> options = {option("a", "A"), option("b", "B"), option("c", "C")};
  auto pick = pickOption(PropertyType::multiSelect, {"c"}, "a", options);
  EXPECT_FALSE(pick.close);
  // The selection follows the order of the options, not of the picks: "a" joins "c" but is listed
  // before it.
  EXPECT_EQ(pick.selected, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(pick.value->toJson().dump(), R"({"o":["a","c"]})");
  pick = pickOption(PropertyType::multiSelect, {"a"}, "a", options);
  // Taking away the last selected option is a change without a value, so the report flag is what
  // tells it from no change.
  EXPECT_TRUE(pick.report);
  EXPECT_FALSE(pick.value.has_value());

  // Picking the option that is already chosen closes the list without a report; it does not
  // unselect it as a multi-select would.
  pick = pickOption(PropertyType::select, {"a"}, "a", options);
  EXPECT_TRUE(pick.close);
  EXPECT_FALSE(pick.report);
  pick = pickOption(PropertyType::status, {"a"}, "b", options);
  EXPECT_TRUE(pick.close);
  EXPECT_EQ(pick.value->toJson().dump(), R"({"o":"b"})");
  // A single choice comes back as a list of one, the same form that pickOption() takes as the
  // current selection.
  EXPECT_EQ(selectedOptions(PropertyValue(StatusValue{"b"})), (std::vector<std::string>{"b"}));
}

LinkedPage page(std::string uid, std::string title, bool archived = false) {
  return LinkedPage{std::move(uid), std::move(title), std::nullopt, archived};
}

// Each row as "uid" for a linked page, "+uid" for an unlinked one and
// "create:text" for the create row.
std::vector<std::string> shown(const RelationFilter& filter, const QString& search) {
  std::vector<std::string> out;
  for (const auto& row : filter.rows(search)) {
    if (row.kind == RelationRow::Kind::create) {
      // The create text is built from the search here and not read from the row, so its trimming
      // is this helper's own.
      out.push_back("create:" + search.trimmed().toStdString());
    } else {
      out.push_back((row.kind == RelationRow::Kind::linked ? "" : "+") + filter.pageOf(row).uid);
    }
  }
  return out;
}

TEST(RelationFilterTest, LinkedPagesComeFirstThenTheOtherEntriesThenTheCreateRow) {
  RelationFilter filter({page("b", "Beta"), page("old", "Old plan", true)});
  // Before the entries load: only what is linked, and nothing to create.
  EXPECT_EQ(shown(filter, {}), (std::vector<std::string>{"b", "old"}));
  EXPECT_EQ(shown(filter, QStringLiteral("zzz")), (std::vector<std::string>{}));
  filter.setCandidates({page("a", "Alpha plan"), page("b", "Beta"), page("c", "  Café  ")});
  // "b" is both linked and a candidate but appears once, as linked. The archived page stays listed
  // because it is linked.
  EXPECT_EQ(shown(filter, {}), (std::vector<std::string>{"b", "old", "+a", "+c"}));
  // Both titles contain the word but neither equals it, so the create row is offered as well.
  EXPECT_EQ(shown(filter, QStringLiteral(" PLAN ")), (std::vector<std::string>{"old", "+a", "create:PLAN"}));
  // A title equal once folded and trimmed offers no create row.
  EXPECT_EQ(shown(filter, QStringLiteral("cafe")), (std::vector<std::string>{"+c"}));
  // The title of a linked page also counts as taken and holds back the create row.
  EXPECT_EQ(shown(filter, QStringLiteral("BETA ")), (std::vector<std::string>{"b"}));
  EXPECT_EQ(shown(filter, QStringLiteral("   ")), shown(filter, {}));
}

TEST(RelationFilterTest, TogglingAppendsOrRemovesAndTheLastUnlinkClears) {
  RelationFilter filter({page("b", "Beta")});
  filter.setCandidates({page("a", "Alpha"), page("b", "Beta"), page("c", "Gamma")});
  // Toggling an unlinked page appends it behind the existing links and returns the whole new
  // value, not just the page that changed.
  auto value = filter.toggle("c", std::string("emoji:🌱"), "Gamma");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->toJson().dump(), R"({"p":["b","c"]})");
  EXPECT_EQ(shown(filter, {}), (std::vector<std::string>{"b", "c", "+a"}));
  // The icon comes from the toggle() call, as the candidate "c" was loaded without one.
  EXPECT_EQ(filter.linked()[1].icon, std::optional<std::string>("emoji:🌱"));
  value = filter.toggle("b", std::nullopt, "Beta");
  EXPECT_EQ(value->toJson().dump(), R"({"p":["c"]})");
  // With "b" already gone, removing "c" leaves no links, and the result is no value rather than an
  // empty list.
  EXPECT_EQ(filter.toggle("c", std::nullopt, "Gamma"), std::nullopt);
  // A new entry joins the candidates with its folded title.
  filter.addCandidate(page("d", "Delta"));
  // Adding a candidate does not link it, hence the plus sign.
  EXPECT_EQ(shown(filter, QStringLiteral("delta")), (std::vector<std::string>{"+d"}));
}

}  // namespace
}  // namespace vellumo
