// EntryPropertiesPanel: the property rows under the title of a collection
// entry's page. The properties with a value come first; the empty ones are
// folded behind a toggle (and unfolded while no property has a value). A
// click on an editable row opens the value editor of its type under the
// row's value; a web or mail address that passes the link check opens on a
// click of its value, also while the panel is read-only. An entry template
// shows a banner first.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "collections/editors/ui/entry_value_editor.h"
#include "collections/entry_properties/entry_properties_controller.h"
#include "collections/screen/entry_view_rules.h"
#include "platform/subscription.h"
#include "ui_services/notice.h"

class QVBoxLayout;

namespace vellumo {

namespace kits {
class TyButton;
}

class EntryPropertyRow;

struct EntryPropertiesTexts {
  QString emptyValue = QStringLiteral("Empty");
  std::function<QString(int)> showEmpty = [](int n) { return QString::number(n) + QStringLiteral(" empty properties"); };
  QString hideEmpty = QStringLiteral("Hide empty ones");
  QString templateTitle = QStringLiteral("Entry template");
  QString templateHint =
      QStringLiteral("Entries created from it copy this content and these properties. It doesn't show in views.");
  QString failedTitle = QStringLiteral("Couldn't save"), failedHint = QStringLiteral("Please try again in a moment.");
  // The name of a property whose own name is blank.
  std::function<QString(PropertyType)> typeName = [](PropertyType t) {
    return QString::fromUtf8(t.name().data(), qsizetype(t.name().size()));
  };
  ValueWords words;
  std::string locale = "en";
};

class EntryPropertiesPanel final : public QWidget {
 public:
  // Shares the holder and borrows the notice sink (may be null), which must
  // outlive the panel.
  EntryPropertiesPanel(std::shared_ptr<EntryPropertiesController> controller, bool readOnly,
                       EntryPropertiesTexts texts, EntryEditServices services, NoticeSink* notices,
                       QWidget* parent = nullptr);
  ~EntryPropertiesPanel() override;

  EntryPropertiesController& controller() const { return *controller_; }
  bool showsEmpty() const { return showEmpty_; }
  void editProperty(const PropertyDef& property);
  // The rows shown now, in order (for tests).
  std::vector<EntryPropertyRow*> rows() const;

 private:
  void rebuild();
  void setValue(const PropertyDef& property, std::optional<PropertyValue> value);
  QString displayName(const PropertyDef& property) const;
  bool readOnly() const;

  std::shared_ptr<EntryPropertiesController> controller_;
  bool readOnly_;
  EntryPropertiesTexts texts_;
  EntryEditServices services_;
  NoticeSink* notices_;
  EntryViewRules rules_ = EntryViewRules::standard();
  bool showEmpty_ = false;
  QVBoxLayout* column_;
  QWidget* content_ = nullptr;
  kits::TyButton* toggle_ = nullptr;
  Subscription subscription_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
