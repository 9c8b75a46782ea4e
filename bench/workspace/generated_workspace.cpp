/*
 * Fills a database with a synthetic multilingual workspace of pages, blocks, mention links and
 * their search index entries, shaped by the page, block and vocabulary counts it is given.
 * Building the writer draws one vocabulary per language; running it then goes through the pages in
 * ascending order, writing each page row and title before its blocks. Blocks collect in a batch
 * that spans pages and goes to the search index 500 at a time, with a last flush for the
 * remainder. One seeded generator serves every draw, so adding, removing or reordering a draw
 * changes all the content after it.
 */
#include "workspace/generated_workspace.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>

#include <nlohmann/json.hpp>

#include "model/blocks/block.h"
#include "model/blocks/block_text.h"
#include "model/blocks/inline_content.h"
#include "store/search_index/search_index_writer.h"
#include "store/engine/sql_session.h"

namespace vellumo {

namespace {

struct Language {
  const char* name;
  int weight;                          // share of the pages, in per cent
  std::vector<std::string> common;     // most frequent first
  std::vector<std::string> syllables;  // the tail's words are made of these
  bool spaced;                         // words are separated by spaces
};

// The position in this list is the language's number everywhere: it indexes the vocabularies and
// the page shares, and writeBlocks refers to Japanese and Chinese as 6 and 7. Inserting or
// reordering entries shifts those numbers.
const std::vector<Language>& languages() {
  static const std::vector<Language> all = {
      {"en", 34,
       {"the", "and", "of", "to", "a", "in", "is", "for", "garden", "on", "with", "meeting", "notes", "project", "week",
        "plan", "idea", "list", "review", "budget", "draft", "summary", "travel", "recipe", "team", "design", "call",
        "report", "book", "kitchen"},
       {"ka", "ri", "mo", "len", "sta", "ber", "za", "wi", "tor", "ch", "ol", "ma", "qu", "ve", "ph", "th"},
       true},
      {"de", 14,
       {"der", "die", "und", "das", "ist", "nicht", "mit", "für", "auch", "über", "Garten", "Besprechung", "Ärger",
        "Straße", "Größe", "Übung", "Bücher", "Mädchen", "Frühling", "Woche", "Küche", "Reise", "Plan", "Entwurf"},
       {"sch", "ün", "ei", "ber", "stra", "ß", "gen", "ös", "lich", "keit", "ä", "wald"},
       true},
      {"fr", 12,
       {"de", "la", "le", "et", "les", "pour", "dans", "sur", "très", "été", "réunion", "jardin", "français", "café",
        "élève", "déjà", "hôtel", "forêt", "château", "semaine", "cuisine", "voyage", "projet", "idée"},
       {"é", "ou", "ré", "ain", "è", "eau", "ç", "on", "ier", "ê", "lu", "mi"},
       true},
      {"es", 10,
       {"el", "la", "que", "los", "por", "con", "una", "para", "más", "año", "reunión", "jardín", "niño", "mañana",
        "señal", "corazón", "ciudad", "canción", "pequeño", "semana", "cocina", "viaje", "proyecto", "idea"},
       {"ñ", "ción", "á", "ro", "ta", "ía", "do", "ú", "lla", "mé", "so", "ba"},
       true},
      {"it", 6,
       {"il", "di", "che", "è", "per", "una", "sono", "della", "giardino", "riunione", "progetto", "città", "perché",
        "più", "caffè", "settimana", "cucina", "viaggio", "idea", "libro"},
       {"zz", "gli", "ò", "tto", "ci", "à", "no", "ri", "sca", "ve", "lo", "ù"},
       true},
      {"ru", 12,
       {"и", "в", "на", "не", "что", "это", "как", "по", "для", "работа", "встреча", "проект", "заметки", "день",
        "время", "книга", "город", "сад", "неделя", "кухня", "поездка", "план", "идея", "отчёт"},
       {"ро", "на", "ли", "ко", "ст", "ва", "ый", "ё", "щи", "ж", "пр", "ть"},
       true},
      {"ja", 6,
       {"は", "の", "を", "に", "会議", "予定", "確認", "計画", "東京", "写真", "旅行", "買い物", "プロジェクト",
        "ノート", "庭", "週末", "料理", "本", "報告", "デザイン"},
       {"か", "き", "く", "さ", "し", "た", "な", "ま", "ラ", "リ", "ト", "ー", "山", "川", "田", "中"},
       false},
      {"zh", 6,
       {"的", "了", "我们", "明天", "开会", "项目", "重要", "读书", "笔记", "想法", "东京", "北京", "花园", "计划",
        "旅行", "厨房", "报告", "设计", "周末", "照片"},
       {"山", "水", "风", "云", "花", "月", "天", "人", "心", "书", "学", "海", "林", "石", "光", "星"},
       false},
  };
  return all;
}

// One language's words and their Zipf distribution (rank r weighs 1/r).
struct Vocabulary {
  // words[r - 1] holds the word of rank r. zipf draws an index into this vector, so both must have
  // the same length.
  std::vector<std::string> words;
  std::discrete_distribution<std::size_t> zipf;
};

Vocabulary vocabularyOf(const Language& language, int size, std::mt19937& random, bool withRareWord) {
  Vocabulary out;
  out.words = language.common;
  std::uniform_int_distribution<int> length(2, language.spaced ? 4 : 3);
  std::uniform_int_distribution<std::size_t> pick(0, language.syllables.size() - 1);
  // The common words are all kept, and at least one more is added, even when `size` is smaller.
  // English has 30 common words, so a size of 10 still gives 31.
  const std::size_t wanted = static_cast<std::size_t>(std::max(size, static_cast<int>(out.words.size()) + 1));
  // With the rare word, the loop stops one short to leave room for it: an English size of 1,000
  // gives 30 common words, 969 made ones and the rare word. Made words are not checked for
  // duplicates; a repeat simply adds its weight to the first.
  while (out.words.size() + (withRareWord ? 1 : 0) < wanted) {
    std::string word;
    for (int n = length(random); n > 0; --n) word += language.syllables[pick(random)];
    out.words.push_back(std::move(word));
  }
  // Appended last, it takes the lowest rank and so the smallest weight: 1/1000 in a vocabulary of
  // 1,000, against 1 for the first word.
  if (withRareWord) out.words.push_back(GeneratedWorkspace::rareWord());
  std::vector<double> weights;
  weights.reserve(out.words.size());
  for (std::size_t r = 1; r <= out.words.size(); ++r) weights.push_back(1.0 / static_cast<double>(r));
  out.zipf = std::discrete_distribution<std::size_t>(weights.begin(), weights.end());
  return out;
}

// 8 digits of tag and 24 of number make 32 hex digits, plus the terminating zero. Different tags
// keep a page and a block with the same number apart.
std::string hexUid(unsigned tag, int i) {
  char buffer[33];
  std::snprintf(buffer, sizeof buffer, "%08x%024x", tag, static_cast<unsigned>(i));
  return buffer;
}

// The zero padding makes text order equal numeric order up to 99,999,999: a00000009 sorts before
// a00000010, where a9 would sort after a10.
std::string sortKey(int i) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "a%08d", i);
  return buffer;
}

