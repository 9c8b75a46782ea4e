// The settings dialog in a window, driven by clicks: a change is written
// only on "Update", leaving with unsaved edits asks first, a failed write
// keeps the edit, and the lock's rows say it is not available here.
#include "settings/ui/dialog/settings_dialog.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "kits/fenwyk/fw_config.h"
#include "kits/runtime/license_registry.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "kits/tessary/ui/ty_dropdown.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_form_row.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "kits/tessary/workspace/ui/ty_settings_layout.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "settings/app_preferences.h"
#include "settings/app_settings_model.h"
#include "settings/fields/appearance_model.h"
#include "settings/fields/privacy_model.h"
#include "settings/lock/lock_authenticator.h"
#include "settings/settings_store.h"
#include "settings/ui/dialog/licenses_dialog.h"
#include "ui_services/notice.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"
#include "support/manual_time.h"
#include "support/settle_events.h"
#include "settings/settings_dialog_world.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::settleEvents;

// Finds a descendant by object name that also has the wanted type and is not hidden within the
// window. Several widgets can share a name, so the search goes on past those that do not fit.
// Returns null when none does, which some tests use to show that a control is absent.
template <typename T>
T* named(const QWidget* root, const char* name) {
  for (QWidget* child : root->findChildren<QWidget*>(QString::fromLatin1(name))) {
    // isVisibleTo asks about hiding between the child and its window, not whether the window
    // itself is on screen.
    if (auto* found = dynamic_cast<T*>(child); found && found->isVisibleTo(root->window())) return found;
  }
  return nullptr;
}

// Reads the kit's own state, which is what the control shows; the pointer must not be null.
bool enabled(const kits::TyInteractive* control) { return !control->states().disabled; }

// The world is a base class, so it outlives the destructor body below: the dialog is gone before
// the window, preferences and timers it uses.
class SettingsDialogTest : public ::testing::Test, protected testing::SettingsDialogWorld {
 protected:
  ~SettingsDialogTest() override {
    // Harmless when a test has already closed the dialog, because the QPointer is null by then.
    delete dialog.data();
    settle();
  }

