// MentionPreviewCard: what the preview of a page mention shows: the page's
// icon and title with its state, its place in the tree, its first lines of
// text, and the buttons Open, Copy link and Remove link.
//
// Until the preview has arrived the card is an empty box 80 px high. A
// missing page says so and offers only Remove link (and that only in an
// editable page).
#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "l10n/app_localizations.h"
#include "l10n/vellumo_core_localizations.h"
#include "pages/mention_preview.h"
#include "store/pages/page_preview_text.h"

class QVBoxLayout;

namespace vellumo {

struct MentionPreviewTexts {
  QString untitled = QStringLiteral("Untitled");
  QString deletedPage = QStringLiteral("Deleted page");
  QString inTrash = QStringLiteral("In the Trash");
  QString archived = QStringLiteral("Archived");
  QString topLevel = QStringLiteral("Pages");
  QString missing = QStringLiteral("This page no longer exists.");
  QString empty = QStringLiteral("No text on this page yet.");
  QString open = QStringLiteral("Open");
  QString copyLink = QStringLiteral("Copy link");
  QString removeLink = QStringLiteral("Remove link");

  static MentionPreviewTexts of(const VellumoCoreLocalizations& core, const AppLocalizations& app);
};

// The words of the card for one preview, without a widget.
struct MentionPreviewLines {
  QString title;
  QString state;  // "In the Trash", "Archived" or empty
  QString path;   // empty: no path line
  bool exists = false;

  static MentionPreviewLines of(const PagePreview& preview, const MentionPreviewTexts& texts);
};

class MentionPreviewCard final : public QWidget {
 public:
  static constexpr int kInset = 12;
  static constexpr int kPendingHeight = 80;
  static constexpr int kIconSize = 20;

  MentionPreviewCard(bool canRemoveLink, std::function<void(MentionPreviewAction)> onAction,
                     MentionPreviewTexts texts = {}, QWidget* parent = nullptr);

  // None: the preview has not arrived yet.
  void setPreview(std::optional<PagePreview> preview);
  bool arrived() const { return preview_.has_value(); }

 private:
  void rebuild();

  bool canRemoveLink_;
  std::function<void(MentionPreviewAction)> onAction_;
  MentionPreviewTexts texts_;
  std::optional<PagePreview> preview_;
  QVBoxLayout* column_ = nullptr;
  QWidget* content_ = nullptr;
};

}  // namespace vellumo
