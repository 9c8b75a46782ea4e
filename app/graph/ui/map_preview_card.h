// MapPreviewCard: the preview of the page selected on the map, in the map
// inspector: its icon and title, its place in the tree, its state, how many
// pages link here and from here, its first lines of text, and the buttons
// Open and Open in New Tab. The preview is asked for once when the card is
// made and not refreshed while it lives; until it arrives, or when asking
// fails, the card is empty. A page that no longer exists says only that.
#pragma once

#include <QtWidgets/QScrollArea>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <string>

#include "platform/task_scope.h"
#include "store/pages/page_preview_text.h"

namespace vellumo {

struct MapPreviewLines {
  QString title;
  QString breadcrumb;
  QString status;  // in the trash, archived, or empty
  QString counts;  // linking here · linked from here
  std::vector<QString> texts;
  QString emptyText;  // shown when there are no texts
  bool missing = false;
  QString missingText;

  // What the card shows of a preview, in the window's language.
  static MapPreviewLines of(const PagePreview& preview, const QObject* context);
};

class MapPreviewCard final : public QScrollArea {
 public:
  static constexpr int kInset = 16;
  static constexpr int kIconSize = 28;

  using Load = std::function<QCoro::Task<PagePreview>(std::string uid)>;
  using Open = std::function<void(const std::string& uid, bool newTab)>;
  MapPreviewCard(std::string uid, Load load, Open open, QWidget* parent = nullptr);

  const std::string& uid() const { return uid_; }
  bool arrived() const { return preview_.has_value(); }
  const std::optional<PagePreview>& preview() const { return preview_; }
  // Shows `preview` as if it had arrived.
  void show(PagePreview preview);

 private:
  QCoro::Task<void> fetch(Load load);
  void build();

  std::string uid_;
  Open open_;
  std::optional<PagePreview> preview_;
  TaskScope scope_;
};

}  // namespace vellumo
