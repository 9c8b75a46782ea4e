// The shell's catalogues for the locale installed above a widget, English
// where none is installed (a screen built on its own).
#pragma once

#include "shell/shell_texts.h"

class QObject;

namespace vellumo {
ShellTexts shellTextsAt(const QObject* context);
}
