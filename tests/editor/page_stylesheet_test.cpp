// The page stylesheet and the key table: sizes at two text scales, run
// formats for marks, highlights and links, and the editor's own keys.
#include <gtest/gtest.h>

#include <QFontInfo>

#include "editor/view/annotation_colors.h"
#include "editor/view/editor_key_table.h"
#include "editor/view/page_stylesheet.h"
#include "kits/fenwyk/fw_fonts.h"

namespace vellumo {
namespace {

// Theme and dark flag come from the one argument, so a sheet here cannot pair the dark theme with
// light highlight colours or the reverse.
PageStylesheet sheetAt(double scale, bool dark = false) {
  return PageStylesheet(PageStylesheetKey{.theme = dark ? kits::FwTheme::defaultDark() : kits::FwTheme::defaultLight(),
                                          .dark = dark,
                                          .textScale = scale});
}

// Builds a run the way the document holds it, before the sheet turns it into something drawn. A
// property is set only when it has a value: with no marks, no highlight and no link the format
// stays empty, so runFormat meets a missing property and not a zero or an empty string.
QTextCharFormat storedRun(int marks, const QString& highlight = {}, bool link = false) {
  QTextCharFormat format;
  if (marks != 0) format.setProperty(NodeFormat::kMarks, marks);
  if (!highlight.isEmpty()) format.setProperty(NodeFormat::kHighlight, highlight);
  if (link) {
    format.setAnchor(true);
    format.setAnchorHref("https://example.com");
  }
  return format;
}

// A mark's value is a bit position, not a mask: value 3 gives 8. Several marks are therefore
// joined with | into the one int that storedRun stores.
constexpr int bit(TextMark mark) { return 1 << mark.value(); }

TEST(PageStylesheetTest, BlockSizesFollowTheTextScale) {
  // Sizes are in pixels at scale 1. The type may be empty for kinds other than paragraph, where
  // the kind alone picks the style.
  struct Row {
    const char* type;
    NodeKind kind;
    double size;
    int weight;
    bool mono;
  };
  const Row rows[] = {
      {"paragraph", NodeKind::paragraph, 16, QFont::Normal, false},
      {"header1", NodeKind::paragraph, 24, 600, false},
      {"header2", NodeKind::paragraph, 20, 600, false},
      {"header3", NodeKind::paragraph, 18, 600, false},
      {"code", NodeKind::paragraph, 14, QFont::Normal, true},
      {"", NodeKind::listItem, 16, QFont::Normal, false},
      {"", NodeKind::task, 16, QFont::Normal, false},
  };
  for (double scale : {1.0, 1.25}) {
    const PageStylesheet sheet = sheetAt(scale);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.type) + " at " + std::to_string(scale));
      const BlockStyle style = sheet.blockStyleFor(row.kind, row.type);
      // Halves round away from zero: header3 at 1.25 is 22.5 and becomes 23, code is 17.5 and
      // becomes 18. Cutting off the fraction would fail both.
      EXPECT_EQ(style.font.pixelSize(), int(std::lround(row.size * scale)));
      EXPECT_EQ(style.font.weight(), row.weight);
      EXPECT_EQ(style.monospace, row.mono);
      // Compared with the flag rather than just expected true, so the rows that are not code must
      // also stay off the mono family. The next check ties the background to code in the same way.
      EXPECT_EQ(style.font.family() == kits::FwFonts::monoFamilyName(), row.mono);
      EXPECT_EQ(style.background.has_value(), row.mono);
    }
  }
  // Italic and struck have no column in the table, so they are checked apart, at one scale.
  EXPECT_TRUE(sheetAt(1).blockStyleFor(NodeKind::paragraph, "blockquote").font.italic());
  EXPECT_TRUE(sheetAt(1).blockStyleFor(NodeKind::task, "", true).struck);
}

