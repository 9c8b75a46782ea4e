/*
 * Converts between a block text and plain text.
 */
#include "model/blocks/inline_content.h"

namespace vellumo {

std::string InlineContent::toPlainText(const BlockText& text) {
  std::string plain;
  for (const auto& run : text.runs()) {
    if (const auto* textRun = std::get_if<TextRun>(&run)) {
      plain += textRun->text();
    } else if (std::holds_alternative<MentionRun>(run)) {
      // One space fills the one position a mention takes, so UTF-16 offsets agree in both forms.
      plain += ' ';
    }
  }
  return plain;
}

// normalize drops the run when `plain` is empty, leaving no runs.
BlockText InlineContent::fromText(std::string plain) { return BlockText::normalize({TextRun(std::move(plain))}); }

}  // namespace vellumo