class Writer {
 public:
  Writer(SqlSession& session, const WorkspaceShape& shape) : session_(session), shape_(shape), random_(shape.seed) {
    std::vector<double> shares;
    for (const Language& language : languages()) {
      // The unspaced languages get a quarter of the size, 250 for 1,000; vocabularyOf raises it if
      // their common words need more.
      const int size = language.spaced ? shape.vocabulary : std::max(1, shape.vocabulary / 4);
      vocabularies_.push_back(vocabularyOf(language, size, random_, std::string(language.name) == "en"));
      shares.push_back(language.weight);
    }
    languageOf_ = std::discrete_distribution<std::size_t>(shares.begin(), shares.end());
  }

  void run() {
    const int longPages = std::clamp(shape_.longPages, 0, shape_.pages);
    // Long pages are served first but never take more than the blocks there are; the normal pages
    // share what is left.
    const int longBlocks = std::min(shape_.blocks, longPages * shape_.longPageBlocks);
    int normalBlocksLeft = shape_.blocks - longBlocks;
    int normalPagesLeft = shape_.pages - longPages;
    int longPagesLeft = longPages;
    for (int p = 0; p < shape_.pages; ++p) {
      const std::size_t language = languageOf_(random_);
      const bool isLong = longPagesLeft > 0 && isLongPage(p, longPages);
      int count = 0;
      if (isLong) {
        --longPagesLeft;
        count = longPages > 0 ? longBlocks / longPages : 0;
      } else {
        const int average = normalPagesLeft > 0 ? normalBlocksLeft / normalPagesLeft : 0;
        // Drawing from 0 to twice the average keeps the mean at the average, which is worked out
        // anew for each page: 1,000 blocks left for 100 pages gives 0 to 20. The last normal page
        // takes everything that remains, so the normal blocks add up exactly.
        count = normalPagesLeft <= 1 ? normalBlocksLeft
                                     : std::uniform_int_distribution<int>(0, 2 * average)(random_);
        count = std::min(count, normalBlocksLeft);
        normalBlocksLeft -= count;
        --normalPagesLeft;
      }
      writePage(p, language);
      writeBlocks(p, language, count);
    }
    flush();
  }

