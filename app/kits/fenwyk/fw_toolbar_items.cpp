/*
 * Works out what a text toolbar shows: which editing actions apply, what a button is called and
 * how much padding it gets at its sides. The public functions hold no state and don't call one
 * another; a caller turns an index and a count into a position, and that position into padding.
 * Standard texts are translated at each call, so they follow the translation installed at that
 * moment.
 */
#include "kits/fenwyk/fw_toolbar_items.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>

namespace vellumo::kits {
namespace {

// Qt's own texts for the standard editing actions, in the installed
// translation, without their mnemonic markers.
QString qtText(const char* context, const char* source) {
  QString text = QCoreApplication::translate(context, source);
  // Drops a lone marker and turns a doubled one into a single literal: "Cu&t" becomes "Cut", "A &&
  // B" becomes "A & B".
  text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  return text;
}

}  // namespace

FwToolbarPosition fwToolbarPosition(int index, int count) {
  // Tested first, because index 0 of 1 would otherwise count as first and lose the outer padding
  // on its right.
  if (count == 1) return FwToolbarPosition::only;
  if (index == 0) return FwToolbarPosition::first;
  if (index == count - 1) return FwToolbarPosition::last;
  return FwToolbarPosition::middle;
}

FwToolbarPadding fwToolbarPadding(FwToolbarPosition p) {
  const bool leftEdge = p == FwToolbarPosition::only || p == FwToolbarPosition::first;
  const bool rightEdge = p == FwToolbarPosition::only || p == FwToolbarPosition::last;
  return {leftEdge ? 14.5 : 9.5, rightEdge ? 14.5 : 9.5};
}

QString fwToolbarLabel(const FwToolbarItem& item) {
  if (item.label) return *item.label;
  switch (item.type) {
    case FwToolbarItemType::cut: return qtText("QLineEdit", "Cu&t");
    case FwToolbarItemType::copy: return qtText("QLineEdit", "&Copy");
    case FwToolbarItemType::paste: return qtText("QLineEdit", "&Paste");
    case FwToolbarItemType::selectAll: return qtText("QLineEdit", "Select All");
    case FwToolbarItemType::remove: return qtText("QLineEdit", "Delete").toUpper();
    case FwToolbarItemType::lookUp: return QStringLiteral("Look Up");
    case FwToolbarItemType::searchWeb: return QStringLiteral("Search Web");
    case FwToolbarItemType::share: return QStringLiteral("Share");
    case FwToolbarItemType::liveTextInput: return QStringLiteral("Scan Text");
    case FwToolbarItemType::custom: return QString();
  }
  return QString();
}

std::vector<FwToolbarItemType> fwEditorActions(const FwEditorState& s) {
  std::vector<FwToolbarItemType> out;
  if (s.hasSelection && !s.obscured && !s.readOnly) out.push_back(FwToolbarItemType::cut);
  if (s.hasSelection && !s.obscured) out.push_back(FwToolbarItemType::copy);
  if (s.clipboardHasText && !s.readOnly) out.push_back(FwToolbarItemType::paste);
  // Neither readOnly nor obscured matters here, since selecting changes no text and copies none.
  if (!s.empty) out.push_back(FwToolbarItemType::selectAll);
  return out;
}

}  // namespace vellumo::kits
