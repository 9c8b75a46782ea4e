#include "store/pages/title_index.h"

#include <QString>

#include <unordered_map>

#include "model/query_characters.h"
#include "store/search_index/search_index_writer.h"
#include "model/search_text/search_refs.h"
#include "model/search_text/search_text.h"
#include "store/engine/chunked.h"
#include "store/engine/sql_session.h"

namespace vellumo {
namespace {

constexpr const char* kIndexedTitles =
    "SELECT r.ref AS ref, w.title AS title, g.body AS grams, s.title AS shorts FROM search_rows r "
    "LEFT JOIN search_words w ON w.rowid = r.id LEFT JOIN search_grams g ON g.rowid = r.id "
    "LEFT JOIN search_shorts s ON s.rowid = r.id WHERE r.ref IN (";

// What the index holds for a title: trimmed, then folded.
std::string indexedForm(const std::string& title) {
  return SearchText::normalize(QString::fromStdString(title).trimmed().toStdString());
}

}  // namespace

void TitleIndex::update(SqlSession& session, const std::vector<Page>& pages) {
  std::vector<std::string> refs;
  refs.reserve(pages.size());
  for (const Page& page : pages) refs.push_back(SearchRefs::titleRef(page.uid));
  // ref → the indexed title, none when the row lacks a full-text row or
  // its two full-text rows disagree (then it is written again); and the
  // short CJK pieces it holds of the title as stored, which a change of
  // case or accents beside a CJK character changes while the folded title
  // stays the same.
  std::unordered_map<std::string, std::optional<std::string>> indexed;
  std::unordered_map<std::string, std::string> shorts;
  for (const auto slice : chunked(refs)) {
    for (const SqlRow& row :
         session.select(kIndexedTitles + placeholders(slice.size()) + ")", SqlArgs(slice.begin(), slice.end()))) {
      std::optional<std::string> title = row.optionalText("title");
      if (title != row.optionalText("grams")) title.reset();
      shorts.emplace(row.text("ref"), row.optionalText("shorts").value_or(""));
      indexed.emplace(row.text("ref"), std::move(title));
    }
  }
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const auto it = indexed.find(refs[i]);
    const std::string wanted = indexedForm(pages[i].title);
    const bool current = wanted.empty() ? it == indexed.end()
                                        : it != indexed.end() && it->second == wanted &&
                                              shorts[refs[i]] == QueryCharacters::shortCjkGrams(pages[i].title);
    if (!current) SearchIndexWriter::indexPageTitle(session, pages[i].uid, pages[i].title);
  }
}

}  // namespace vellumo
