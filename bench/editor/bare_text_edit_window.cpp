// A bare QTextEdit in a window of its own, holding the lines of a text file:
// the baseline of keystroke_x11_run.py, typed into and timed the same way as
// the real program (XTest key to XDamage), on the same display.
//
//   bench_bare_text_edit_window <text file> <width> <height> [<line width> <font px>]
//
// The window is titled "Bare QTextEdit" and fills the given size; the text
// is set with setPlainText, as the page view benchmark's bare does. With a
// line width and a font size, lines wrap at that width in Noto Sans of that
// pixel size: as the program's column wraps the same paragraphs.
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QTextEdit>

#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <text file> <width> <height>\n", argv[0]);
    return 2;
  }
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  QTextEdit edit;
  edit.setWindowTitle(QStringLiteral("Bare QTextEdit"));
  edit.setPlainText(QString::fromUtf8(file.readAll()));
  if (argc >= 6) {
    edit.setLineWrapMode(QTextEdit::FixedPixelWidth);
    edit.setLineWrapColumnOrWidth(QString::fromLocal8Bit(argv[4]).toInt());
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(QString::fromLocal8Bit(argv[5]).toInt());
    edit.setFont(font);
  }
  edit.resize(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]).toInt());
  edit.show();
  return app.exec();
}
