// An identifier label in a column of any width: shown whole at its own size
// when it fits, drawn smaller until it fits when it does not, never below
// its smallest share, and its text always the identifier itself.
#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "shell/inspector/ui/fitted_label.h"

namespace vellumo {
namespace {

TEST(FittedLabelTest, ShrinksToTheColumnDownToItsSmallestShare) {
  const QString uid = QStringLiteral("1f1cbc453d5d35aaf1aec4104eb3814f");
  QFont mono(QStringLiteral("Noto Sans Mono"));
  mono.setPixelSize(20);
  const double natural = QFontMetricsF(mono).horizontalAdvance(uid);
  struct Case {
    double room;  // the column's width against the text's natural width
    bool shrunk;
  };
  for (const Case c : {Case{1.5, false}, Case{1.0, false}, Case{0.8, true}, Case{0.65, true}, Case{0.3, true}}) {
    SCOPED_TRACE(c.room);
    FittedLabel label(uid, mono);
    label.resize(int(std::ceil(natural * c.room)) + 1, 40);
    label.show();
    const QFont& shown = label.font();
    EXPECT_EQ(label.text(), uid);
    EXPECT_EQ(shown.pixelSize() < mono.pixelSize(), c.shrunk);
    EXPECT_GE(shown.pixelSize(), int(mono.pixelSize() * FittedLabel::kSmallestShare));
    if (c.room >= FittedLabel::kSmallestShare) {
      EXPECT_LE(QFontMetricsF(shown).horizontalAdvance(uid), label.contentsRect().width());
    }
    // Wider again, it is back at its own size.
    label.resize(int(natural * 2), 40);
    EXPECT_EQ(label.font().pixelSize(), mono.pixelSize());
  }
}

}  // namespace
}  // namespace vellumo
