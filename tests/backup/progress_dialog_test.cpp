// The progress dialog of a long step, offscreen: updates, the cancel that
// reaches the step's token once, and closing once however it closes.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include "backup/cancel_token.h"
#include "backup/ui/progress_dialog_handle.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/kit_test_window.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_dialog.h"

namespace vellumo {
namespace {

using kits::kit_test::settle;

class ProgressDialog : public kits::kit_test::KitWindowTest {
 protected:
  kits::OverlayHost* host() { return kits::OverlayHost::of(&window); }
};

TEST_F(ProgressDialog, ShowsProgressAndCancelsTheStepOnce) {
  CancelToken token;
  int cancels = 0;
  token.addCallback([&] { ++cancels; });
  auto handle = ProgressDialogHandle::show(&window, "Backing up…", [&] { token.cancel(); });
  settle();
  ASSERT_TRUE(handle->isOpen());
  auto* dialog = handle->dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(host()->currentRoute(), dialog);
  EXPECT_FALSE(dialog->isDismissible());
  EXPECT_FALSE(handle->value().has_value());  // indeterminate at first
  EXPECT_FALSE(dialog->percentLabel()->isVisible());

  handle->update(0.25, QStringLiteral("Attachments"));
  settle();
  EXPECT_EQ(handle->value(), 0.25);
  EXPECT_EQ(handle->label(), QStringLiteral("Attachments"));
  EXPECT_TRUE(dialog->percentLabel()->isVisible());
  EXPECT_TRUE(dialog->percentLabel()->text().startsWith("25")) << dialog->percentLabel()->text().toStdString();
  handle->update(0.5);  // the label stays
  EXPECT_EQ(handle->label(), QStringLiteral("Attachments"));

  ASSERT_EQ(dialog->actionButtons().size(), 1u);
  EXPECT_EQ(dialog->actionButtons()[0]->label(), QStringLiteral("Cancel"));
  QTest::mouseClick(dialog->actionButtons()[0], Qt::LeftButton);
  settle();
  QTest::keyClick(dialog, Qt::Key_Escape);
  settle();
  EXPECT_EQ(cancels, 1);
  EXPECT_TRUE(token.isCancelled());
  EXPECT_TRUE(handle->cancelling());
  EXPECT_TRUE(dialog->actionButtons()[0]->states().disabled);
  EXPECT_TRUE(handle->isOpen());  // the step closes it, not the cancel

  handle->close();
  settle();
  EXPECT_FALSE(handle->isOpen());
  EXPECT_EQ(host()->currentRoute(), nullptr);
  handle->close();  // again: nothing
  EXPECT_FALSE(handle->isOpen());
}

TEST_F(ProgressDialog, AHandleWhoseDialogWentAnotherWayClosesQuietly) {
  auto handle = ProgressDialogHandle::show(&window, "Restoring…");
  settle();
  auto* dialog = handle->dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->actionButtons().empty());  // no cancel without a handler
  // Another dialog on top, then this one removed from under it.
  auto other = ProgressDialogHandle::show(&window, "Exporting…");
  settle();
  host()->removeRoute(dialog);
  settle();
  EXPECT_FALSE(handle->isOpen());
  handle->close();
  settle();
  EXPECT_EQ(host()->currentRoute(), other->dialog());
  other->close();
  settle();
  EXPECT_EQ(host()->currentRoute(), nullptr);
}

}  // namespace
}  // namespace vellumo
