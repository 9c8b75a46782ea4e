// The two channels only the host answers: "vellumo/files" hands over the
// files the system opened with the program, "vellumo/appearance" switches
// the program between light and dark. Neither ever answers with an error:
// a call succeeds or is not implemented.
#pragma once

#include <functional>
#include <string>

namespace vellumo {

class AppDelegate;
class MethodChannel;

// Installs the "vellumo/files" handler. With no delegate, "takeOpenedFiles"
// is answered as not implemented.
void installFilesChannel(MethodChannel& channel, AppDelegate* delegate);

// Installs the "vellumo/appearance" handler; `apply` gets true for dark.
void installAppearanceChannel(MethodChannel& channel, std::function<void(bool dark)> apply);

}  // namespace vellumo
