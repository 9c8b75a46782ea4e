// QtTranslations: Qt's own texts (standard context menus, dialog buttons) in
// the catalogue language, from Qt's installed translations.
//
// Esperanto has no Qt translation and keeps Qt's English texts, as does any
// language whose translation file is missing. European Portuguese has none
// either; it gets the Brazilian file, which is far closer than English.
#pragma once

#include <QString>
#include <string>

class QObject;
class QTranslator;

namespace vellumo {

class QtTranslations {
 public:
  // The Qt translation file for a catalogue locale name ("de", "pt_BR"), or
  // an empty text when Qt's English texts serve the locale.
  static QString fileFor(const std::string& localeName);

  // Loads the translation for the locale and installs it in the application
  // until `owner` is destroyed. Returns the installed translator, or null
  // when English serves the locale or the file is missing.
  static QTranslator* installFor(const std::string& localeName, QObject* owner);
};

}  // namespace vellumo