  void open(SettingsSectionId first = SettingsSectionId::appearance) {
    dialog = SettingsDialog::open(&window, deps(), first);
    // A failed ASSERT returns from this helper, not from the test, which then carries on.
    ASSERT_TRUE(dialog);
    settleEvents();
  }
  void click(QWidget* widget) {
    ASSERT_TRUE(widget);
    QTest::mouseClick(widget, Qt::LeftButton);
    settle();
  }
  // Posted events and the deletes routes leave behind.
  static void settle() {
    settleEvents();
    // Processing events does not by itself deliver deletes posted with deleteLater at the same
    // loop level, so they are sent here. Without this a closed dialog could linger and the
    // QPointer would not turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Looked up afresh on each call, since the dialog may replace its widgets. Null on a page
  // without a footer.
  kits::TyButton* update() { return named<kits::TyButton>(dialog, "settings-update"); }
  // The leave-without-saving question on screen, if any.
  kits::TyButton* questionButton(const QString& label) {
    // Searches the whole window, because the question need not be a child of the settings dialog.
    // Hidden dialogs are passed over, and null means that no such button is on screen.
    for (QWidget* child : window.findChildren<QWidget*>()) {
      auto* asked = dynamic_cast<kits::TyDialog*>(child);
      if (!asked || !asked->isVisible()) continue;
      for (kits::TyButton* button : asked->actionButtons()) {
        if (button->label() == label) return button;
      }
    }
    return nullptr;
  }
  // The labels and descriptions of the page's rows.
  QStringList rowTexts() {
    QStringList texts;
    for (QWidget* child : dialog->page()->findChildren<QWidget*>()) {
      auto* row = dynamic_cast<kits::TyFormRow*>(child);
      if (!row) continue;
      // Two entries per row, the label and then the description, read from the accessible texts. A
      // caller that counts a text therefore counts it in either place.
      texts << row->labelColumn()->accessibleName() << row->labelColumn()->accessibleDescription();
    }
    return texts;
  }
  int questionsShown() {
    int shown = 0;
    for (QWidget* child : window.findChildren<QWidget*>()) {
      auto* asked = dynamic_cast<kits::TyDialog*>(child);
      if (asked && asked->isVisible()) ++shown;
    }
    return shown;
  }

  // Turns null when the dialog is deleted, which is how the tests see that it has closed.
  QPointer<SettingsDialog> dialog;
};

TEST_F(SettingsDialogTest, OpensWithSixSectionsOnceAndWritesOnlyOnUpdate) {
  open();
  for (const char* name : {"appearance", "editor", "privacy", "data", "account", "more"}) {
    EXPECT_TRUE(dialog->settingsLayout()->row(QString::fromLatin1(name))) << name;
  }
  EXPECT_EQ(SettingsDialog::openCount(), 1);
  // A second open returns null while the first dialog is up, and the count stays at one.
  EXPECT_FALSE(SettingsDialog::open(&window, deps(), SettingsSectionId::more)) << "one at a time";

  EXPECT_FALSE(enabled(update()));
  auto* showRecent = named<kits::TySwitch>(dialog, "settings-show-recent");
  click(showRecent);
  EXPECT_FALSE(showRecent->value());
  EXPECT_TRUE(prefs.values.empty()) << "an edit writes nothing";
  ASSERT_TRUE(enabled(update()));
  click(update());
  // The value is in the store as soon as the click has settled, but the dialog stays in its saving
  // state until the timers move on. Both the button and the edited switch are disabled in between.
  EXPECT_EQ(prefs.values["home_show_recent"], "false");
  EXPECT_FALSE(enabled(update())) << "saving";
  EXPECT_FALSE(enabled(showRecent)) << "every control is disabled while saving";
  timers.advance(300ms);
  settleEvents();
  EXPECT_EQ(notices, std::vector<QString>{"Setting updated"});
  // The settings are reloaded once, after the successful write.
  EXPECT_EQ(reloads, 1);
  EXPECT_FALSE(enabled(update()));
  EXPECT_TRUE(enabled(showRecent));
}

// The language change arrives in the middle of a save. The dialog must take the new texts without
// losing the end of that save: the switch becomes usable again and one notice appears, not two.
TEST_F(SettingsDialogTest, ALanguageSavedWhileOpenSpeaksOnTheDialogAtOnce) {
  open();
  click(named<kits::TySwitch>(dialog, "settings-show-recent"));
  click(update());
  // The window takes the new language while the write is still going.
  LocalizationScope::install(&window, Locale{"de"});
  QEvent changed(QEvent::LanguageChange);
  // sendEvent delivers at once and does not take ownership, so an event on the stack is fine.
  QCoreApplication::sendEvent(&window, &changed);
  settle();
  timers.advance(300ms);
  settle();
  const QString german = AppLocalizations::of(&window).propertyUpdate();
  // Makes sure that the German label differs from the English one; otherwise the next checks would
  // prove nothing.
  ASSERT_NE(german, "Update");
  ASSERT_TRUE(update());
  EXPECT_EQ(update()->label(), german);
  EXPECT_EQ(dialog->currentSection(), SettingsSectionId::appearance);
  EXPECT_TRUE(enabled(named<kits::TySwitch>(dialog, "settings-show-recent"))) << "the saved field is ready again";
  EXPECT_EQ(notices.size(), 1u);
}

// The font is provided on the window a second time while the dialog is open, and the page has to
// find the new value.
TEST_F(SettingsDialogTest, AFontSavedWhileOpenShowsOnTheDialogAtOnce) {
  kits::FwConfig::provide(&window, kits::FwConfig::appRoot(kits::FwFontFamily::notoSans));
  open();
  kits::FwConfig::provide(&window, kits::FwConfig::appRoot(kits::FwFontFamily::manrope));
  settle();
  EXPECT_EQ(kits::FwConfig::of(dialog->page()).fontFamily, kits::FwFontFamily::manrope);
}

TEST_F(SettingsDialogTest, ADropdownChoiceChangesWhatThePageShowsBeforeItIsSaved) {
  open();
  auto* theme = named<kits::TyDropdown>(dialog, "settings-theme");
  click(theme);
  // Asked for after the click, which is what opens the menu.
  kits::TyMenuPopup* menu = theme->menu();
  ASSERT_TRUE(menu);
  menu->activate(1);  // Dark
  settleEvents();
  EXPECT_EQ(theme->chosenIndex(), 1);
  auto* description = named<QLabel>(dialog, "settings-theme-description");
  // The description already follows the choice of index 1, while the store still has no
  // theme_mode.
  EXPECT_TRUE(description->text().startsWith("Uses a theme with a dark background")) << description->text().toStdString();
  EXPECT_FALSE(prefs.values.contains("theme_mode"));
  EXPECT_TRUE(enabled(update()));
}

// A refused switch leaves both the section and the edit as they were. Leaving without saving drops
// the edit and then goes to the section that was asked for.
TEST_F(SettingsDialogTest, ASectionSwitchWithUnsavedEditsAsksFirst) {
  open();
  click(named<kits::TySwitch>(dialog, "settings-show-recent"));
  click(dialog->settingsLayout()->row("editor"));
  EXPECT_EQ(dialog->currentSection(), SettingsSectionId::appearance);
  // Asked once, also when asked again meanwhile.
  dialog->selectSection(SettingsSectionId::data);
  settleEvents();
  EXPECT_EQ(questionsShown(), 1);
  click(questionButton("Keep Editing"));
  EXPECT_EQ(dialog->currentSection(), SettingsSectionId::appearance);
  EXPECT_TRUE(dialog->anyDirty());

  click(dialog->settingsLayout()->row("data"));
  click(questionButton("Leave Without Saving"));
  EXPECT_EQ(dialog->currentSection(), SettingsSectionId::data);
  EXPECT_FALSE(dialog->anyDirty());
  EXPECT_TRUE(prefs.values.empty());
  // From a page without a field, a switch never asks.
  click(dialog->settingsLayout()->row("more"));
  // The edit was dropped on leaving the appearance page, so nothing is left to ask about.
  EXPECT_EQ(dialog->currentSection(), SettingsSectionId::more);
  EXPECT_EQ(questionsShown(), 0);
}

TEST_F(SettingsDialogTest, ClosingWithUnsavedEditsAsksAndKeepsOrDropsThem) {
  open(SettingsSectionId::editor);
  click(named<kits::TySwitch>(dialog, "settings-editor-markdown"));
  dialog->requestClose();
  settleEvents();
  click(questionButton("Keep Editing"));
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->anyDirty());
  // After keeping the edit, a second request has to ask again.
  dialog->requestClose();
  settleEvents();
  click(questionButton("Leave Without Saving"));
  // click() also runs the pending deletes, so the pointer is null here and the open count is back
  // to zero.
  EXPECT_FALSE(dialog);
  EXPECT_EQ(SettingsDialog::openCount(), 0);
  EXPECT_TRUE(prefs.values.empty());
}

