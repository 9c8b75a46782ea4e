// AppearanceSection and EditorSection: the settings dialog's pages over the
// appearance and editor fields. Every control changes the edited value only
// (through apply), so the variant pickers, the font sample and the text-size
// preview show the choice before it is saved; every control is disabled
// while the field saves.
#pragma once

#include <QtWidgets/QWidget>

#include "platform/subscription.h"

class QLabel;

namespace vellumo {

class AppearanceModel;
class EditorPrefsModel;

namespace kits {
class TyDropdown;
class TySwitch;
}  // namespace kits

class AppearanceSection final : public QWidget {
 public:
  // `field` must outlive the page.
  AppearanceSection(AppearanceModel& field, QWidget* parent = nullptr);
  ~AppearanceSection() override;

 private:
  void sync();
  void rebuildChoosers();

  AppearanceModel& field_;
  QWidget* body_;
  kits::TyDropdown* theme_ = nullptr;
  QLabel* themeHint_ = nullptr;
  QWidget* lightBox_ = nullptr;
  QWidget* darkBox_ = nullptr;
  kits::TyDropdown* language_ = nullptr;
  kits::TyDropdown* font_ = nullptr;
  QLabel* sample_ = nullptr;
  kits::TySwitch* showRecent_ = nullptr;
  // The variants the pickers show, to rebuild them only when they change.
  int shownLight_ = -1, shownDark_ = -1;
  bool shownSaving_ = false;
  Subscription following_;
};

class EditorSection final : public QWidget {
 public:
  EditorSection(EditorPrefsModel& field, QWidget* parent = nullptr);
  ~EditorSection() override;

 private:
  void sync();

  EditorPrefsModel& field_;
  QWidget* body_;
  kits::TyDropdown* textSize_ = nullptr;
  QLabel* preview_ = nullptr;
  kits::TyDropdown* todoBox_ = nullptr;
  kits::TySwitch* markdown_ = nullptr;
  kits::TySwitch* restore_ = nullptr;
  Subscription following_;
};

}  // namespace vellumo
