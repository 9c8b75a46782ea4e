// EntryValueEditor: edits one value of one collection entry by its
// property's type: a checkbox toggles at once; text, number and address
// values are asked for in the value prompt; options open the option editor
// dates the date editor and relations the relation editor.
// It never writes: the new value (or none, to clear it) goes to the
// caller's change callback. Created and edited times and unknown types are
// never edited.
#pragma once

#include <QCoroTask>
#include <QtCore/QRectF>
#include <QtCore/QTimeZone>

#include <functional>
#include <optional>
#include <string>

#include "model/collections/collection_schema.h"
#include "collections/editors/ui/relation_editor_ports.h"
#include "collections/editors/ui/value_editor_texts.h"
#include "model/collections/property_def.h"
#include "model/properties/property_option.h"
#include "model/properties/property_value.h"

class QWidget;

namespace vellumo {

// What the editors need of the program around them.
struct EntryEditServices {
  std::function<QCoro::Task<PropertyOption>(std::string propertyUid, std::string name)> addOption;
  // Opens a checked web or mail address in another application.
  std::function<void(const std::string& address)> openLink;
  ValueEditorTexts texts;
  RelationEditorPorts relation;
  // Opens a page of the workspace, in a new tab or not (may be absent).
  std::function<void(const std::string& pageUid, bool inNewTab)> openPage;
  // Today and the local time of the date editor.
  std::function<DateValue::Instant()> now;
  QTimeZone zone = QTimeZone::systemTimeZone();
};

struct EntryEditRequest {
  std::optional<QRectF> anchor;  // global coordinates; none: the context itself
  bool entryIsTemplate = false;
  PropertyDef property;
  QString title;  // the property's display name
  CollectionSchema schema;
  std::optional<PropertyValue> current;
  std::function<void(std::optional<PropertyValue>)> onChange;
  std::function<void()> ended;  // once the editing has ended (may be absent)
};

struct EntryValueEditor {
  // Whether `edit` does anything for the property.
  static bool edits(const PropertyDef& property);
  static void edit(QWidget* context, EntryEditRequest request, const EntryEditServices& services);
};

}  // namespace vellumo
