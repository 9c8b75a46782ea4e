/*
 * Shows release notes as a column of labels, filled once. The constructor puts up a skeleton box,
 * the first show event queues load, and load runs the loader and has build swap the box for the
 * notes. The language is read while building, and nothing here rebuilds the column later.
 */
#include "startup/ui/release_notes_view.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QBoxLayout>

#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_skeleton_list.h"
#include "l10n/app_localizations.h"
#include "l10n/date_formats.h"
#include "l10n/localization_scope.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {
namespace {

kits::FwTextStyle muted(const QObject* context) {
  return kits::TyText::captionSecondary(context);
}

kits::FwTextStyle heading(const QObject* context) { return kits::TyText::titleStrong(context); }

kits::FwTextStyle body(const QObject* context) { return kits::TyText::body(context); }

StyledLabel* wrapped(const QString& text, StyledLabel::Style style, QWidget* parent) {
  auto* label = new StyledLabel(text, std::move(style), parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

std::vector<ReleaseNotes> loadBundledReleaseNotes() { return LoadReleaseNotes::load(LoadReleaseNotes::readResource); }

// An empty loader is replaced by the bundled one, so load can call loader_ without a test.
ReleaseNotesView::ReleaseNotesView(QWidget* parent, Loader load)
    : QWidget(parent), loader_(load ? std::move(load) : Loader(loadBundledReleaseNotes)) {
  setObjectName(QStringLiteral("release-notes"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  loading_ = new QWidget(this);
  loading_->setFixedHeight(kLoadingHeight);
  auto* box = new QVBoxLayout(loading_);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(new kits::TySkeletonList(3, loading_));
  box->addStretch(1);
  column_->addWidget(loading_);
}

void ReleaseNotesView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget gets a show event each time it is shown again. The flag is set before the timer
  // fires, so a second show in between cannot queue another load and append the notes twice.
  if (started_) return;
  started_ = true;
  // After this frame, so the dialog opens at once.
  QTimer::singleShot(0, this, [this] { load(); });
}

void ReleaseNotesView::load() {
  build(loader_());
  // Set after build, so isLoaded means that the labels are in place.
  loaded_ = true;
}

void ReleaseNotesView::build(const std::vector<ReleaseNotes>& versions) {
  // Deleting the box also takes it out of the layout, so the notes start at the top of the column.
  delete loading_;
  loading_ = nullptr;
  const AppLocalizations texts = AppLocalizations::of(this);
  const Locale locale = LocalizationScope::localeAt(this);

  column_->addWidget(wrapped(texts.releaseNotesSubtitle(), muted, this));
  if (versions.empty()) {
    column_->addSpacing(12);
    column_->addWidget(wrapped(texts.noReleaseNotes(), muted, this));
  }
  for (const ReleaseNotes& version : versions) {
    const std::vector<std::string>* items = version.itemsFor(locale);
    // Skipped before any spacing or title is added, so a version left out leaves no gap.
    if (!items) continue;
    column_->addSpacing(16);
    auto* title = wrapped(texts.versionNumber(QString::fromStdString(version.version)), heading, this);
    title->setObjectName(QStringLiteral("release-notes-version"));
    column_->addWidget(title);
    // The skeleton names the parts of the date and the locale sets their order: in American
    // English, for example, "March 5, 2024".
    const QString date = DateFormats::shared().formatSkeleton(version.date, "yMMMMd", locale.toString());
    column_->addWidget(wrapped(date, muted, this));
    column_->addSpacing(8);
    for (const std::string& item : *items) {
      auto* row = new QHBoxLayout;
      row->setSpacing(0);
      // The bullet is a label of its own, so the wrapped lines of a long item align under its text
      // and not under the bullet. The text's stretch of 1 gives it the rest of the row.
      auto* bullet = new StyledLabel(QStringLiteral("• "), body, this);
      bullet->setAlignment(Qt::AlignTop);
      row->addWidget(bullet, 0, Qt::AlignTop);
      row->addWidget(wrapped(QString::fromStdString(item), body, this), 1);
      column_->addLayout(row);
      column_->addSpacing(4);
    }
  }
  // Takes up the spare height, which would otherwise spread between the labels.
  column_->addStretch(1);
}

}  // namespace vellumo
