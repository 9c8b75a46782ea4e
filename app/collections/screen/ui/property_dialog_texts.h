// The texts of the properties dialog with its panel, the property dialog
// and the new-property dialog, and what the dialogs need from the
// workspace: their state holders, made per dialog, and the notice sink.
#pragma once

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "colors/ui/color_chooser_panel.h"
#include "model/properties/property_type.h"
#include "model/properties/status_group.h"

namespace vellumo {

class ColorSettings;
class NewPropertyController;
class NoticeSink;
class PropertiesController;
class PropertyController;

struct PropertyDialogTexts {
  QString untitled = QStringLiteral("Untitled");
  QString cancel = QStringLiteral("Cancel"), close = QStringLiteral("Close");
  std::function<QString(PropertyType)> typeName = [](PropertyType t) {
    return QString::fromUtf8(t.name().data(), qsizetype(t.name().size()));
  };
  QString failedTitle = QStringLiteral("Couldn't save"), failedHint;

  // The properties dialog and its panel.
  QString propertiesTitle = QStringLiteral("Properties");
  std::function<QString(const QString& collection)> panelHeading = [](const QString& c) { return c; };
  QString newProperty = QStringLiteral("New property");
  QString emptyTitle = QStringLiteral("No properties yet."), emptyMessage;
  QString edit = QStringLiteral("Edit"), hide = QStringLiteral("Hide in all views");
  QString moveUp = QStringLiteral("Move up"), moveDown = QStringLiteral("Move down");
  QString deleteProperty = QStringLiteral("Delete property");
  QString more = QStringLiteral("More property options"), dragHandle = QStringLiteral("Drag to reorder");
  QString deletedTitle = QStringLiteral("Property deleted"), deletedHint;
  QString hiddenTitle = QStringLiteral("Hidden in all views"), hiddenHint;

  // The property dialog.
  QString propertyTitle = QStringLiteral("Property"), propertyHint;
  QString nameLabel = QStringLiteral("Name"), typeLabel = QStringLiteral("Type");
  QString typeChangeHint, typeLocked;
  std::function<QString(int count, const QString& type)> typeWarning = [](int n, const QString&) {
    return QString::number(n);
  };
  QString save = QStringLiteral("Update");
  QString savedTitle = QStringLiteral("Property updated"), savedHint;
  QString relationHeading = QStringLiteral("Relation");
  std::function<QString(const QString& collection)> relationOneWay = [](const QString& c) { return c; };
  std::function<QString(const QString& collection, const QString& property)> relationTwoWay =
      [](const QString& c, const QString& p) { return c + QStringLiteral(", ") + p; };
  QString legacyHeading = QStringLiteral("Old values");
  std::function<QString(int count)> legacyCount = [](int n) { return QString::number(n); };
  QString legacyView = QStringLiteral("View"), legacyDiscard = QStringLiteral("Discard"), legacyListHint;
  QString legacyDiscardTitle;
  std::function<QString(int count)> legacyDiscardBody = [](int n) { return QString::number(n); };
  QString legacyKeep = QStringLiteral("Keep");
  // The options editor.
  QString optionsHeading = QStringLiteral("Options"), noOptions = QStringLiteral("No options yet.");
  std::function<QString(StatusGroup)> groupName = [](StatusGroup g) {
    return g == StatusGroup::todo ? QStringLiteral("To do") : g == StatusGroup::doing ? QStringLiteral("In progress")
                                                                                      : QStringLiteral("Done");
  };
  QString newOption = QStringLiteral("New option"), renameOption = QStringLiteral("Rename option");
  QString optionNameLabel = QStringLiteral("Option name"), addOptionConfirm = QStringLiteral("Add"),
          renameConfirm = QStringLiteral("Save");
  QString colorLabel = QStringLiteral("Color"), groupLabel = QStringLiteral("Group"),
          deleteOption = QStringLiteral("Delete option"), optionActions = QStringLiteral("Option actions");
  // A colour's name (none: no colour), and how a stored colour is read out.
  std::function<QString(const std::optional<std::string>& color)> colorName = [](const std::optional<std::string>& c) {
    return c ? QString::fromStdString(*c) : QStringLiteral("None");
  };
  std::function<QString(const std::optional<std::string>& color)> colorDescription = colorName;
  // The colour popover of an option and the colour dialog it opens.
  ColorChooserTexts optionColor{
      .title = QStringLiteral("Color"),
      .hint = QStringLiteral("The tag's background."),
      .dialog = {.title = QStringLiteral("Color"),
                 .message = QStringLiteral("Drag in the square and the bar, or type the code. Click + to save the "
                                           "color and use it again on other pages."),
                 .confirmLabel = QStringLiteral("Use this color")}};
  // Number format and date settings; samples in `locale`.
  std::string locale = "en";
  QString numberHeading = QStringLiteral("Format");
  std::function<QString(const std::string& format)> formatName = [](const std::string& f) {
    return QString::fromStdString(f);
  };
  QString currencyLabel = QStringLiteral("Currency"), decimalsLabel = QStringLiteral("Decimal places");
  QString automaticDecimals = QStringLiteral("Automatic");
  std::function<QString(int)> wholeNumber = [](int n) { return QString::number(n); };
  QString dateHeading = QStringLiteral("When filling in");
  QString endLabel = QStringLiteral("End date"), endHint, timeLabel = QStringLiteral("Include time"), timeHint;

  // The new-property dialog.
  QString newPropertyHint, create = QStringLiteral("Create");
  QString targetLabel = QStringLiteral("Collection"), twoWayLabel = QStringLiteral("Both ways"), twoWayHint;
  QString noTargets, tooMany;
  // The names of a new status's first options: to do, doing and done.
  std::vector<std::string> statusOptionNames{"To do", "In progress", "Done"};
};

// Each dialog makes its own state holder and closes it when it goes.
struct PropertyDialogHosts {
  std::function<std::shared_ptr<PropertiesController>(const std::string& collectionUid)> properties;
  std::function<std::shared_ptr<PropertyController>(const std::string& propertyUid)> property;
  std::function<std::shared_ptr<NewPropertyController>(const std::string& collectionUid)> newProperty;
  // The undo of a deletion; runs on after the dialog has gone.
  std::function<void(const std::string& propertyUid)> restoreProperty;
  // Opens a page in a new tab; absent: the legacy list's rows are inert.
  std::function<void(const std::string& pageUid)> openInNewTab;
  NoticeSink* notices = nullptr;  // may be null
  // The recent and saved colours the option colours offer (may be null).
  std::shared_ptr<ColorSettings> colors;
};

}  // namespace vellumo
