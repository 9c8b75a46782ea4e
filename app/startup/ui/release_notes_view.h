// ReleaseNotesView: the release notes in the user's language (English where
// a version has none of its own), newest first.
//
// It loads once, when first shown, through the loader it is given (the
// application's asset by default); until then it shows three skeleton rows
// in a 120-point box. A version without notes for the language is left out.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

#include "l10n/locale.h"
#include "startup/release_notes.h"

class QVBoxLayout;

namespace vellumo {

class ReleaseNotesView final : public QWidget {
 public:
  using Loader = std::function<std::vector<ReleaseNotes>()>;
  static constexpr int kLoadingHeight = 120;

  explicit ReleaseNotesView(QWidget* parent = nullptr, Loader load = {});
  bool isLoaded() const { return loaded_; }

 protected:
  void showEvent(QShowEvent*) override;

 private:
  void load();
  void build(const std::vector<ReleaseNotes>& versions);

  Loader loader_;
  QVBoxLayout* column_;
  QWidget* loading_ = nullptr;
  bool started_ = false;
  bool loaded_ = false;
};

// The application's own release notes; never fails.
std::vector<ReleaseNotes> loadBundledReleaseNotes();

}  // namespace vellumo