 private:
  // Spreads the long pages evenly, starting at page 2: for 4 among 1,003 pages the spacing is 250,
  // giving 2, 252, 502 and 752. Page 1002 passes the remainder test too, but 1002 / 250 = 4 rules
  // it out.
  bool isLongPage(int p, int longPages) const {
    const int spacing = std::max(1, shape_.pages / std::max(1, longPages));
    return p % spacing == 2 && p / spacing < longPages;
  }

  // Draws `count` words by rank, repeats allowed. Unspaced languages run the words together, with
  // a comma before every sixth word and a full stop at the end, so a title in them also ends in
  // one.
  std::string words(std::size_t language, int count) {
    const Language& lang = languages()[language];
    Vocabulary& vocabulary = vocabularies_[language];
    std::string out;
    for (int i = 0; i < count; ++i) {
      if (i > 0 && lang.spaced) out += ' ';
      if (i > 0 && !lang.spaced && i % 5 == 0) out += "、";
      out += vocabulary.words[vocabulary.zipf(random_)];
    }
    if (!lang.spaced) out += "。";
    return out;
  }

  void writePage(int p, std::size_t language) {
    const std::string uid = GeneratedWorkspace::pageUid(p);
    std::string title = words(language, std::uniform_int_distribution<int>(1, 4)(random_));
    if (!title.empty() && languages()[language].spaced) title[0] = static_cast<char>(std::toupper(title[0]));
    const bool collection = p % 1000 == 0;
    // An entry belongs to the collection that opens its thousand: page 2341 goes into page 2000.
    // The ascending page order means that collection's row is already written.
    const bool entry = p % 10 == 1;
    // The last page carries the newest edit and each page before it is one step older: of 5 pages,
    // page 0 lies four steps back.
    const std::int64_t edited = GeneratedWorkspace::kNewestEdit - static_cast<std::int64_t>(shape_.pages - 1 - p) *
                                                                    GeneratedWorkspace::kEditStepMs;
    // Typed as SqlValue so that both arms of the conditionals below have the same type.
    const SqlValue none = SqlNull{};
    // The different divisors scatter these states over the workspace, and a page can be both
    // trashed and archived. Each such page is its own root, and its title and blocks are still
    // indexed like the others.
    const bool trashed = p % 251 == 17;
    const bool archived = p % 211 == 5;
    session_.execute(
        "INSERT INTO pages (uid, kind, collection_uid, title, sort_key, is_template, created_at, updated_at, "
        "edited_at, archived_at, archive_root_uid, trashed_at, trash_root_uid, hlc) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'h')",
        {uid, std::string(collection ? "collection" : "page"),
         entry ? SqlValue(GeneratedWorkspace::pageUid(p / 1000 * 1000)) : none, title, sortKey(p),
         static_cast<std::int64_t>(p % 997 == 3 ? 1 : 0), edited, edited, edited,
         archived ? SqlValue(edited) : none, archived ? SqlValue(uid) : none, trashed ? SqlValue(edited) : none,
         trashed ? SqlValue(uid) : none});
    SearchIndexWriter::indexPageTitle(session_, uid, title);
  }

