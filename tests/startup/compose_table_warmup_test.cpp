// The compose table's warm-up: one press of no key, given once to Qt's
// compose input context when a field that takes text has the focus, and
// nothing to any other input context.
#include "startup/ui/compose_table_warmup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <qpa/qplatforminputcontext.h>

namespace vellumo {
namespace {

// Stands for both a compose context and an input method's context. The two differ in nothing but
// the object name, so a difference in treatment must come from that name.
class RecordingContext final : public QPlatformInputContext {
 public:
  explicit RecordingContext(const char* name) { setObjectName(QLatin1String(name)); }
  bool filterEvent(const QEvent* event) override {
    // The cast is unchecked, so this context may be given key events only. Returning false below
    // reports the event as not consumed.
    const auto* key = static_cast<const QKeyEvent*>(event);
    presses.push_back({key->type(), key->nativeVirtualKey(), key->text()});
    return false;
  }
  struct Press {
    QEvent::Type type;
    quint32 keysym;
    QString text;
  };
  std::vector<Press> presses;
};

class ComposeTableWarmupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The layout belongs to the window, and adding the button and the field makes them its
    // children, so the window deletes both.
    auto* column = new QVBoxLayout(&window);
    column->addWidget(button);
    column->addWidget(field);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Focus starts on a widget that takes no text, so a test decides itself when a text field gets
    // it.
    button->setFocus();
  }
  static void turns() {
    // Several rounds, because handling one queued event may queue another.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  QWidget window;
  QPushButton* button = new QPushButton(QStringLiteral("Open"));
  QLineEdit* field = new QLineEdit;
};

TEST_F(ComposeTableWarmupTest, TheComposeContextGetsOnePressOfNoKeyOnceAFieldTakesText) {
  RecordingContext context("QComposeInputContext");
  // Declared after the context, so it is destroyed first, and what was started under it ends while
  // the context still exists.
  QObject owner;
  ComposeTableWarmup::start(&owner, [&context] { return &context; });
  turns();
  EXPECT_TRUE(context.presses.empty()) << "a button takes no text";

  field->setFocus();
  turns();
  ASSERT_EQ(context.presses.size(), 1u);
  EXPECT_EQ(context.presses[0].type, QEvent::KeyPress);
  EXPECT_EQ(context.presses[0].keysym, 0u) << "no keysym: no sequence starts";
  EXPECT_TRUE(context.presses[0].text.isEmpty());

  // Leaving the field and entering it again repeats the trigger, which must not bring a second
  // press.
  button->setFocus();
  field->setFocus();
  turns();
  EXPECT_EQ(context.presses.size(), 1u) << "once only";
}

TEST_F(ComposeTableWarmupTest, AFieldWithTheFocusAlreadyIsWarmedOnTheNextTurnAndAnInputMethodNever) {
  field->setFocus();
  RecordingContext compose("QComposeInputContext");
  RecordingContext method("QIBusPlatformInputContext");
  QObject owner;
  ComposeTableWarmup::start(&owner, [&compose] { return &compose; });
  ComposeTableWarmup::start(&owner, [&method] { return &method; });
  EXPECT_TRUE(compose.presses.empty()) << "not while the frame that asked is still being handled";
  turns();
  EXPECT_EQ(compose.presses.size(), 1u);
  button->setFocus();
  field->setFocus();
  turns();
  EXPECT_TRUE(method.presses.empty()) << "an input method's context is left alone";
  ComposeTableWarmup::start(&owner, [] { return nullptr; });
  turns();  // no input context at all: nothing to do, and no fault
}

}  // namespace
}  // namespace vellumo
