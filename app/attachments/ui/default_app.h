// Opening an attachment's file in the system's default application.
#pragma once

#include <filesystem>

namespace vellumo {

// Hands the file to the desktop (xdg-open on Linux); false when it refused.
bool openInDefaultApp(const std::filesystem::path& path);

}  // namespace vellumo