// The failed write must leave the user where they were: the edit stays, the state is not reloaded,
// and Update can be pressed again.
TEST_F(SettingsDialogTest, AFailedWriteShowsTheErrorAndKeepsTheFieldDirty) {
  prefs.failingWrites.insert("home_show_recent");
  open();
  click(named<kits::TySwitch>(dialog, "settings-show-recent"));
  click(update());
  timers.advance(300ms);
  settleEvents();
  EXPECT_EQ(notices, std::vector<QString>{"Couldn’t update the setting. Try again."});
  EXPECT_EQ(reloads, 0);
  EXPECT_TRUE(dialog->anyDirty());
  EXPECT_TRUE(enabled(update())) << "ready for another try";
}

TEST_F(SettingsDialogTest, TheLockRowsSayTheyAreNotAvailableHereWhileCrashReportsStillWork) {
  open(SettingsSectionId::privacy);
  ASSERT_TRUE(named<QWidget>(dialog, "settings-privacy-unavailable"));
  auto* lockSwitch = named<kits::TySwitch>(dialog, "settings-privacy-lock");
  auto* timeout = named<kits::TyDropdown>(dialog, "settings-privacy-timeout");
  EXPECT_FALSE(lockSwitch->value());
  EXPECT_FALSE(enabled(lockSwitch));
  EXPECT_FALSE(enabled(timeout));
  // Two rows carry the text, matching the two disabled lock controls, the switch and the timeout.
  EXPECT_EQ(rowTexts().count("Not available on this computer"), 2);
  auto* crashReports = named<kits::TySwitch>(dialog, "settings-privacy-diagnostics");
  ASSERT_TRUE(enabled(crashReports));
  click(crashReports);
  click(update());
  timers.advance(300ms);
  settleEvents();
  // The click turns a switch that was on to off, and saving passes this on although the lock
  // controls on the same page stay disabled.
  EXPECT_FALSE(diagnostics.on);
  EXPECT_EQ(notices, std::vector<QString>{"Setting updated"});
}

