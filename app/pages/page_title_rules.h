// PageTitleRules: what the title field keeps of an edit.
//
// Newlines are dropped (a pasted title runs its lines together) and the
// caret then moves into the page body; the text is cut to 300 code points
// with the caret at its end. From 280 code points on a counter shows
// "count/300" under the field.
#pragma once

#include <optional>

#include <QString>

namespace vellumo {

struct TitleEdit {
  QString text;
  bool moveToBody = false;      // a newline was typed or pasted
  std::optional<int> caret;     // where the caret goes, none to leave it
};

struct PageTitleRules {
  static constexpr int kMaxCodePoints = 300;
  static constexpr int kCounterFrom = 280;

  // The field's new text after an edit that produced `edited` from `old`.
  static TitleEdit apply(const QString& old, const QString& edited);
  static int codePoints(const QString& text);
  // "280/300" and up; empty below the threshold.
  static QString counterText(const QString& text);
};

}  // namespace vellumo
