/*
 * Builds the page once, in the constructor, as a plain column of rows made by moreRow, and keeps
 * no state afterwards. The callbacks and second lines come from the caller's
 * SettingsDialogActions, and the titles from the localizations.
 */
#include "settings/ui/dialog/more_section.h"

#include <QtWidgets/QVBoxLayout>

#include "kits/fenwyk/ui/fw_icon.h"
#include "kits/tessary/ui/ty_list_row.h"
#include "kits/tessary/ui/ty_tooltip.h"
#include "l10n/app_localizations.h"

namespace vellumo {
namespace {

// Takes the callback by value, so the row holds its own copy and the caller's actions struct need
// not outlive the page. An empty callback is passed on as it is, which leaves the row disabled.
// The key becomes the object name and is read as Latin-1.
kits::TyListRow* moreRow(const char* key, kits::FwIcons icon, const QString& title, const QString& subtitle,
                         std::function<void()> onTap, QWidget* parent) {
  auto* row = new kits::TyListRow(title, parent);
  row->setObjectName(QString::fromLatin1(key));
  row->setLeading(new kits::FwIcon(icon, 16));
  row->setSubtitle(subtitle);
  row->setOnTap(std::move(onTap));
  return row;
}

}  // namespace

MoreSection::MoreSection(const SettingsDialogActions& a, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("settings-more"));
  // The texts are looked up from the parent when there is one, and from the page itself otherwise.
  const AppLocalizations t = AppLocalizations::of(parent ? static_cast<QObject*>(parent) : this);
  using I = kits::FwIcons;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(moreRow("settings-more-about", I::info, t.aboutApp(), t.settingsVersion(), a.about, this));
  layout->addWidget(
      moreRow("settings-more-release-notes", I::notes, t.releaseNotesTitle(), QString(), a.releaseNotes, this));
  layout->addWidget(moreRow("settings-more-credits", I::packages, t.credits(), QString(), a.credits, this));
  layout->addWidget(moreRow("settings-more-licenses", I::signDocument, t.licenses(), QString(), a.licenses, this));
  layout->addSpacing(12);
  layout->addWidget(
      moreRow("settings-more-community", I::reddit, t.redditCommunity(), a.communityPath, a.community, this));
  layout->addWidget(
      moreRow("settings-more-report", I::bug, t.reportAProblem(), a.contactAddress, a.reportProblem, this));
  auto* website = moreRow("settings-more-website", I::globe, t.orbiskWebsite(), t.orbiskWebsiteHint(), {}, this);
  kits::TyTooltip::attach(website, t.orbiskWebsiteHint());
  layout->addWidget(website);
}

}  // namespace vellumo
