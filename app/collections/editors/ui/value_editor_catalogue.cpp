/*
 * Fills one ValueEditorTexts from two catalogues: the starter group names and the untitled title
 * come from the core one, the other words from the app's. Fixed words are copied as they read now,
 * while phrases with a name or shortcut in them become functions that look up the wording when
 * called. The result is a snapshot, so a later change of language needs a new call.
 */
#include "collections/editors/ui/value_editor_catalogue.h"

#include "l10n/app_localizations.h"
#include "l10n/date_formats.h"
#include "l10n/vellumo_core_localizations.h"

namespace vellumo {

ValueEditorTexts valueEditorTexts(const AppLocalizations& app, const VellumoCoreLocalizations& core) {
  ValueEditorTexts t;
  t.textHint = app.propertyTypeTextHint();
  t.valuePlaceholder = app.valueLabel();
  // The catalogue is captured by value, since the editors may call this after the reference passed
  // in here has gone.
  t.textKeys = [app](const QString& save, const QString& line) { return app.longTextKeysHint(save, line); };
  t.numberHint = app.propertyTypeNumberHint();
  t.notANumber = app.numberEditorNotANumber();
  t.urlHint = app.propertyTypeUrlHint();
  t.urlPlaceholder = app.urlEditorExample();
  t.urlInvalid = app.urlEditorInvalid();
  t.open = app.urlEditorOpen();
  t.done = app.valueEditorDone();
  t.clear = app.clearAction();
  t.selectHint = app.propertyTypeSelectHint();
  t.multiSelectHint = app.propertyTypeMultiSelectHint();
  t.optionSearch = app.optionSearchOrCreate();
  t.noOptions = app.noOptionsYet();
  t.createNamed = [app](const QString& name) { return app.createNamed(name); };
  t.groupTodo = core.starterToDo();
  t.groupDoing = core.starterInProgress();
  t.groupDone = core.starterDone();
  t.untitled = core.untitledPageTitle();
  t.dateHint = app.propertyTypeDateHint();
  t.dateLabel = app.propertyTypeDate();
  t.startLabel = app.dateEditorStart();
  t.endLabel = app.dateEditorEnd();
  t.choose = app.dateEditorChoose();
  t.calendarLabel = app.calendarKeysHint();
  t.timeLabel = app.timeOfDay();
  t.timePlaceholder = app.timeFieldHint();
  t.timeInvalid = app.timeFormatError();
  t.hasEnd = app.dateEndDate();
  t.hasTime = app.dateIncludeTime();
  t.todayOnCreate = app.templateDateTodayOnCreate();
  t.todayHint = app.templateDateTodayHint();
  t.relationHint = app.relationPickerHint();
  t.relationOneWayHint = app.relationPickerOneWayHint();
  t.relationTarget = [app](const QString& collection) { return app.entriesInCollection(collection); };
  t.relationSearch = app.relationPickerSearch();
  t.relationEmpty = app.relationPickerEmpty();
  t.relationOpen = [app](const QString& name) { return app.relationOpenEntry(name); };
  t.archived = app.pageArchivedBadge();
  t.locale = app.localeName();
  // Must follow the line above, as it reads t.locale; a first day other than Monday gives false.
  t.weekStartsMonday = DateFormats::shared().firstDayOfWeek(t.locale) == Qt::Monday;
  return t;
}

}  // namespace vellumo
