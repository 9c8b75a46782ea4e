// The yardstick of the end-to-end search run: a Qt program that does a
// search-as-you-type with the bare libraries. A QLineEdit above a plain
// QListView in a window of the real program's size; each change of the
// field waits the same pause after the last change as the quick search
// does, then runs the bare full-text statement on the UI thread: the folded
// words, each a prefix, "MATCH ... ORDER BY bm25 LIMIT 30" on the word
// table, and the trigram table's statement too when that found fewer rows
// than the quick search's threshold for asking it. The first 100
// characters of each row are shown. No grouping by page, no page reads, no
// highlights or snippets, which the real program's results have.
//
// Usage: bench_bare_search_window <database>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

// The quick search's pause after the last change, and the number of rows
// below which it asks the trigram table too.
constexpr int kDebounceMs = 150;
constexpr int kTrigramThreshold = 20;
constexpr int kLimit = 30;

// The search's folded form: compatibility decomposition without the
// combining marks, case folded, sharp s as "ss".
QString folded(const QString& text) {
  QString out;
  for (const QChar c : text.normalized(QString::NormalizationForm_KD)) {
    if (!c.isMark()) out += c;
  }
  return out.toCaseFolded().replace(QChar(0x00DF), QStringLiteral("ss"));
}

QString quoted(QString token) { return QLatin1Char('"') + token.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

int codePoints(const QString& token) { return int(token.toUcs4().size()); }

class Search {
 public:
  explicit Search(const char* path) {
    if (sqlite3_open_v2(path, &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "cannot open %s\n", path);
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }
  ~Search() { sqlite3_close(db_); }
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;

  QStringList run(const QString& typed) const {
    QStringList rows;
    const QStringList tokens = folded(typed).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tokens.isEmpty() || db_ == nullptr) return rows;
    QStringList words, grams;
    bool allLong = true;
    for (const QString& token : tokens) {
      words << quoted(token) + QLatin1Char('*');
      grams << quoted(token);
      allLong = allLong && codePoints(token) >= 3;
    }
    read("SELECT substr(title || body, 1, 100) FROM search_words WHERE search_words MATCH ? "
         "ORDER BY bm25(search_words, 10.0, 1.0) LIMIT ?",
         words.join(QLatin1Char(' ')), rows);
    if (rows.size() < kTrigramThreshold && allLong) {
      read("SELECT substr(body, 1, 100) FROM search_grams WHERE search_grams MATCH ? ORDER BY bm25(search_grams) LIMIT ?",
           grams.join(QLatin1Char(' ')), rows);
    }
    return rows;
  }

 private:
  void read(const char* sql, const QString& match, QStringList& rows) const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "%s\n", sqlite3_errmsg(db_));
      return;
    }
    const QByteArray text = match.toUtf8();
    sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(statement, 2, kLimit);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
  }

  sqlite3* db_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fputs("usage: bench_bare_search_window <database>\n", stderr);
    return 2;
  }
  const Search search(argv[1]);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare search"));
  window.resize(1200, 800);
  auto* layout = new QVBoxLayout(&window);
  auto* field = new QLineEdit;
  auto* list = new QListView;
  QStringListModel model;
  list->setModel(&model);
  list->setUniformItemSizes(true);
  layout->addWidget(field);
  layout->addWidget(list, 1);
  QTimer pause;
  pause.setSingleShot(true);
  pause.setInterval(kDebounceMs);
  QObject::connect(field, &QLineEdit::textChanged, &pause, qOverload<>(&QTimer::start));
  QObject::connect(&pause, &QTimer::timeout, &model, [&] { model.setStringList(search.run(field->text())); });
  window.show();
  field->setFocus();
  return app.exec();
}
