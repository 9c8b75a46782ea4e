// AttachmentBlockView: what the page editor shows for an image or file
// block: a loading skeleton until the attachment's file view is in, then
// the picture, a file card, or a muted box saying why the file cannot be
// shown ("not arrived yet" or "not found") or naming a picture too large
// to decode. A view waiting for its file
// loads again whenever the arrivals counter moves.
#pragma once

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "attachments/download_attachment.h"
#include "editor/document/attachment_block_input.h"
#include "l10n/vellumo_core_localizations.h"
#include "platform/subscription.h"
#include "platform/task_scope.h"

namespace vellumo {

class AttachmentArrivals;
class AttachmentPicture;

struct AttachmentBlockServices {
  DownloadAttachment& download;
  AttachmentArrivals& arrivals;
  VellumoCoreLocalizations texts;
  std::string localeName;
};

class AttachmentBlockView final : public QWidget {
 public:
  // placeholder: a picture whose header claims more pixels than are ever
  // decoded, shown as a box with its name.
  enum class Shown { skeleton, notArrived, notFound, picture, placeholder, fileCard };

  // The services. download and arrivals must outlive it.
  AttachmentBlockView(const AttachmentBlockServices& services, AttachmentBlockInput input, QWidget* parent = nullptr);
  ~AttachmentBlockView() override;

  Shown shown() const { return shown_; }
  bool isLoaded() const { return loaded_; }
  const std::optional<AttachmentFileView>& fileView() const { return view_; }
  // Activates the picture (the viewer) or the card (the default app).
  void activate();
  // What is shown now (the skeleton, the box, the picture or the card).
  QWidget* content() const { return content_; }
  // The picture part, while a picture is shown.
  AttachmentPicture* picture() const { return picture_; }
  QSize sizeHint() const override;

 private:
  QCoro::Task<void> load();
  void show(Shown what);
  QWidget* messageBox(const QString& text);
  // The alt text of the block, else the file's name.
  QString pictureLabel() const;
  QWidget* fileCard(const Attachment& attachment);

  AttachmentBlockServices services_;
  AttachmentBlockInput input_;
  bool loaded_ = false;
  std::optional<AttachmentFileView> view_;
  Shown shown_ = Shown::skeleton;
  QPointer<QWidget> content_;
  AttachmentPicture* picture_ = nullptr;
  Subscription arrivals_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
