// SettingsDialog: the one place where the person changes the application's
// settings — a modal route with the six sections on the left and the chosen
// section's page on the right.
//
// The appearance, editor and privacy pages edit settings fields; their
// "Update" button saves the field, and nothing is written before. Leaving a
// section with unsaved edits, or closing with any, asks "Leave without
// saving?" first (one question at a time). A save that worked reloads the
// settings state and re-arms the lock's idle timer; every outcome is told by
// a notice. At most one settings dialog is open at a time (openCount).
//
// UI thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/subscription.h"
#include "platform/task_scope.h"
#include "settings/ui/dialog/backup_reminder_dialog.h"
#include "settings/ui/dialog/data_section.h"
#include "settings/ui/dialog/more_section.h"
#include "settings/settings_form_saves.h"
#include "settings/ui/dialog/privacy_section.h"

namespace vellumo {

class AppSettingsModel;
class AppearanceModel;
class EditorPrefsModel;
class PrivacyModel;

namespace kits {
class TyButton;
class TySettingsDialog;
class TySettingsLayout;
}  // namespace kits

enum class SettingsSectionId { appearance, editor, privacy, data, account, more };

// "appearance", "editor", ...: the section's name in the navigation.
QString settingsSectionName(SettingsSectionId id);
std::optional<SettingsSectionId> settingsSectionNamed(const QString& name);

struct SettingsDialogDeps {
  // The settings state the appearance and editor fields follow; must
  // outlive the dialog.
  AppSettingsModel* settings = nullptr;
  // Each makes a new field for the dialog's life.
  std::function<std::unique_ptr<AppearanceModel>()> appearance;
  std::function<std::unique_ptr<EditorPrefsModel>()> editor;
  std::function<std::unique_ptr<PrivacyModel>()> privacy;
  // After a field saved: reload the settings state, re-arm the idle timer.
  std::function<void()> saved;
  BackupReminderDialog::Notify notify;
  bool lockAvailable = false;
  bool windows = false;
  PrivacyActions privacy_;
  // Its showTrash and showArchive run after the dialog closed.
  DataSectionDeps data;
  SettingsDialogActions more;
  // The account page; none: a placeholder.
  std::function<QWidget*(QWidget* parent)> account;
};

class SettingsDialog final : public QWidget {
 public:
  // The settings dialogs that exist now.
  static int openCount();
  // Pushes a dialog over `opener`'s window, unless one is open already.
  static SettingsDialog* open(QWidget* opener, SettingsDialogDeps deps, SettingsSectionId first);

  SettingsDialog(SettingsDialogDeps deps, SettingsSectionId first, QWidget* parent = nullptr);
  ~SettingsDialog() override;

  SettingsSectionId currentSection() const { return current_; }
  // Switches unless the current section's edits are unsaved and the person
  // keeps editing.
  void selectSection(SettingsSectionId target);
  // Closes after resolving every unsaved edit.
  void requestClose();
  void closeAfterPending(std::function<void()> then);
  bool anyDirty() const;

  kits::TySettingsLayout* settingsLayout() const { return layout_; }
  kits::TySettingsDialog* frame() const { return frame_; }
  // The current page.
  QWidget* page() const { return page_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // What the dialog does with each of its three fields alike.
  struct Field {
    std::function<bool()> dirty, saving;
    std::function<void()> revert;
    std::function<QCoro::Task<void>()> save;
    std::function<int()> revision;
    std::function<SettingsSaveStatus()> status;
    std::function<void()> close;
    int seenRevision = 0;
    Subscription following;
  };
  static std::optional<std::size_t> fieldIndexOf(SettingsSectionId id);
  void resolvePendingEdits(std::vector<std::size_t> fields, std::function<void(bool)> then);
  void pop();
  void showSections();
  void showPage();
  void showFooter();
  void onFieldChanged(std::size_t index);
  QWidget* makePage(SettingsSectionId id);

  SettingsDialogDeps deps_;
  SettingsSectionId current_;
  std::unique_ptr<AppearanceModel> appearance_;
  std::unique_ptr<EditorPrefsModel> editor_;
  std::unique_ptr<PrivacyModel> privacy_;
  std::array<Field, 3> fields_;
  Subscription settingsFollowing_;
  bool confirming_ = false;
  bool closing_ = false;
  kits::TySettingsDialog* frame_ = nullptr;
  kits::TySettingsLayout* layout_ = nullptr;
  QPointer<QWidget> page_;
  QPointer<kits::TyButton> update_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
