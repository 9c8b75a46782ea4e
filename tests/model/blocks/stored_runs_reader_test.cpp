#include "model/blocks/stored_runs_reader.h"

#include <gtest/gtest.h>

#include "model/blocks/block_text.h"
#include "json/stored_json.h"

namespace vellumo {
namespace {

// The general reading of a stored text: a JSON value, then fromJson.
std::optional<BlockText> readAsJsonValue(std::string_view stored) {
  const auto value = StoredJson::read(stored);
  if (value.is_discarded() || !value.is_array()) return std::nullopt;
  return BlockText::fromJson(value);
}

std::string nestedArrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Whether the direct reader took `stored`, after checking that what it
// read is what the general reading gives, run by run and field by field,
// and that the public entry gives the general reading in every case.
bool readsAlike(const std::string& stored) {
  const auto general = readAsJsonValue(stored);
  EXPECT_EQ(BlockText::readStored(stored), general) << stored;
  const auto direct = StoredRunsReader::read(stored);
  if (!direct) return false;
  EXPECT_TRUE(general.has_value()) << "read directly but unreadable as JSON: " << stored;
  if (general) {
    EXPECT_EQ(BlockText::normalize(*direct), *general) << stored;
  }
  return true;
}

TEST(StoredRunsReaderTest, ReadsWhatTheGeneralReadingReads) {
  struct Case {
    std::string stored;
    bool direct;       // the direct reader takes it
    bool writtenBack;  // toJsonText gives the stored text again, byte for byte
  };
  const std::string deep = nestedArrays(StoredJson::kMaxDepth + 10);
  const std::vector<Case> cases = {
      // The program's own shapes.
      {R"([])", true, true},
      {R"([{"t":"plain"}])", true, true},
      {R"([{"t":"a","m":["bold","italic","underline","strike","code","hl:yellow","alpha","zeta"],)"
       R"("l":"https://example.com/a?b=1#c"}])",
       true, true},
      {R"([{"p":"0123456789abcdef0123456789abcdef"},{"t":" and "},{"p":"fedcba9876543210fedcba9876543210"}])", true,
       true},
      {R"([{"t":"é😀 中文 \u2028"}])", true, false},
      {"[{\"t\":\"line\xE2\x80\xA8sep \xF0\x9F\x98\x80\"}]", true, true},
      {R"([{"t":"q\"b\\s\n\r\t\b\f\u0001\u001f"}])", true, true},
      // Marks out of order, repeated, a bare "hl:", several highlights, an empty list.
      {R"([{"t":"a","m":["code","bold","bold","hl:","hl:pink","hl:blue","beta","alpha","beta"]},{"t":"b","m":[]}])",
       true, false},
      // Links: kept when valid, dropped otherwise, never re-formatted.
      {R"j([{"t":"a","l":"HTTPS://Example.COM/Path"},{"t":"b","l":"javascript:alert(1)"},{"t":"c","l":""}])j", true,
       false},
      // Equal neighbours merge, empty runs vanish, mentions end merging.
      {R"([{"t":"ab","m":["bold"]},{"t":""},{"t":"cd","m":["bold"]},{"p":"x"},{"t":"e","m":["bold"]}])", true, false},
      // Odd but valid JSON: spacing, key order, escapes of every kind.
      {" \n[ {\t\"m\" : [ \"bold\" ] ,\r\"l\":\"https://x.org\", \"t\" : \"a\" } , { \"p\" : \"q\" } ]\n ", true, false},
      {R"([{"t":"\u00e9\u00C9\ud83d\ude00\/\u0000x"}])", true, false},
      {R"([{"t":"a","m":["\u0062old","hl:\u00e9"]}])", true, false},
      // Shapes left to the general reading.
      {R"([{"z":1,"kind":"equation","data":{"b":3.0,"a":[1,2.5,null]}},{"t":"x"}])", false, true},
      {R"([{}])", false, true},
      {R"([{"t":"a","extra":1},{"t":5,"p":"page"},{"t":"a","p":"b"},{"p":"a","m":[]}])", false, false},
      {R"([{"t":"a","m":["bold",7,null]},{"t":"b","m":"bold"},{"t":"c","l":5}])", false, false},
      {R"([1,"text",null,[],true,{"t":"kept"}])", false, false},
      {R"([{"t":"first","t":"second"}])", false, false},
      {R"([{"\u0074":"escaped key"}])", false, false},
      {"\xEF\xBB\xBF[{\"t\":\"after a byte order mark\"}]", false, false},
      {"[{\"t\":\"a\",\"x\":" + deep + "}]", false, false},
      {"[{\"t\":\"a\",\"m\":" + deep + "}]", false, false},
      // Unreadable for both.
      {"", false, false},
      {"[", false, false},
      {R"([{"t":"a"})", false, false},
      {R"([{"t":"a"}]x)", false, false},
      {R"([{"t":"a"},])", false, false},
      {R"([{"t":"a",}])", false, false},
      {R"([{"t" "a"}])", false, false},
      {R"({"t":"a"})", false, false},
      {R"("text")", false, false},
      {"null", false, false},
      {"[{\"t\":\"raw\x01control\"}]", false, false},
      {"[{\"t\":\"raw\nnewline\"}]", false, false},
      {"[{\"t\":\"overlong \xC0\x80\"}]", false, false},
      {"[{\"t\":\"surrogate \xED\xA0\x80\"}]", false, false},
      {"[{\"t\":\"beyond \xF4\x90\x80\x80\"}]", false, false},
      {"[{\"t\":\"cut \xE2\x82\"}]", false, false},
      {"[{\"t\":\"stray \x80\"}]", false, false},
      {R"([{"t":"lone \ud800"}])", false, false},
      {R"([{"t":"lone \udc00"}])", false, false},
      {R"([{"t":"unpaired \ud800\u0041"}])", false, false},
      {R"([{"t":"bad \x escape"}])", false, false},
      {R"([{"t":"short \u12"}])", false, false},
      {deep, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readsAlike(c.stored), c.direct) << c.stored;
    if (c.writtenBack) {
      EXPECT_EQ(BlockText::decodeStored(c.stored).toJsonText(), c.stored);
    }
  }
}

