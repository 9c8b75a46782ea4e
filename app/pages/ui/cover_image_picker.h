// CoverImagePicker: the body of the cover image dialog: a hint, the
// framing area, a status line and the buttons to choose a picture and to
// use it.
//
// The framing area is 360 high: a frame as wide as the area and 160 high,
// 100 below its top, with the rest veiled. The picture is first shown at
// its cover size, centred on the frame; dragging moves it and the wheel
// zooms. "Use this image" draws the part inside the frame into a PNG of at
// most 1600 pixels across, written to the temporary folder, and hands its
// path on. Pictures are decoded and encoded on a worker.
#pragma once

#include <QCoroTask>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QImage>
#include <QWidget>

#include "pages/cover_values.h"
#include "platform/task_scope.h"

class QLabel;

namespace vellumo {
namespace kits {
class TyButton;
}

class Clock;

struct CoverPickerTexts {
  QString hint = QStringLiteral(
      "Choose an image and frame it: the frame has the size of the cover on the page. Drag to move and use the mouse "
      "wheel to zoom in or out.");
  QString tip = QStringLiteral("A landscape photo of at least 1500 × 600 pixels works best.");
  QString noImageYet = QStringLiteral("No image yet");
  QString unreadable = QStringLiteral("That image couldn’t be opened. Choose another one.");
  QString framingLabel = QStringLiteral("Cover framing. Drag to move; the mouse wheel changes the size.");
  QString chooseImage = QStringLiteral("Choose image");
  QString replaceImage = QStringLiteral("Replace");
  QString useImage = QStringLiteral("Use this image");
};

struct CoverPickerSources {
  // The image file panel: the chosen picture, none when cancelled.
  std::function<QCoro::Task<std::optional<std::filesystem::path>>()> pickImageFile;
  // The stored file of an attachment uid, none when it is not here.
  std::function<QCoro::Task<std::optional<std::filesystem::path>>(std::string uid)> fileOf;
  const Clock* clock = nullptr;
  std::filesystem::path tempFolder;
};

// The framing area on its own: the picture under the veil, moved and zoomed.
class CoverFramingArea final : public QWidget {
 public:
  static constexpr double kVeilOpacity = 0.78;
  static constexpr double kMaxZoom = 8;

  CoverFramingArea(const CoverPickerTexts& texts, QWidget* parent = nullptr);

  void setImage(QImage image);  // a null image clears it
  const QImage& image() const { return image_; }
  void setUnreadable(bool unreadable);
  // Places the next picture afresh (centred at its cover size).
  void requestFit() { fit_ = true; fitIfNeeded(); }
  const CoverFraming::Pan& pan() const { return pan_; }
  void setPan(const CoverFraming::Pan& pan);
  QRectF frameRect() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;

 private:
  void fitIfNeeded();

  QString noImageYet_;
  QString unreadableText_;
  QImage image_;
  bool unreadable_ = false;
  bool fit_ = false;
  CoverFraming::Pan pan_;
  std::optional<QPointF> dragFrom_;
};

class CoverImagePicker final : public QWidget {
 public:
  // `done` receives the framed PNG once.
  CoverImagePicker(std::optional<std::string> currentCover, CoverPickerSources sources, CoverPickerTexts texts,
                   std::function<void(std::filesystem::path)> done, QWidget* parent = nullptr);

  CoverFramingArea* area() const { return area_; }
  bool busy() const { return busy_; }
  bool unreadable() const { return unreadable_; }
  // The file panel, then the chosen picture decoded and shown.
  void pick();
  // Frames the shown picture into a PNG and hands it to `done`.
  void use();

 private:
  QCoro::Task<void> showFile(std::filesystem::path file);
  QCoro::Task<void> pickFile();
  QCoro::Task<void> useImage();
  QCoro::Task<void> openCurrent(std::string uid);
  void refresh();

  CoverPickerSources sources_;
  CoverPickerTexts texts_;
  std::function<void(std::filesystem::path)> done_;
  CoverFramingArea* area_ = nullptr;
  QLabel* status_ = nullptr;
  kits::TyButton* pick_ = nullptr;
  kits::TyButton* use_ = nullptr;
  bool busy_ = false;
  bool unreadable_ = false;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
