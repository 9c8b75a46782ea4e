// The words of the value editors, filled from the app's catalogues where the
// editors are opened; the defaults are the English ones.
#pragma once

#include <QtCore/QString>

#include <functional>
#include <string>

namespace vellumo {

// Plain strings are used as they stand; phrases with a name or shortcut in them are functions, so
// each language can put the inserted words where its grammar needs them. A function member must
// hold a callable, since calling an empty std::function throws. A member left unset keeps its
// English default, so a field added here also needs a line in valueEditorTexts to be translated.
struct ValueEditorTexts {
  QString textHint = QStringLiteral("Plain text, no formatting.");
  QString valuePlaceholder = QStringLiteral("Value");
  // (the keep shortcut, the line-break shortcut)
  std::function<QString(const QString&, const QString&)> textKeys = [](const QString& save, const QString& line) {
    // Given Enter and Shift+Enter this reads: Enter saves; Shift+Enter adds a line break.
    return save + QStringLiteral(" saves; ") + line + QStringLiteral(" adds a line break.");
  };
  // The number editor's subtitle while it has no formatted number to show.
  QString numberHint = QStringLiteral("Use a comma or a period for decimals.");
  QString notANumber = QStringLiteral("This isn't a number.");
  QString urlHint = QStringLiteral("A web or email address.");
  QString urlPlaceholder = QStringLiteral("https://example.com");
  // Shown as the field's error while isValidUrlText refuses the text, so it has to agree with the
  // forms that check accepts.
  QString urlInvalid = QStringLiteral("Use an address that starts with http://, https:// or mailto:.");
  QString open = QStringLiteral("Open");
  QString done = QStringLiteral("Done");
  QString clear = QStringLiteral("Clear");
  QString selectHint = QStringLiteral("Pick an option or create one.");
  QString multiSelectHint = QStringLiteral("Check as many as you like.");
  QString optionSearch = QStringLiteral("Search or create");
  QString noOptions = QStringLiteral("No options yet.");
  std::function<QString(const QString&)> createNamed = [](const QString& name) {
    // For the name Rome this gives Create "Rome", the quotes marking where the typed name starts
    // and ends.
    return QStringLiteral("Create \"") + name + QStringLiteral("\"");
  };
  QString groupTodo = QStringLiteral("To do"), groupDoing = QStringLiteral("In progress"),
          groupDone = QStringLiteral("Done");
  QString untitled = QStringLiteral("Untitled");
  QString dateHint = QStringLiteral("The day and, if you like, the time and the end.");
  QString dateLabel = QStringLiteral("Date"), startLabel = QStringLiteral("Start"), endLabel = QStringLiteral("End");
  QString choose = QStringLiteral("Choose");
  QString calendarLabel = QStringLiteral("Calendar. Arrow keys change the day; Enter picks it.");
  // The placeholder and the error share the 13:30 sample, so change them together.
  QString timeLabel = QStringLiteral("Time"), timePlaceholder = QStringLiteral("13:30"),
          timeInvalid = QStringLiteral("Use the 13:30 format.");
  QString hasEnd = QStringLiteral("End date"), hasTime = QStringLiteral("Include time");
  QString todayOnCreate = QStringLiteral("Today, when the entry is created");
  QString todayHint = QStringLiteral("Each new entry from this template gets that day's date.");
  QString relationHint = QStringLiteral("Check the linked entries. The other side follows.");
  QString relationOneWayHint = QStringLiteral("Check the linked entries.");
  std::function<QString(const QString&)> relationTarget = [](const QString& collection) {
    return QStringLiteral("Entries in ") + collection;
  };
  QString relationSearch = QStringLiteral("Search or create an entry");
  QString relationEmpty = QStringLiteral("The linked collection has no entries yet.");
  std::function<QString(const QString&)> relationOpen = [](const QString& name) { return QStringLiteral("Open ") + name; };
  QString archived = QStringLiteral("Archived");
  bool weekStartsMonday = true;  // the locale's first day of the week; Sunday otherwise
  // valueEditorTexts derives weekStartsMonday from the locale, so code that sets one by hand
  // should set the other to match.
  std::string locale = "en";
};

}  // namespace vellumo
