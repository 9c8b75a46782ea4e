// EntryCellLook and its painting: the content of one cell of the entry
// table (painted by the table itself) and of an entry property's value
// (EntryCellView): an optional icon (a kit icon or the page's own), one
// text (or up to three lines), a checkbox, a folding chevron with a count,
// and an underline for an address that opens.
#pragma once

#include <QtGui/QStaticText>
#include <QtWidgets/QWidget>

#include <optional>

#include "model/collections/collection_schema.h"
#include "model/collections/collection_view_config.h"
#include "collections/screen/entry_view_rules.h"
#include "model/collections/view_entry.h"
#include "kits/fenwyk/fw_icons.h"
#include "kits/fenwyk/fw_theme.h"

namespace vellumo {

struct EntryCellLook {
  QString text;
  QString accessibleName;
  std::optional<kits::FwIcons> icon;
  QString pageIcon;            // a page's own icon value; wins over `icon`
  std::optional<bool> checkbox;  // a ticked or unticked box instead of text
  std::optional<bool> chevronCollapsed;  // a group header: right or down
  std::optional<int> count;    // a group header's count badge (999+ above)
  bool secondary = false;      // the secondary text colour (a blank title)
  bool link = false;           // an address that opens: underlined, hand pointer
  bool header = false;         // a group header's tinted background
  int maxLines = 1;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  friend bool operator==(const EntryCellLook&, const EntryCellLook&) = default;
};

// A one-line text cut to its width, kept while the text, the font and the
// width stay the same: a table paints its cells on every scroll step.
struct EntryCellElision {
  QString source, elided;
  double width = -1;
  double advance = 0;  // the elided text's width
  QStaticText laidOut;  // the elided text's layout
  QFont font;
};

// Paints a look into `rect` of `widget` (its fonts and pictures) with the
// body font and the theme's colours.
void paintEntryCell(QPainter& p, const QRectF& rect, const EntryCellLook& look, const QWidget* widget,
                    const kits::FwTheme& theme, const QFont& body, EntryCellElision& elision);

class EntryCellView final : public QWidget {
 public:
  explicit EntryCellView(QWidget* parent = nullptr);
  void setLook(EntryCellLook look);
  const EntryCellLook& look() const { return look_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  EntryCellLook look_;
  EntryCellElision elision_;
};

// "999+" from 1000 on.
QString cappedCount(int count);

// The entry's title, or `untitled` when it is blank.
QString entryDisplayTitle(const ViewEntry& entry, const QString& untitled);

// The label of a group of the view: the option's name, the checkbox words
// for a checkbox group, `noValue` for entries without a value.
QString groupLabel(const CollectionSchema& schema, const CollectionViewConfig& config, const std::string& key,
                   const ValueWords& words, const QString& noValue);

}  // namespace vellumo
