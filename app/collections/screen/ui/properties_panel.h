// CollectionPropertiesPanel: the list of a collection's properties, where
// the user adds, opens, hides, reorders and deletes them; and
// PropertiesDialog, the modal dialog that frames it.
//
// The panel owns its state holder, draws its state and turns its notices
// into toasts (a deletion's with an undo). A row's handle drags the row to
// a new place; its menu moves it a step, hides it in every view or deletes
// it at once.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collections/screen/properties_controller.h"
#include "collections/screen/ui/property_dialog_texts.h"
#include "kits/tessary/ty_menu_entry.h"
#include "platform/subscription.h"

class QVBoxLayout;

namespace vellumo {

namespace kits {
class TyDialog;
class TyListRow;
}  // namespace kits

class CollectionPropertiesPanel final : public QWidget {
 public:
  // Its least width in the properties dialog; it fills what it is given.
  static constexpr int kWidth = 420;

  // Shares the holder and closes it when the panel goes; `onMissing` runs
  // when the collection cannot be found.
  CollectionPropertiesPanel(std::shared_ptr<PropertiesController> controller, PropertyDialogTexts texts,
                            PropertyDialogHosts hosts, std::function<void()> onMissing, QWidget* parent = nullptr);
  ~CollectionPropertiesPanel() override;

  PropertiesController& controller() const { return *controller_; }
  std::vector<kits::TyMenuEntry> rowMenu(int index);
  // Moves the property at `from` to `to`, counted once it has been taken out.
  void reorder(int from, int to);
  // The row that a drag at `globalY` would drop on, counted without the
  // dragged one.
  int dropIndex(int dragged, int globalY) const;
  kits::TyListRow* row(int index) const;
  // Where the drag of row `dragged` would land now; none while no drag runs.
  std::optional<int> dropTarget() const { return dropTarget_; }

  // A row's handle reports its drag here.
  void dragMoved(int index, QPoint global);
  void dragEnded(int index, QPoint global);

 private:
  void onState(const PropertiesState& state);
  void rebuild(const PropertiesState& state);
  void showNotice(const PropertiesNotice& notice);
  void openProperty(const std::string& uid);
  void placeIndicator(int dragged);

  std::shared_ptr<PropertiesController> controller_;
  PropertyDialogTexts texts_;
  PropertyDialogHosts hosts_;
  std::function<void()> onMissing_;
  QVBoxLayout* column_ = nullptr;
  QWidget* body_ = nullptr;
  QWidget* indicator_ = nullptr;
  std::vector<kits::TyListRow*> rows_;
  std::optional<PropertiesNotice> shownNotice_;
  std::optional<int> dropTarget_;
  bool missingTold_ = false;
  Subscription subscription_;
};

struct PropertiesDialog {
  // Opens the dialog over `opener`'s window, its panel under a new holder
  // for the collection; it closes itself when the collection is gone.
  static kits::TyDialog* open(QWidget* opener, const std::string& collectionUid, const PropertyDialogTexts& texts,
                              const PropertyDialogHosts& hosts);
};

}  // namespace vellumo
