/*
 * Turns a page preview into the widgets of a small card. MentionPreviewLines::of picks the words
 * without touching a widget, and MentionPreviewCard::rebuild lays them out with two local text
 * widgets, one cutting to a single line and one to two. The card holds one content widget, which
 * is thrown away and made anew whenever setPreview hands in a preview or takes it back. Button
 * presses leave through the callback given at construction.
 */
#include "pages/ui/mention_preview_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include "editor/ui/page_icon_view.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"

namespace vellumo {
namespace {

// Trimming only decides whether the title counts as empty: "   " becomes the untitled text, while
// " Plan " is returned with its spaces.
QString titleOrUntitled(const std::string& title, const MentionPreviewTexts& texts) {
  const QString text = QString::fromStdString(title).trimmed();
  return text.isEmpty() ? texts.untitled : QString::fromStdString(title);
}

QLabel* styledLabel(const QString& text, const kits::FwTextStyle& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(style.font());
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, style.color.toQColor());
  label->setPalette(palette);
  return label;
}

// One line, cut with an ellipsis to the label's width.
class ElidedLabel final : public QLabel {
 public:
  ElidedLabel(QString text, QWidget* parent) : QLabel(parent), full_(std::move(text)) {
    // With the Ignored policy the layout disregards the width hint, so a long title or path
    // shrinks to the space there is instead of widening the card.
    setMinimumWidth(1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  }
  // Measured from the full text, so the hint does not change when the shown text is cut.
  QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(full_), fontMetrics().height()}; }

 protected:
  // The cut is made afresh from full_ at each new width, so the text grows back when the label
  // widens. Until the first resize the label holds no text.
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
  }

 private:
  QString full_;
};

// A snippet: at most two lines at the widget's own width, the second cut
// with an ellipsis.
class SnippetText final : public QWidget {
 public:
  SnippetText(QString text, const kits::FwTextStyle& style, QWidget* parent)
      : QWidget(parent), text_(std::move(text)), font_(style.font()), color_(style.color.toQColor()) {
    // The height depends on where the text wraps, so the layout has to ask heightForWidth once it
    // knows the width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  bool hasHeightForWidth() const override { return true; }
  // Uses the same lines() as paintEvent, so the room asked for matches what is drawn: at a line
  // spacing of 18 px, two lines ask for 36.
  int heightForWidth(int width) const override { return int(lines(width).size()) * QFontMetrics(font_).lineSpacing(); }
  QSize sizeHint() const override { return {kSnippetWidth, heightForWidth(kSnippetWidth)}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setFont(font_);
    painter.setPen(color_);
    const QFontMetrics metrics(font_);
    // drawText takes the baseline, so the first line sits one ascent below the top.
    int y = metrics.ascent();
    for (const QString& line : lines(width())) {
      painter.drawText(0, y, line);
      y += metrics.lineSpacing();
    }
  }

 private:
  // Used for the size hint alone; drawing and heightForWidth go by the width they are given.
  static constexpr int kSnippetWidth = 294;
  // Lets QTextLayout find the break after the first line, then treats all that follows as one
  // string to elide. If "alpha beta gamma delta" breaks after "beta", the result is "alpha beta"
  // and "gamma delta", the latter shortened if it is too wide. A text that fits on one line gives
  // one entry.
  QStringList lines(int width) const {
    QStringList out;
    QTextLayout layout(text_, font_);
    layout.beginLayout();
    for (int n = 0; n < 2; ++n) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(std::max(1, width));
      if (n == 1) {
        // The rest of the text is passed, not just the second line's part, so an ellipsis appears
        // when more follows than fits.
        out << QFontMetrics(font_).elidedText(text_.mid(line.textStart()), Qt::ElideRight, std::max(1, width));
        break;
      }
      // The space at the break belongs to the line before it; trimmed() drops it.
      out << text_.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
  }
  QString text_;
  QFont font_;
  QColor color_;
};

}  // namespace

// The fields follow the order of their declaration, as designated initialisers must. All ten are
// set; one left out would keep its English default.
MentionPreviewTexts MentionPreviewTexts::of(const VellumoCoreLocalizations& core, const AppLocalizations& app) {
  return MentionPreviewTexts{.untitled = core.untitledPageTitle(),
                             .deletedPage = core.deletedPageTitle(),
                             .inTrash = app.pageInTrashBadge(),
                             .archived = app.pageArchivedBadge(),
                             .topLevel = app.searchTypePages(),
                             .missing = app.pageNoLongerExists(),
                             .empty = app.pageHasNoTextYet(),
                             .open = app.urlEditorOpen(),
                             .copyLink = app.copyLinkAction(),
                             .removeLink = app.removeLink()};
}

MentionPreviewLines MentionPreviewLines::of(const PagePreview& preview, const MentionPreviewTexts& texts) {
  MentionPreviewLines lines;
  // A page that is gone gets a title only. exists stays false, and rebuild goes by that to leave
  // out the icon, Open and Copy link.
  if (!preview.page) {
    lines.title = texts.deletedPage;
    return lines;
  }
  const Page& page = *preview.page;
  lines.exists = true;
  lines.title = titleOrUntitled(page.title, texts);
  // At most one state is shown and the trash wins: a page both archived and trashed reads as in
  // the Trash.
  if (page.trashedAt) {
    lines.state = texts.inTrash;
  } else if (page.archivedAt) {
    lines.state = texts.archived;
  }
  if (preview.ancestors.empty()) {
    lines.path = texts.topLevel;
  } else {
    QStringList titles;
    // The ancestors keep the order they come in. With the default texts, "Work" followed by an
    // empty title gives "Work › Untitled".
    for (const Page& ancestor : preview.ancestors) titles << titleOrUntitled(ancestor.title, texts);
    lines.path = titles.join(QStringLiteral(" › "));
  }
  return lines;
}