TEST(PageStylesheetTest, BoldKeepsTheCodeFamilyAndUsesWeight700Elsewhere) {
  const PageStylesheet sheet = sheetAt(1);
  const BlockStyle code = sheet.blockStyleFor(NodeKind::paragraph, "code");
  const BlockStyle plain = sheet.blockStyleFor(NodeKind::paragraph, "paragraph");
  const QTextCharFormat inCode = sheet.runFormat(storedRun(bit(TextMark::bold)), code);
  // value(0) gives an empty string when no family is set, so a missing family fails the comparison
  // instead of reading past the list.
  EXPECT_EQ(inCode.fontFamilies().toStringList().value(0), kits::FwFonts::monoFamilyName());
  EXPECT_EQ(inCode.fontWeight(), 700);
  // Two marks in one run must both show: the weight for bold and the line for strike, with the
  // paragraph's own family kept.
  const QTextCharFormat inText = sheet.runFormat(storedRun(bit(TextMark::bold) | bit(TextMark::strike)), plain);
  EXPECT_EQ(inText.fontFamilies().toStringList().value(0), plain.font.family());
  EXPECT_EQ(inText.fontWeight(), 700);
  EXPECT_TRUE(inText.fontStrikeOut());
  // Here the block is a plain paragraph, so the mono family and the muted background can come only
  // from the mark itself.
  const QTextCharFormat inlineCode = sheet.runFormat(storedRun(bit(TextMark::code)), plain);
  EXPECT_EQ(inlineCode.fontFamilies().toStringList().value(0), kits::FwFonts::monoFamilyName());
  EXPECT_EQ(inlineCode.background().color(), sheet.mutedSurface());
}

TEST(PageStylesheetTest, HighlightsAndLinks) {
  struct Row {
    const char* highlight;
    bool dark;
    // Empty when the highlight names no colour; the run must then look like plain text.
    std::optional<QRgb> background;
    bool readableText;  // text drawn in whichever theme colour reads better
  };
  const Row rows[] = {
      {"yellow", false, 0xFFFFF3A6, false}, {"yellow", true, 0xFF5A5120, false},
      {"pink", true, 0xFF5C2A3B, false},    {"#abcdef", false, 0xFFABCDEF, true},
      {"#1A1A1A", false, 0xFF1A1A1A, true}, {"#abc", false, std::nullopt, false},
      {"purple", false, std::nullopt, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.highlight) + (row.dark ? " dark" : " light"));
    const PageStylesheet sheet = sheetAt(1, row.dark);
    const BlockStyle plain = sheet.blockStyleFor(NodeKind::paragraph, "paragraph");
    const QTextCharFormat format = sheet.runFormat(storedRun(0, row.highlight), plain);
    // An unknown name or a short hex such as #abc leaves no brush at all. The row ends here, since
    // the checks below read the background value, which is empty.
    if (!row.background) {
      EXPECT_EQ(format.background().style(), Qt::NoBrush);
      EXPECT_EQ(format.foreground().color(), sheet.textColor());
      continue;
    }
    EXPECT_EQ(format.background().color().rgba(), *row.background);
    // Named colours keep the theme's text colour. A custom one may take either theme colour, so
    // its text is left out here and the dark case is checked after the loop.
    if (!row.readableText) {
      EXPECT_EQ(format.foreground().color(), sheet.textColor());
    }
  }
  // A dark custom colour takes the theme's background colour as its text.
  const PageStylesheet light = sheetAt(1);
  const QTextCharFormat dark =
      light.runFormat(storedRun(0, "#1A1A1A"), light.blockStyleFor(NodeKind::paragraph, "paragraph"));
  EXPECT_EQ(dark.foreground().color(), light.backgroundColor());
  const QTextCharFormat link =
      light.runFormat(storedRun(0, {}, true), light.blockStyleFor(NodeKind::paragraph, "paragraph"));
  EXPECT_EQ(link.foreground().color(), light.textColor());
  EXPECT_TRUE(link.fontUnderline());
  // An underline colour that was never set reads back as an invalid QColor, so this holds only if
  // the sheet sets it.
  EXPECT_EQ(link.underlineColor(), light.textColor());
}

