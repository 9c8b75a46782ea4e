// The pieces of a caption around each Brazil flag emoji (U+1F1E7 U+1F1F7),
// which the flag text draws as pictures: n flags give n + 1 pieces.
#pragma once
#include <QtCore/QStringList>
#include <QtCore/QSizeF>

namespace vellumo::kits {

QStringList fwFlagTextPieces(const QString& text);
// The flag picture's box at a caption font size s: 2s x 1.4s.
inline QSizeF fwFlagPictureSize(double fontSize) { return {2 * fontSize, 1.4 * fontSize}; }

}  // namespace vellumo::kits