TEST_F(SettingsDialogTest, TheDataPageShowsTheOverviewAndTheCounts) {
  // The overview is filled before opening so that the page finds it; 50 seconds is still shown as
  // "just now".
  overview.lastBackupAt = clock.now() - 50s;
  overview.reminderEnabled = false;
  // Pages first, then attachments: 2048 and 1024 bytes show as 2 KB and 1 KB, with 3 KB as their
  // sum.
  overview.sizes = {2048, 1024};
  open(SettingsSectionId::data);
  settleEvents();
  auto* storage = named<QLabel>(dialog, "settings-data-storage");
  ASSERT_TRUE(storage);
  EXPECT_EQ(storage->text(), "3 KB · pages 2 KB · attachments 1 KB");
  const QStringList texts = rowTexts();
  EXPECT_TRUE(texts.contains("Last backup: just now")) << texts.join(" | ").toStdString();
  EXPECT_TRUE(texts.contains("Off"));
  EXPECT_TRUE(texts.contains("Trash (3)"));
  EXPECT_TRUE(texts.contains("Archived (1)"));
  EXPECT_FALSE(named<QWidget>(dialog, "settings-data-undo")) << "no undo copy, no row";
  EXPECT_FALSE(update()) << "no footer";
}

TEST_F(SettingsDialogTest, TheLicencesListEveryRegisteredTextUnderItsPackages) {
  // The registry is shared by the whole process. Emptying it first keeps other sources out of the
  // list, and emptying it at the end keeps this one out of later tests.
  kits::LicenseRegistry::reset();
  kits::LicenseRegistry::addSource([] {
    return std::vector<kits::LicenseEntry>{{{"Alpha", "Beta"}, "Alpha licence"}, {{"Gamma"}, "Gamma licence"}};
  });
  LicensesDialog::open(&window);
  settle();
  QWidget* list = window.findChild<QWidget*>("settings-licenses");
  ASSERT_TRUE(list);
  QStringList texts;
  for (QLabel* label : list->findChildren<QLabel*>()) texts << label->text();
  // The packages of an entry are joined with a comma into one heading, followed by the licence
  // text, in the order in which the source returned them.
  EXPECT_EQ(texts, (QStringList{"Alpha, Beta", "Alpha licence", "Gamma", "Gamma licence"}));
  kits::LicenseRegistry::reset();
}

}  // namespace
}  // namespace vellumo
