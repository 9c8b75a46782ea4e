// The painted parts of a search palette row: the page's icon, the
// "Archived" badge and the detail lines under a result (the mention line,
// the snippet with its matches highlighted, the count of further matches).
#pragma once

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include "kits/tessary/palette/ty_command_item.h"
#include "search/search_palette_rules.h"

namespace vellumo::SearchPieces {

// The background of highlighted matches in the theme of `context`.
QColor highlightColor(const QWidget* context);
// Runs of a title with its matches in the strong style on the highlight.
kits::TyStyledText titleRuns(const std::vector<SearchTextRun>& runs, const QWidget* context);
// 20 points: the page's own icon, else the collection or text-page icon.
kits::TyCommandPiece pageIcon(const Page& page, QPointer<QWidget> context);
kits::TyCommandPiece badge(const QString& text, QPointer<QWidget> context);
// Empty when the result has no detail line.
kits::TyCommandPiece details(const SearchResultTexts& texts, QPointer<QWidget> context);

}  // namespace vellumo::SearchPieces
