// The yardstick of the end-to-end keystroke run: a bare QTextEdit the size
// of the real program's page area, its lines as wide and its font as large
// as the page's body text, holding the same paragraphs the run
// pastes into the real program's page, put in by bare QTextCursor calls a
// moment after the window shows
// (as the real program's page comes after its window). Keys
// reach it as they reach the real program (XTest), and the run times them
// to the window's repaint the same way. No block records, no styling of our
// own, no saving, which the real program's page has.
//
// Usage: bench_bare_editor_window <blocks> <title> <width> <height> <line width> <font pixels>
#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// The lines the run pastes, as the page holds them: a pasted paragraph's
// inline marks stay its text.
void fill(QTextDocument& document, int blocks, const QString& title) {
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  for (int i = 0; i < blocks; ++i) {
    if (i > 0) cursor.insertBlock();
    cursor.insertText(QStringLiteral("Paragraph %1 of %2 holds a sentence of ordinary words, **bold** and a "
                                     "[link](https://example.com/%1).")
                          .arg(i)
                          .arg(title));
  }
  cursor.endEditBlock();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 7) {
    std::fputs("usage: bench_bare_editor_window <blocks> <title> <width> <height> <line width> <font pixels>\n", stderr);
    return 2;
  }
  const int blocks = std::atoi(argv[1]);
  const QString title = QString::fromLocal8Bit(argv[2]);
  QTextEdit edit;
  edit.setWindowTitle(QStringLiteral("Bare editor: ") + title);
  edit.resize(std::atoi(argv[3]), std::atoi(argv[4]));
  edit.setLineWrapMode(QTextEdit::FixedPixelWidth);
  edit.setLineWrapColumnOrWidth(std::atoi(argv[5]));
  QFont font = edit.font();
  font.setPixelSize(std::atoi(argv[6]));
  edit.setFont(font);
  edit.show();
  edit.setFocus();
  QTimer::singleShot(300, &edit, [&edit, blocks, title] {
    fill(*edit.document(), blocks, title);
    edit.moveCursor(QTextCursor::Start);
  });
  return app.exec();
}
