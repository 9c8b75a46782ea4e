// NewPropertyDialog: the dialog in which the user adds a property: a name,
// one of eleven types chosen on tiles, and for a relation the target
// collection and whether the link shows on both sides. Its state holder
// creates the property; the dialog closes with it, or stays open with a
// notice when the create is refused (the limit of properties included).
#pragma once

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collections/screen/new_property_controller.h"
#include "collections/screen/ui/property_dialog_texts.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "kits/tessary/ui/ty_interactive.h"
#include "platform/subscription.h"

class QLabel;

namespace vellumo {

class StyledLabel;

namespace kits {
class TyDropdown;
class TyFormRow;
class TySwitch;
class TyTextField;
}  // namespace kits

// A selectable tile of a property type: its icon, its name on one line
// and, when selected, a check.
class PropertyTypeTile final : public kits::TyInteractive {
 public:
  static constexpr int kHeight = 36;
  PropertyTypeTile(PropertyType type, const QString& label, QWidget* parent = nullptr);
  PropertyType type() const { return type_; }
  void setChosen(bool chosen);
  bool chosen() const { return chosen_; }
  QSize sizeHint() const override;

 private:
  void draw(QPainter& painter, const QRectF& box, const kits::TyInteractionStates& states);
  PropertyType type_;
  QString label_;
  bool chosen_ = false;
};

class NewPropertyDialog final : public kits::TyDialog {
 public:
  // The eleven types, in the order of the tiles.
  static const std::vector<PropertyType>& tileTypes();

  // Shares the holder and closes it when the dialog goes; `done` hears the
  // created property.
  NewPropertyDialog(std::shared_ptr<NewPropertyController> controller, PropertyDialogTexts texts,
                    PropertyDialogHosts hosts, std::function<void(const PropertyDef&)> done = {},
                    QWidget* parent = nullptr);
  ~NewPropertyDialog() override;

  static NewPropertyDialog* open(QWidget* opener, const std::string& collectionUid, const PropertyDialogTexts& texts,
                                 const PropertyDialogHosts& hosts, std::function<void(const PropertyDef&)> done = {});

  NewPropertyController& controller() const { return *controller_; }
  void choose(PropertyType type);
  void chooseTarget(const std::optional<std::string>& uid);
  // Sends the create event; nothing for a relation without a target.
  void create();
  // The name a create would use now.
  std::string nameToCreate() const;

  kits::TyTextField* nameField() const { return name_; }
  PropertyTypeTile* tile(PropertyType type) const;
  QWidget* relationSection() const { return relation_; }
  kits::TyDropdown* targetList() const { return target_; }
  QLabel* noTargetsCaption() const;

 private:
  void build();
  void onState(const NewPropertyState& state);
  void refresh();
  const Page* chosenTarget() const;

  std::shared_ptr<NewPropertyController> controller_;
  PropertyDialogTexts texts_;
  PropertyDialogHosts hosts_;
  std::function<void(const PropertyDef&)> done_;
  PropertyType type_ = PropertyType::text;
  std::optional<std::string> targetUid_;
  bool twoWay_ = true;
  kits::TyTextField* name_ = nullptr;
  std::vector<PropertyTypeTile*> tiles_;
  QWidget* tileGrid_ = nullptr;
  QWidget* relation_ = nullptr;
  kits::TyFormRow* targetRow_ = nullptr;
  kits::TyDropdown* target_ = nullptr;
  StyledLabel* noTargets_ = nullptr;
  kits::TySwitch* twoWaySwitch_ = nullptr;
  NewPropertyStatus lastStatus_ = NewPropertyStatus::loading;
  int lastFailure_ = 0;
  bool finished_ = false;
  Subscription subscription_;
};

}  // namespace vellumo
