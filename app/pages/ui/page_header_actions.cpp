/*
 * Connects the page header's cover controls with the services that store, pick and load covers.
 * fill hands the screen its callbacks; the picker and colour dialogs need setAnchor to have been
 * called first. Writes of a new cover run through guard, which reports the saved page or the
 * failure. Loads are numbered, and one whose file has not arrived is remembered in waiting_ and
 * started again when the arrivals change.
 */
#include "pages/ui/page_header_actions.h"

#include <QWidget>

#include <cmath>
#include <exception>
#include <system_error>

#include "attachments/attachment_availability.h"
#include "attachments/download_attachment.h"
#include "attachments/image_files.h"
#include "attachments/set_page_cover.h"
#include "attachments/sources/import_sources.h"
#include "colors/color_settings.h"
#include "colors/ui/color_dialog.h"
#include "log/diagnostic_log.h"
#include "pages/cover_values.h"
#include "pages/ui/cover_dialog.h"
#include "pages/ui/page_screen.h"
#include "platform/cross_thread_call.h"
#include "store/pages/page_cover_write.h"
#include "store/write/app_failure.h"

namespace vellumo {
namespace {

constexpr const char* kPageViewArea = "page_view";

// The picker's sources call back into the actions only while they exist.
QCoro::Task<std::optional<std::filesystem::path>> noFile() { co_return std::nullopt; }

}  // namespace

PageHeaderActions::PageHeaderActions(std::string pageUid, PageHeaderServices services, PageHeaderTexts texts,
                                     QObject* parent)
    : QObject(parent), pageUid_(std::move(pageUid)), services_(std::move(services)), texts_(std::move(texts)) {
  if (services_.arrivals != nullptr) {
    arrivals_ = services_.arrivals->subscribe([this](const ArrivalsState&) {
      // Kept waiting until a load finds the file: an arrival while a load
      // is under way starts another, whose answer is the one kept.
      if (waiting_) startLoad(waiting_->uid, waiting_->loaded);
    });
  }
}

PageHeaderActions::~PageHeaderActions() = default;

// A callback is set only when its service exists, so the others stay as the caller left them. Each
// holds a QPointer, because the parts may be called after this object is gone.
void PageHeaderActions::fill(PageScreenParts& parts) {
  QPointer<PageHeaderActions> self(this);
  if (services_.coverWrite != nullptr) {
    parts.setCoverValue = [self](std::optional<std::string> cover) {
      if (self) self->setCoverValue(std::move(cover));
    };
    parts.chooseCoverColor = [self] {
      if (self) self->chooseCoverColor();
    };
  }
  if (services_.setCover != nullptr) {
    parts.pickCoverImage = [self](bool reposition) {
      if (self) self->pickCoverImage(reposition);
    };
  }
  if (services_.download != nullptr) {
    parts.loadCover = [self](const std::string& uid, std::function<void(QImage)> loaded) {
      if (self) self->loadCover(uid, std::move(loaded));
    };
  }
}

// The anchor becomes the parent as well, so this object is deleted together with it.
void PageHeaderActions::setAnchor(QWidget* anchor) {
  anchor_ = anchor;
  setParent(anchor);
}

// Ends a write in one of three ways: the saved page goes to services_.saved, an AppFailure to
// services_.failed, and other standard exceptions to the log. Anything else thrown passes on to
// the awaiting caller.
QCoro::Task<void> PageHeaderActions::guard(QCoro::Task<Page> write) {
  try {
    const Page saved = co_await scope_.await(std::move(write));
    if (services_.saved) services_.saved(saved);
  } catch (const AppFailure& failure) {
    if (services_.failed) services_.failed(failure);
  } catch (const std::exception&) {
    DiagnosticLog::record(kPageViewArea, std::current_exception());
  }
}

void PageHeaderActions::setCoverValue(std::optional<std::string> cover) {
  if (services_.coverWrite == nullptr) return;
  auto writing = services_.coverWrite->setValue(pageUid_, std::move(cover));
  scope_.start(guard(std::move(writing)), kPageViewArea);
}

QCoro::Task<std::optional<std::filesystem::path>> PageHeaderActions::pickImageFile() {
  if (services_.filePanels == nullptr) co_return std::nullopt;
  const std::vector<std::filesystem::path> files =
      co_await scope_.await([&] { return services_.filePanels->pickImage(texts_.imagesGroup); });
  if (files.empty()) co_return std::nullopt;
  // Only the first file counts, even if the panel returns several.
  co_return files.front();
}

// None when there is no download service or no view; otherwise the view's filePath as it stands.
QCoro::Task<std::optional<std::filesystem::path>> PageHeaderActions::fileOf(std::string uid) {
  if (services_.download == nullptr) co_return std::nullopt;
  const std::optional<AttachmentFileView> view = co_await scope_.await([&] { return services_.download->call(uid); });
  if (!view) co_return std::nullopt;
  co_return view->filePath;
}

void PageHeaderActions::pickCoverImage(bool reposition) {
  if (!anchor_ || services_.setCover == nullptr) return;
  std::optional<std::string> current;
  // The current cover is read only for repositioning; a fresh pick opens the dialog with none.
  if (reposition && services_.coverValue) current = services_.coverValue();
  QPointer<PageHeaderActions> self(this);
  CoverPickerSources sources{
      .pickImageFile = [self] { return self ? self->pickImageFile() : noFile(); },
      .fileOf = [self](std::string uid) { return self ? self->fileOf(std::move(uid)) : noFile(); },
      .clock = services_.clock,
      .tempFolder = services_.tempFolder};
  CoverDialog::show(anchor_, std::move(current), std::move(sources),
                    [self](std::optional<std::filesystem::path> framed) {
                      // None means that no picture was framed, and the cover stays as it is.
                      if (self && framed) self->applyFramedCover(std::move(*framed));
                    },
                    texts_.picker);
}

void PageHeaderActions::applyFramedCover(std::filesystem::path framed) {
  scope_.start(storeFramed(std::move(framed)), kPageViewArea);
}

// The path is taken by value, so the coroutine still has it for the removal after the write has
// ended. pickCoverImage has checked setCover before the dialog that leads here.
QCoro::Task<void> PageHeaderActions::storeFramed(std::filesystem::path framed) {
  auto storing = services_.setCover->call(pageUid_, framed);
  auto guarded = guard(std::move(storing));
  // The framed file goes whatever the outcome: a stored cover has its copy.
  try {
    co_await std::move(guarded);
  } catch (...) {
    // Reached by what guard lets through. The removal must not throw here, or it would replace the
    // exception being passed on, so its error is ignored.
    std::error_code removeError;
    std::filesystem::remove(framed, removeError);
    throw;
  }
  std::error_code removeError;
  std::filesystem::remove(framed, removeError);
  // A file that is already gone sets no error, so the warning stands for a removal that failed.
  if (removeError) {
    DiagnosticLog::warn(kPageViewArea, "framed_cover_not_deleted");
  }
}

void PageHeaderActions::chooseCoverColor() {
  if (!anchor_ || services_.coverWrite == nullptr) return;
  // Without the callback the theme counts as light.
  const bool dark = services_.dark && services_.dark();
  // No cover and no callback both give the empty string to CoverColorChoice::initial.
  const std::string cover = services_.coverValue ? services_.coverValue().value_or(std::string()) : std::string();
  QPointer<PageHeaderActions> self(this);
  ColorDialog::show(anchor_,
                    {.title = texts_.coverColorTitle, .message = texts_.colorDialogHint, .confirmLabel = texts_.useThisColor},
                    CoverColorChoice::initial(cover, dark), services_.colors,
                    [self](std::optional<kits::FwPickedColor> pick) {
                      if (self) self->applyColor(std::move(pick));
                    });
}

// None leaves the cover unchanged. Otherwise the colour is remembered, if the outcome names one,
// before the cover is written through the same path as setCoverValue.
void PageHeaderActions::applyColor(std::optional<kits::FwPickedColor> pick) {
  if (!pick) return;
  const CoverColorOutcome outcome = CoverColorChoice::chosen(*pick);
  if (outcome.remembered && services_.colors) services_.colors->remember(*outcome.remembered);
  setCoverValue(outcome.cover);
}

void PageHeaderActions::loadCover(const std::string& uid, std::function<void(QImage)> loaded) {
  // A newer cover supersedes the one waiting for its file.
  waiting_.reset();
  startLoad(uid, std::move(loaded));
}

// Used by loadCover and by the arrivals callback. The latter passes a reference into waiting_,
// which loadPicture may reset; that works because loadPicture takes its uid by value.
void PageHeaderActions::startLoad(const std::string& uid, std::function<void(QImage)> loaded) {
  if (services_.download == nullptr) return;
  // Decoded at the window's width in device pixels.
  int width = 1600;
  if (anchor_ && anchor_->window() != nullptr) {
    // A window 1280 wide at a pixel ratio of 1.5 gives 1920. The 1600 above serves while there is
    // no anchor.
    width = std::max(1, int(std::lround(anchor_->window()->width() * anchor_->devicePixelRatioF())));
  }
  // Each load takes the next number; if load 5 starts while load 4 is still looking up its file,
  // load 4 stops once the lookup returns.
  scope_.start(loadPicture(uid, width, std::move(loaded), ++coverRequest_), kPageViewArea);
}

// Looks up the attachment, notes whether it still has to arrive, then decodes the file in the
// background and hands the picture over. When there is no view, no file or no readable picture,
// loaded is not called.
QCoro::Task<void> PageHeaderActions::loadPicture(std::string uid, int width, std::function<void(QImage)> loaded,
                                                 int request) {
  const std::optional<AttachmentFileView> view = co_await scope_.await([&] { return services_.download->call(uid); });
  // Only the latest load answers.
  if (request != coverRequest_) co_return;
  if (view && view->notArrived) {
    // loaded is copied, not moved, since this load goes on and may still deliver a thumbnail.
    waiting_ = WaitingCover{uid, loaded};
  } else {
    waiting_.reset();
  }
  std::optional<std::filesystem::path> source;
  // The thumbnail is preferred to the full file; with neither, source stays none.
  if (view) source = view->thumbnailPath ? view->thumbnailPath : view->filePath;
  // Not here (yet), or no row: the placeholder colour stays.
  if (!source) co_return;
  QImage image = co_await scope_.await([&] {
    // The path and width are captured by value, so the background work does not reach into this
    // coroutine's variables.
    return runInBackground([file = *source, width] { return ImageFiles::decodeAtMostWide(file, width); });
  });
  // A null image means that the file could not be decoded; the cover then keeps what it shows.
  if (!image.isNull() && loaded) loaded(std::move(image));
}

}  // namespace vellumo
