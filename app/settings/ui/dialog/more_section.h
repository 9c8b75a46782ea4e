// MoreSection: the settings dialog's last page — about, release notes,
// credits, licences, the community, reporting a problem and the maker's
// website, each a row that runs the shell's action.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>

namespace vellumo {

// What the rows run; empty: the row is disabled.
struct SettingsDialogActions {
  std::function<void()> about, releaseNotes, credits, licenses, community, reportProblem;
  // The second lines of the community and report rows.
  QString communityPath, contactAddress;
};

class MoreSection final : public QWidget {
 public:
  explicit MoreSection(const SettingsDialogActions& actions, QWidget* parent = nullptr);
};

}  // namespace vellumo
