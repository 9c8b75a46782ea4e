/*
 * Shows one attachment of a page as a single child widget that changes with what is known of the
 * file. The constructor puts up a skeleton and starts load(), which fetches the file's view,
 * stores it in view_ and picks the state to show. show() is the one place that swaps the child,
 * and it reads view_, so view_ must be set before any state but the skeleton and the two messages.
 * A file that has not arrived is loaded again when the arrivals change. A picture that fails or is
 * too large calls back into show() to replace itself.
 */
#include "attachments/ui/attachment_block_view.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include "attachments/attachment_availability.h"
#include "attachments/attachment_names_rules.h"
#include "attachments/image_files.h"
#include "attachments/ui/attachment_picture.h"
#include "attachments/ui/file_size_text.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/fenwyk/ui/fw_icon.h"
#include "kits/fenwyk/ui/fw_skeleton.h"

namespace vellumo {
namespace {

constexpr int kSkeletonHeight = 120;
constexpr int kRadius = 8;
constexpr int kPadding = 12;
constexpr int kIconSize = 20;

QColor colorOf(const kits::FwColor& color) { return color.toQColor(); }

// Up to `lines` lines of `text` within `width`, broken between words where
// it can, the last one elided.
QStringList wrapped(const QString& text, const QFont& font, int width, int lines) {
  QStringList out;
  QTextLayout layout(text, font);
  QTextOption option;
  // A long file name without spaces has no word boundary to break at, so it may break anywhere.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // Setting the width is what breaks the line, so it comes before the line's start and length
    // are read.
    line.setLineWidth(width);
    // The last line allowed takes all the text left and elides it. With two lines, a name that
    // needs three shows its first line whole and the rest cut with an ellipsis; a rest that fits
    // stays as it is.
    if (out.size() == lines - 1) {
      out << QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
      break;
    }
    out << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return out;
}

// The muted line saying why a file cannot be shown.
class NoticeBox final : public QWidget {
 public:
  NoticeBox(const QString& text, kits::FwIcons glyph, QWidget* parent) : QWidget(parent), text_(text) {
    auto* icon = new kits::FwIcon(glyph, kIconSize, this);
    icon->setColor(kits::FwTheme::secondaryTextColor(this));
    icon->move(kPadding, kPadding);
    // The painted text may be elided, so assistive tools get the whole of it.
    setAccessibleName(text);
    // 20 + 2 x 12 = 44 pixels, the icon with equal padding above and below.
    setFixedHeight(kIconSize + 2 * kPadding);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const kits::FwTheme theme = kits::FwTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorOf(theme.fieldFill));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.setPen(colorOf(theme.textSecondary));
    // The text starts at 44 pixels: padding, the 20 pixel icon, and padding again.
    const QRect textRect = rect().adjusted(kPadding * 2 + kIconSize, 0, -kPadding, 0);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(text_, Qt::ElideRight, textRect.width()));
  }

 private:
  QString text_;
};

// The card of a file: its icon, its name in up to two lines and its size.
class FileCard final : public QWidget {
 public:
  FileCard(QString name, QString size, std::function<void()> open, QWidget* parent)
      : QWidget(parent), name_(std::move(name)), size_(std::move(size)), open_(std::move(open)) {
    auto* icon = new kits::FwIcon(kits::FwIcons::file, kIconSize + 4, this);
    icon->move(kPadding, kPadding + 2);
    setAccessibleName(name_ + QStringLiteral(", ") + size_);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(64);
  }
  QSize sizeHint() const override {
    // The height depends on how the name wraps at the present width. The floor of 100 keeps a card
    // not yet laid out, or a very narrow one, from wrapping at a tiny or negative width.
    const int lines = int(wrapped(name_, font(), std::max(100, width() - textLeft() - kPadding), 2).size());
    // One line more than the name takes, for the size below it. With a line spacing of 17 and a
    // name of two lines, 24 + 51 + 4 gives 79.
    return {360, kPadding * 2 + fontMetrics().lineSpacing() * (lines + 1) + 4};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const kits::FwTheme theme = kits::FwTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The kit's card border is as faint as the page in the dark theme.
    painter.setPen(QPen(colorOf(theme.textSecondary.withAlpha(0.3)), 1));
    painter.setBrush(colorOf(theme.cardBackground));
    // Moved in by half a pixel so that the one-pixel border falls on whole pixels and is not cut
    // at the edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    const int width = this->width() - textLeft() - kPadding;
    const QFontMetrics metrics = fontMetrics();
    // drawText places text by its baseline, so the first line starts one ascent below the padding.
    int y = kPadding + metrics.ascent();
    painter.setPen(colorOf(theme.text));
    for (const QString& line : wrapped(name_, font(), width, 2)) {
      painter.drawText(textLeft(), y, line);
      y += metrics.lineSpacing();
    }
    painter.setPen(colorOf(theme.textSecondary));
    painter.drawText(textLeft(), y + 2, size_);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Dragging off the card before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && open_) open_();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Space) && open_) {
      open_();
      return;
    }
    // Other keys go to the base class, which lets the parent have them.
    QWidget::keyPressEvent(event);
  }

 private:
  static int textLeft() { return kPadding * 2 + kIconSize + 4; }
  QString name_;
  QString size_;
  std::function<void()> open_;
};

}  // namespace