MentionPreviewCard::MentionPreviewCard(bool canRemoveLink, std::function<void(MentionPreviewAction)> onAction,
                                       MentionPreviewTexts texts, QWidget* parent)
    : QWidget(parent), canRemoveLink_(canRemoveLink), onAction_(std::move(onAction)), texts_(std::move(texts)) {
  setObjectName(QStringLiteral("mention-preview-card"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(kInset, kInset, kInset, kInset);
  column_->setSpacing(0);
  // Last, because it fills column_ and reads the members set above; with no preview yet it makes
  // the pending box.
  rebuild();
}

void MentionPreviewCard::setPreview(std::optional<PagePreview> preview) {
  preview_ = std::move(preview);
  rebuild();
}

void MentionPreviewCard::rebuild() {
  // Deleting the old content removes it from column_ along with its labels and buttons, so no
  // pointer to them may be kept across setPreview. On the first call the pointer is null and
  // nothing happens.
  delete content_;
  content_ = new QWidget(this);
  column_->addWidget(content_);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (!preview_) {
    // The insets of column_ come on top: 12 + 80 + 12 makes the card 104 px high.
    content_->setFixedHeight(kPendingHeight);
    updateGeometry();
    return;
  }
  const MentionPreviewLines lines = MentionPreviewLines::of(*preview_, texts_);
  const kits::FwTheme theme = kits::FwTheme::of(this);

  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  // exists is true only when preview_->page is set, which reading the icon relies on.
  if (lines.exists) {
    // The page's icon value, the kit's page icon when it has none.
    titleRow->addWidget(new PageIconView(QString::fromStdString(preview_->page->icon.value_or(std::string())),
                                         kits::FwIcons::fileText, kIconSize, PageIconView::Tint::text, content_));
  }
  auto* title = new ElidedLabel(lines.title, content_);
  title->setObjectName(QStringLiteral("mention-preview-title"));
  title->setFont(kits::TyText::bodyStrong(this).font());
  titleRow->addWidget(title, 1);
  if (!lines.state.isEmpty()) {
    QLabel* state = styledLabel(lines.state, kits::TyText::captionSecondary(this), content_);
    state->setObjectName(QStringLiteral("mention-preview-state"));
    titleRow->addWidget(state);
  }
  column->addLayout(titleRow);
  if (!lines.path.isEmpty()) {
    column->addSpacing(2);
    auto* path = new ElidedLabel(lines.path, content_);
    path->setObjectName(QStringLiteral("mention-preview-path"));
    const kits::FwTextStyle caption = kits::TyText::captionSecondary(this);
    path->setFont(caption.font());
    QPalette palette = path->palette();
    palette.setColor(QPalette::WindowText, caption.color.toQColor());
    path->setPalette(palette);
    column->addWidget(path);
  }
  column->addSpacing(8);
  if (!lines.exists) {
    QLabel* missing = styledLabel(texts_.missing, kits::TyText::body(this), content_);
    missing->setWordWrap(true);
    column->addWidget(missing);
  } else if (preview_->texts.empty()) {
    column->addWidget(styledLabel(texts_.empty, kits::TyText::captionSecondary(this), content_));
  } else {
    const kits::FwTextStyle snippetStyle = kits::TyText::style(this, 14, theme.text);
    for (std::size_t i = 0; i < preview_->texts.size(); ++i) {
      if (i > 0) column->addSpacing(2);
      column->addWidget(new SnippetText(QString::fromStdString(preview_->texts[i]), snippetStyle, content_));
    }
  }
  column->addSpacing(8);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(4);
  const auto addButton = [&](const char* key, const QString& label, kits::TyButtonKind kind,
                             MentionPreviewAction action) {
    auto* button = new kits::TyButton(label, kind, content_);
    button->setObjectName(QString::fromLatin1(key));
    // The button sits inside the card and is destroyed with it, so the captured this is valid
    // whenever it is pressed.
    button->setOnPressed([this, action] {
      if (onAction_) onAction_(action);
    });
    buttons->addWidget(button);
  };
  if (lines.exists) {
    addButton("mention-preview-open", texts_.open, kits::TyButtonKind::primary, MentionPreviewAction::open);
    addButton("mention-preview-copy-link", texts_.copyLink, kits::TyButtonKind::text, MentionPreviewAction::copyLink);
  }
  // Kept apart from the exists test, since a mention of a page that is gone can still be removed.
  // If canRemoveLink_ is false too, the row has no button.
  if (canRemoveLink_) {
    addButton("mention-preview-remove-link", texts_.removeLink, kits::TyButtonKind::text,
              MentionPreviewAction::removeLink);
  }
  buttons->addStretch(1);
  column->addLayout(buttons);
  // Content made under a card already on screen starts hidden, and layouts leave hidden widgets
  // out of their size. It is shown first so that adjustSize measures it.
  content_->show();
  updateGeometry();
  adjustSize();
}

}  // namespace vellumo