  void writeBlocks(int p, std::size_t language, int count) {
    const std::string pageUid = GeneratedWorkspace::pageUid(p);
    std::uniform_int_distribution<int> length(4, 14);
    for (int i = 0; i < count; ++i) {
      // Counts on across pages, which keeps block uids unique and spreads the one-in-25 and
      // one-in-40 cases over the whole workspace, however short its pages are.
      const int b = nextBlock_++;
      std::string body = words(language, length(random_));
      // Some blocks of the spaced languages quote a Japanese or Chinese phrase.
      if (languages()[language].spaced && b % 25 == 7) body += " " + words(b % 2 == 0 ? 6 : 7, 3);
      nlohmann::ordered_json runs = nlohmann::ordered_json::array({{{"t", body}}});
      // One block in forty mentions another page.
      std::string target;
      if (b % 40 == 11 && shape_.pages > 1) {
        // The draw covers every page, so the target may be a later one whose row is not inserted
        // yet, or this page itself.
        target = GeneratedWorkspace::pageUid(std::uniform_int_distribution<int>(0, shape_.pages - 1)(random_));
        runs.push_back({{"t", " "}});
        runs.push_back({{"p", target}});
      }
      Block block;
      block.uid = GeneratedWorkspace::blockUid(b);
      block.pageUid = pageUid;
      block.sortKey = sortKey(i);
      block.type = "paragraph";
      block.text = BlockText::fromJson(runs);
      session_.execute(
          "INSERT INTO blocks (uid, page_uid, type, text, props, sort_key, depth, created_at, updated_at, hlc, plain) "
          "VALUES (?, ?, 'paragraph', ?, '{}', ?, 0, 1, 1, 'h', ?)",
          {block.uid, pageUid, block.text.toJsonText(), block.sortKey, InlineContent::toPlainText(block.text)});
      if (!target.empty()) {
        session_.execute(
            "INSERT OR IGNORE INTO links (source_page_uid, source_block_uid, target_page_uid, kind) "
            "VALUES (?, ?, ?, 'mention')",
            {pageUid, block.uid, target});
      }
      // The move comes last because the inserts above still read the block's uid, text and sort
      // key.
      batch_.push_back(std::move(block));
      if (batch_.size() == 500) flush();
    }
  }

  // Runs when 500 blocks have gathered and once more at the end of run(), without which the last
  // partial batch would stay out of the search index. An empty batch is skipped.
  void flush() {
    if (!batch_.empty()) SearchIndexWriter::indexBlocks(session_, batch_);
    batch_.clear();
  }

  SqlSession& session_;
  // Held by reference, so the shape must outlive the writer.
  const WorkspaceShape& shape_;
  std::mt19937 random_;
  std::vector<Vocabulary> vocabularies_;
  std::discrete_distribution<std::size_t> languageOf_;
  std::vector<Block> batch_;
  int nextBlock_ = 0;
};

}  // namespace

std::string GeneratedWorkspace::pageUid(int i) { return hexUid(0x70616765, i); }
std::string GeneratedWorkspace::blockUid(int i) { return hexUid(0x626c6f63, i); }

// Uids depend only on the running number, so a second write to the same database would produce the
// same ones again.
void GeneratedWorkspace::write(SqlSession& session, const WorkspaceShape& shape) { Writer(session, shape).run(); }

// Each of these is among the common words of its language, such as "garden" at rank 9 in English,
// so it is drawn often enough to be found. Keep them in those lists when editing either side.
const std::vector<std::string>& GeneratedWorkspace::typedWords() {
  static const std::vector<std::string> all = {"meeting", "garden", "Straße", "réunion", "проект", "budget"};
  return all;
}

}  // namespace vellumo
