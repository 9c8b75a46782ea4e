/*
 * Splits a stack text into frames with one pattern applied line by line. The text lists the
 * innermost frame first, so the collected frames are reversed at the end.
 */
#include "diagnostics/stack_frames.h"

#include <algorithm>

#include <QRegularExpression>
#include <QString>

namespace vellumo {

std::vector<crash_report::StackFrame> StackFrames::of(const std::string& text) {
  // In "#0 vellumo/f+0x1 in /lib/a.so : f()" the groups are location, module path and function.
  // Without " : " the second group runs to the line's end and the location serves as function.
  static const QRegularExpression line(QStringLiteral("^#\\d+ (\\S+) in (.*?)(?: : (.*))?$"),
                                       QRegularExpression::MultilineOption);
  std::vector<crash_report::StackFrame> frames;
  auto matches = line.globalMatch(QString::fromStdString(text));
  while (matches.hasNext()) {
    const auto match = matches.next();
    crash_report::StackFrame frame;
    const auto location = match.captured(1);
    frame.inApp = location.startsWith(QStringLiteral("vellumo/"));
    frame.package = match.captured(2).toStdString();
    frame.function = match.hasCaptured(3) && !match.captured(3).isEmpty() ? match.captured(3).toStdString()
                                                                          : location.toStdString();
    frames.push_back(std::move(frame));
  }
  std::reverse(frames.begin(), frames.end());
  return frames;
}

}  // namespace vellumo