// The second argument picks the dark variant of a named colour. Names are matched by case, and hex
// needs the # and exactly six digits.
TEST(AnnotationColorsTest, ResolvesNamesAndSixDigitHexOnly) {
  EXPECT_EQ(AnnotationColors::resolve("pink", true)->rgba(), 0xFF5C2A3Bu);
  EXPECT_EQ(AnnotationColors::resolve("#abcdef", false)->rgba(), 0xFFABCDEFu);
  EXPECT_FALSE(AnnotationColors::resolve("#abc", false));
  EXPECT_FALSE(AnnotationColors::resolve("abcdef", false));
  EXPECT_FALSE(AnnotationColors::resolve("#abcdefff", false));
  EXPECT_FALSE(AnnotationColors::resolve("Yellow", false));
  // The flash has the same colours as the yellow highlight, light and dark.
  EXPECT_EQ(AnnotationColors::flash(false).rgba(), 0xFFFFF3A6u);
  EXPECT_EQ(AnnotationColors::flash(true).rgba(), 0xFF5A5120u);
}

// The intent's variant index, or -1 for no row.
int rowOf(int key, Qt::KeyboardModifiers modifiers) {
  const auto intent = EditorKeyTable::intentFor(key, modifiers);
  return intent ? int(intent->index()) : -1;
}

// Takes the index from a sample intent, so the rows hold even if the variant's order changes. What
// the intent carries is ignored.
int indexOf(const EditorIntent& intent) { return int(intent.index()); }

TEST(EditorKeyTableTest, KeysAndModifiers) {
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, meta = Qt::MetaModifier, shift = Qt::ShiftModifier,
                              alt = Qt::AltModifier, none = Qt::NoModifier;
  struct Row {
    int key;
    Qt::KeyboardModifiers modifiers;
    int intent;
  };
  const int mark = indexOf(ToggleMarkIntent{TextMark::bold});
  // Shift changes the outcome for Tab and Z but not for B, and B needs Ctrl or Meta: Alt alone
  // gives no row. Qt usually reports Shift+Tab as Key_Backtab, so both forms are listed.
  const Row rows[] = {
      {Qt::Key_Tab, none, indexOf(IndentIntent{})},      {Qt::Key_Tab, ctrl, indexOf(IndentIntent{})},
      {Qt::Key_Tab, shift, indexOf(OutdentIntent{})},    {Qt::Key_Backtab, shift, indexOf(OutdentIntent{})},
      {Qt::Key_B, ctrl, mark},                           {Qt::Key_B, meta, mark},
      {Qt::Key_B, ctrl | alt, mark},                     {Qt::Key_B, ctrl | shift, mark},
      {Qt::Key_I, ctrl, mark},                           {Qt::Key_U, ctrl, mark},
      {Qt::Key_Z, ctrl, indexOf(UndoIntent{})},          {Qt::Key_Z, ctrl | shift, indexOf(RedoIntent{})},
      {Qt::Key_Z, meta | shift, indexOf(RedoIntent{})},  {Qt::Key_Y, ctrl, indexOf(RedoIntent{})},
      {Qt::Key_C, ctrl, indexOf(CopyIntent{})},          {Qt::Key_X, ctrl, indexOf(CopyIntent{})},
      {Qt::Key_V, ctrl, indexOf(PasteIntent{})},         {Qt::Key_A, ctrl, indexOf(SelectAllIntent{})},
      {Qt::Key_B, none, -1},                             {Qt::Key_B, alt, -1},
      {Qt::Key_Escape, none, -1},                        {Qt::Key_K, ctrl, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(QKeySequence(int(row.modifiers) | row.key).toString().toStdString());
    EXPECT_EQ(rowOf(row.key, row.modifiers), row.intent);
  }
  // Cut and copy share an intent type and so an index; only the flag tells them apart, which the
  // table above cannot see.
  EXPECT_TRUE(std::get<CopyIntent>(*EditorKeyTable::intentFor(Qt::Key_X, ctrl)).cut);
  EXPECT_FALSE(std::get<CopyIntent>(*EditorKeyTable::intentFor(Qt::Key_C, ctrl)).cut);
  EXPECT_EQ(std::get<ToggleMarkIntent>(*EditorKeyTable::intentFor(Qt::Key_U, ctrl)).mark, TextMark::underline);
}

}  // namespace
}  // namespace vellumo
