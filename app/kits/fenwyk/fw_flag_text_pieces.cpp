/*
 * Splits a caption at each flag, keeping empty pieces, so a lone flag gives two empty strings.
 */
#include "kits/fenwyk/fw_flag_text_pieces.h"

namespace vellumo::kits {

QStringList fwFlagTextPieces(const QString& text) {
  static const char32_t flag[] = {0x1F1E7, 0x1F1F7};
  static const QString flagText = QString::fromUcs4(flag, 2);
  return text.split(flagText, Qt::KeepEmptyParts);
}

}  // namespace vellumo::kits
