// PageObjectHandler: sizes and draws the page's object characters.
//
// Mentions become chips holding their page's title; embeds become the row
// of their block: a divider line, a page-link row, the unsupported box, or
// a fixed slot for image and file blocks that their own view paints over.
// Titles and icons come from the open editor's memory, never a query.
#pragma once

#include <optional>

#include <QHash>
#include <QObject>
#include <QTextObjectInterface>

#include "editor/ui/page_editor_config.h"
#include "editor/ui/static_text_cache.h"
#include "editor/view/page_styler.h"

namespace vellumo {

class PageObjectHandler final : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)

 public:
  static constexpr qreal kEmbedSpace = 4;      // above and below every embed
  static constexpr qreal kDividerSpace = 12;
  static constexpr qreal kRowSpace = 6;        // around a page-link row
  static constexpr qreal kRowIcon = 22;
  static constexpr qreal kRowGap = 8;
  static constexpr qreal kBoxInset = 12;       // the unsupported box
  static constexpr qreal kBoxRadius = 8;
  static constexpr qreal kBoxIcon = 20;
  static constexpr qreal kAttachmentSlot = 32; // until the attachment view sizes it
  static constexpr qreal kChipPadding = 4;

  // Borrows all three, which must outlive the handler.
  PageObjectHandler(const PageStyler& styler, const PageEditorCallbacks& callbacks, const PageEditorTexts& texts);

  QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                  const QTextFormat& format) override;
  void registerWith(QTextDocument& document);
  // The height of an image or file block's slot, when its own view has one.
  using SlotHeight = std::function<std::optional<qreal>(const QTextBlock& block)>;
  void setSlotHeights(SlotHeight heights) { slotHeights_ = std::move(heights); }

  // The text a page-link row shows, and whether the page exists.
  std::pair<QString, bool> pageLinkText(const QTextBlock& block) const;
  static std::optional<std::string> linkedPageOf(const QTextBlock& block);

 private:
  QString mentionTitle(const QTextFormat& format) const;
  QSizeF embedSize(const QTextBlock& block, qreal width) const;
  void drawEmbed(QPainter& painter, const QRectF& rect, const QTextBlock& block);

  const PageStyler& styler_;
  const PageEditorCallbacks& callbacks_;
  const PageEditorTexts& texts_;
  SlotHeight slotHeights_;
  // Mention chips measured in one stylesheet, by block look and title: the
  // layout asks for every chip it lays out, again on every edit and scroll.
  mutable QHash<QString, QSizeF> chipSizes_;
  mutable std::optional<PageStylesheetKey> chipSizesFor_;
  // The chips' and rows' titles as drawn, in the same stylesheet.
  StaticTextCache titles_;
  std::optional<PageStylesheetKey> titlesFor_;
};

}  // namespace vellumo
