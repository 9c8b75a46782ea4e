// PageStylesheet: how the blocks and runs of a page look.
//
// Built from a key of the theme, its brightness, the text scale, the
// revision of mention titles, the kit's font family and the to-do box size;
// the view builds it again only when the key changes. Nothing here is
// written into the document: the page styler hands these formats to the
// layout of each block as it is laid out.
#pragma once

#include <optional>

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextBlock>
#include <QTextCharFormat>

#include "editor/document/block_geometry.h"
#include "editor/document/node_format.h"
#include "kits/fenwyk/fw_font_family.h"
#include "kits/fenwyk/fw_theme.h"

namespace vellumo {

struct PageStylesheetKey {
  kits::FwTheme theme = kits::FwTheme::defaultLight();
  bool dark = false;
  double textScale = 1.0;
  int revision = 0;
  kits::FwFontFamily fontFamily = kits::FwFontFamily::notoSans;
  double boxSize = 20;
  friend bool operator==(const PageStylesheetKey&, const PageStylesheetKey&) = default;
};

// The look of a whole block before its runs' marks are applied.
struct BlockStyle {
  QFont font;
  QColor color;
  std::optional<QColor> background;  // behind code blocks
  bool monospace = false;
  bool struck = false;  // a completed to-do
};

class PageStylesheet {
 public:
  // The sizes the blocks' line heights are set for.
  static constexpr double kBaseSize = BlockGeometry::kBodySize;
  static constexpr double kCodeSize = BlockGeometry::kCodeSize;
  static constexpr double kHeading1Size = BlockGeometry::kHeading1Size;
  static constexpr double kHeading2Size = BlockGeometry::kHeading2Size;
  static constexpr double kHeading3Size = BlockGeometry::kHeading3Size;
  static constexpr int kHeadingWeight = 600;
  static constexpr int kBoldWeight = 700;
  static constexpr double kSelectionOpacity = 0.18;

  explicit PageStylesheet(PageStylesheetKey key);

  const PageStylesheetKey& key() const { return key_; }
  BlockStyle blockStyle(const QTextBlock& block) const;
  // Equal for two blocks exactly when blockStyle gives them the same look.
  static QString styleKeyOf(const QTextBlock& block);
  BlockStyle blockStyleFor(NodeKind kind, const QString& blockType, bool complete = false) const;
  // The format laid over a stored run: its marks, highlight and link drawn
  // on top of the block's style.
  QTextCharFormat runFormat(const QTextCharFormat& stored, const BlockStyle& block) const;

  QFont baseFont() const { return base_; }
  QColor textColor() const { return key_.theme.text.toQColor(); }
  QColor secondaryTextColor() const { return key_.theme.textSecondary.toQColor(); }
  QColor mutedSurface() const { return key_.theme.fieldFill.toQColor(); }
  QColor dividerColor() const { return key_.theme.divider.toQColor(); }
  QColor backgroundColor() const { return key_.theme.background.toQColor(); }
  QColor caretColor() const { return key_.theme.cursor.toQColor(); }
  // The kit text colour at 0.18.
  QColor selectionColor() const;

 private:
  QFont fontOf(const QString& family, double size, int weight) const;

  PageStylesheetKey key_;
  QString family_;
  QString mono_;
  QFont base_;
  // The block fonts other than the base one, made once.
  QFont heading1_;
  QFont heading2_;
  QFont heading3_;
  QFont quote_;
  QFont code_;
};

}  // namespace vellumo