AttachmentBlockView::AttachmentBlockView(const AttachmentBlockServices& services, AttachmentBlockInput input,
                                         QWidget* parent)
    : QWidget(parent), services_(services), input_(std::move(input)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Comes before load(), so the block has content while the file is being fetched.
  show(Shown::skeleton);
  arrivals_ = services_.arrivals.subscribe([this](const ArrivalsState&) {
    // Arrivals before the first load ends are passed over, as are those for a file already shown
    // or not found. Only a file still on its way is asked for again.
    if (loaded_ && view_ && view_->notArrived) scope_.start(load(), "attachments");
  });
  scope_.start(load(), "attachments");
}

AttachmentBlockView::~AttachmentBlockView() = default;

QCoro::Task<void> AttachmentBlockView::load() {
  std::optional<AttachmentFileView> view;
  if (input_.attachment) {
    view = co_await scope_.await([&] { return services_.download.call(*input_.attachment); });
  }
  // Both are set before show(), which builds the picture and the card from view_. A block without
  // an attachment leaves view_ empty and ends as not found.
  view_ = std::move(view);
  loaded_ = true;
  if (!view_ || !view_->filePath) {
    // Both the block and the file must be pictures: a PNG in a block of another type gets a card,
    // and so does a PDF in an image block.
    show(view_ && view_->notArrived ? Shown::notArrived : Shown::notFound);
  } else if (input_.blockType == "image" && MimeTypes::isImage(view_->attachment.mime)) {
    show(Shown::picture);
  } else {
    show(Shown::fileCard);
  }
}

void AttachmentBlockView::show(Shown what) {
  // A reload that ends in the same state keeps its widget and does not flicker. A picture is
  // rebuilt, since the new view may bring other paths.
  if (content_ && what == shown_ && what != Shown::picture) return;
  if (content_) {
    // Later: the part being replaced may be the one calling.
    content_->hide();
    content_->deleteLater();
  }
  // The old picture is about to be deleted, and activate() would otherwise still call it.
  picture_ = nullptr;
  // Set before the switch, so the nested show() in the picture case compares with `picture` and is
  // not dropped by the early return when a placeholder was up before.
  shown_ = what;
  QWidget* next = nullptr;
  switch (what) {
    case Shown::skeleton:
      next = new kits::FwSkeleton(new kits::FwSkeletonBlock(std::nullopt, kSkeletonHeight), {}, this);
      break;
    case Shown::notArrived: next = messageBox(services_.texts.fileNotArrived()); break;
    case Shown::notFound: next = messageBox(services_.texts.fileNotFound()); break;
    case Shown::fileCard: next = fileCard(view_->attachment); break;
    case Shown::placeholder: next = new NoticeBox(pictureLabel(), kits::FwIcons::image, this); break;
    case Shown::picture: {
      const Attachment& attachment = view_->attachment;
      std::optional<QSize> size;
      if (attachment.width && attachment.height) size = QSize(int(*attachment.width), int(*attachment.height));
      // The stored size is enough to refuse the picture without opening the file.
      if (size && ImageFiles::claimsTooMany(*size)) {
        show(Shown::placeholder);
        // The nested call has already put up the placeholder; going on would add a null widget to
        // the layout.
        return;
      }
      // Without a thumbnail the file itself is given in its place.
      picture_ = new AttachmentPicture(view_->thumbnailPath.value_or(*view_->filePath), *view_->filePath, size,
                                       pictureLabel(), this);
      // These calls come from the picture being replaced, which is why show() puts off its
      // deletion.
      picture_->setOnFailed([this] { show(Shown::notFound); });
      picture_->setOnTooLarge([this] { show(Shown::placeholder); });
      next = picture_;
      break;
    }
  }
  content_ = next;
  layout()->addWidget(next);
  // sizeHint() follows the content, so the parent layout has to ask for it again.
  updateGeometry();
}

QWidget* AttachmentBlockView::messageBox(const QString& text) {
  return new NoticeBox(text, kits::FwIcons::imageOff, this);
}

QString AttachmentBlockView::pictureLabel() const {
  // value_or() works out its argument even when there is an alt text, so view_ must be set in
  // either case.
  return QString::fromStdString(input_.alt.value_or(view_->attachment.originalName));
}

QWidget* AttachmentBlockView::fileCard(const Attachment& attachment) {
  const QString size = fileSizeText(services_.texts, services_.localeName, attachment.size);
  // The card is a child of this view, so its callback can't outlive `this`.
  return new FileCard(QString::fromStdString(attachment.originalName), size, [this] { activate(); }, this);
}

void AttachmentBlockView::activate() {
  if (!view_ || !view_->filePath) return;
  // picture_ is set only while a picture is shown, so the skeleton and the notices fall through
  // both branches and do nothing.
  if (picture_ != nullptr) {
    picture_->openViewer();
  } else if (shown_ == Shown::fileCard && input_.openFile) {
    input_.openFile(*view_->filePath, view_->attachment.mime, view_->attachment.originalName);
  }
}

QSize AttachmentBlockView::sizeHint() const { return content_ ? content_->sizeHint() : QWidget::sizeHint(); }

}  // namespace vellumo
