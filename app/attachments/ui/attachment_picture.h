// AttachmentPicture: an attachment's picture in a page, fitted to the
// block's width with rounded corners. It is decoded on a worker at the
// window's width in device pixels on first paint, and kept in a cache of
// bounded size shared by every picture, so a page with many pictures never
// holds them all decoded. Clicking opens the full file in the kit's
// full-screen viewer.
#pragma once

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/task_scope.h"

namespace vellumo {

class AttachmentPicture final : public QWidget {
 public:
  static constexpr int kCornerRadius = 6;
  // Decoded pictures kept for all pictures together, in bytes.
  static constexpr qint64 kCacheBytes = qint64(160) << 20;

  // `source` is what is shown (the thumbnail or the file), `full` what the
  // viewer opens; `pixelSize` the picture's size when the row knows it.
  AttachmentPicture(std::filesystem::path source, std::filesystem::path full, std::optional<QSize> pixelSize,
                    QString label, QWidget* parent = nullptr);

  bool decodeFailed() const { return failed_; }
  // Called once when the picture cannot be decoded.
  void setOnFailed(std::function<void()> onFailed) { onFailed_ = std::move(onFailed); }
  // Whether the file's header claims more pixels than are ever decoded
  // (then nothing is decoded again, at any width).
  bool claimsTooMany() const { return tooLarge_; }
  // Called once instead of onFailed when the header claims too many pixels.
  void setOnTooLarge(std::function<void()> onTooLarge) { onTooLarge_ = std::move(onTooLarge); }
  bool isDecoded() const;
  void openViewer();
  // The bytes the shared cache holds now.
  static qint64 cachedBytes();
  int heightForWidth(int width) const override;
  bool hasHeightForWidth() const override { return true; }
  QSize sizeHint() const override;
  // Where the picture is drawn: its natural size, or fitted to the width
  // when it is wider (empty until its size is known).
  QRectF pictureRect() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QCoro::Task<void> decode(int width);
  int decodeWidth() const;
  QSizeF naturalSize() const;
  QString cacheKey(int width) const;

  std::filesystem::path source_;
  std::filesystem::path full_;
  std::optional<QSize> pixelSize_;
  bool decoding_ = false;
  bool failed_ = false;
  bool tooLarge_ = false;
  int decodedWidth_ = 0;
  std::function<void()> onFailed_;
  std::function<void()> onTooLarge_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
