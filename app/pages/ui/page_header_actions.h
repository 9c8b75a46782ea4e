// PageHeaderActions: the page header's cover writes, for one page screen.
//
// It fills the screen's cover hooks: a new cover value (a colour, or none
// to remove the cover) written through the page alone; the cover image
// dialog, whose framed picture is stored as the page's cover attachment and
// then deleted; the cover colour dialog with the recent colours; and the
// loading of an image cover's picture. Every write's saved page goes to
// `saved`; an AppFailure goes to `failed` (the screen tells about it),
// anything else is logged under "page_view". Results that arrive after the
// screen has gone are dropped.
//
//   auto* actions = new PageHeaderActions(page.uid, services);
//   actions->fill(parts);
//   auto* screen = new PageScreen(page, parts);
//   actions->setAnchor(screen);  // the screen owns it from here
#pragma once

#include <QCoroTask>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QObject>
#include <QPointer>

#include "pages/cover_color_choice.h"
#include "pages/ui/cover_image_picker.h"
#include "platform/subscription.h"
#include "platform/task_scope.h"
#include "store/pages/page.h"

class QWidget;

namespace vellumo {

class AppFailure;
class ColorSettings;
class AttachmentArrivals;
class Clock;
class DownloadAttachment;
class FilePanels;
class PageCoverWrite;
class SetPageCover;
struct PageScreenParts;

struct PageHeaderTexts {
  QString imagesGroup = QStringLiteral("Images");
  QString coverColorTitle = QStringLiteral("Cover color");
  QString colorDialogHint = QStringLiteral(
      "Drag in the square and the bar, or type the code. Click + to save the color and use it again on other pages.");
  QString useThisColor = QStringLiteral("Use this color");
  CoverPickerTexts picker;
};

struct PageHeaderServices {
  SetPageCover* setCover = nullptr;
  PageCoverWrite* coverWrite = nullptr;
  DownloadAttachment* download = nullptr;
  // Raised when attachment files may have arrived: an image cover whose
  // file was not here yet loads again (none: it waits for a reopen).
  AttachmentArrivals* arrivals = nullptr;
  FilePanels* filePanels = nullptr;
  const Clock* clock = nullptr;
  std::filesystem::path tempFolder;
  // The page's cover value now, and whether the theme is dark.
  std::function<std::optional<std::string>()> coverValue;
  std::function<bool()> dark;
  // The recent and saved colours of the app settings (none: the colour
  // dialog offers no saved colours and nothing is remembered).
  std::shared_ptr<ColorSettings> colors;
  std::function<void(const Page&)> saved;
  std::function<void(const AppFailure&)> failed;
};

class PageHeaderActions final : public QObject {
 public:
  PageHeaderActions(std::string pageUid, PageHeaderServices services, PageHeaderTexts texts = {},
                    QObject* parent = nullptr);
  ~PageHeaderActions() override;

  // Sets the screen's setCoverValue, pickCoverImage, chooseCoverColor and
  // loadCover; they do nothing once this object is gone.
  void fill(PageScreenParts& parts);
  // The widget the dialogs open over; it becomes this object's parent.
  void setAnchor(QWidget* anchor);

  void setCoverValue(std::optional<std::string> cover);
  void pickCoverImage(bool reposition);
  void chooseCoverColor();
  void loadCover(const std::string& uid, std::function<void(QImage)> loaded);
  // The colour dialog's answer (none: cancelled), as the dialog hands it on.
  void applyColor(std::optional<kits::FwPickedColor> pick);
  // A framed cover picture from the dialog: stored, then deleted.
  void applyFramedCover(std::filesystem::path framed);

 private:
  QCoro::Task<void> guard(QCoro::Task<Page> write);
  QCoro::Task<void> storeFramed(std::filesystem::path framed);
  void startLoad(const std::string& uid, std::function<void(QImage)> loaded);
  QCoro::Task<void> loadPicture(std::string uid, int width, std::function<void(QImage)> loaded, int request);
  QCoro::Task<std::optional<std::filesystem::path>> pickImageFile();
  QCoro::Task<std::optional<std::filesystem::path>> fileOf(std::string uid);

  std::string pageUid_;
  PageHeaderServices services_;
  PageHeaderTexts texts_;
  QPointer<QWidget> anchor_;
  // The latest cover asked for, kept while its file has not arrived.
  struct WaitingCover {
    std::string uid;
    std::function<void(QImage)> loaded;
  };
  std::optional<WaitingCover> waiting_;
  int coverRequest_ = 0;
  Subscription arrivals_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