TEST(StoredRunsReaderTest, EveryDamageOfAStoredTextReadsAsTheGeneralReadingReadsIt) {
  // Each byte of a few stored texts deleted, doubled or replaced by a byte
  // that matters to JSON or UTF-8: whatever the direct reader still takes
  // must read as the general reading reads it.
  const std::vector<std::string> seeds = {
      R"([{"t":"Hi \"you\"\n","m":["bold","hl:red","x"],"l":"https://a.b/c"},{"p":"uid"}])",
      "[{\"t\":\"\xC3\xA9\xE2\x80\xA8\xF0\x9F\x98\x80\\u00e9\\ud83d\\ude00\"}]",
      // Plain stretches longer than the eight bytes the reader looks at
      // at once, so that a sign that ends one falls at every place of a
      // word.
      R"([{"t":"a stretch of plain text, longer than several words of eight bytes each"}])",
  };
  const std::string replacements =
      std::string("\"\\{}[],: tpml0u\x01\x1f\x7f\0", 19) + "\x80\xC3\xE2\xED\xF0\xF4\xFF";
  int taken = 0;
  for (const auto& seed : seeds) {
    for (std::size_t at = 0; at < seed.size(); ++at) {
      std::vector<std::string> damaged = {seed.substr(0, at) + seed.substr(at + 1),
                                          seed.substr(0, at + 1) + seed.substr(at)};
      for (const char r : replacements) damaged.push_back(seed.substr(0, at) + r + seed.substr(at + 1));
      for (const auto& text : damaged) taken += readsAlike(text) ? 1 : 0;
    }
  }
  EXPECT_GT(taken, 0) << "some damaged texts still have the program's own shape";
}

}  // namespace
}  // namespace vellumo
