/*
 * Builds the form that edits a link and carries its outcome back to the caller. Apply and Remove
 * both end in onDone with a LinkPopoverResult; the opener stores that in a shared slot and
 * finishes the popover, whose close handler hands the slot to the caller. A dismissal skips
 * onDone, so the slot is still empty and the caller gets none. The form keeps a reference to its
 * texts, which must outlive it.
 */
#include "editor/ui/link_popover.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "editor/input/link_target.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_anchored_popover_route.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_text_field.h"

namespace vellumo {

namespace {

void styleLinkPopoverLabel(QLabel& label, const kits::FwTextStyle& style) {
  label.setFont(style.font());
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, style.color.toQColor());
  label.setPalette(palette);
}

}  // namespace

LinkPopoverForm::LinkPopoverForm(const SelectionToolbarTexts& texts, bool showTextField,
                                 const std::optional<QString>& current, QWidget* parent)
    : QWidget(parent), texts_(texts) {
  setObjectName(QStringLiteral("link-popover"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(8);
  title_ = new QLabel(texts.linkTitle, this);
  hint_ = new QLabel(texts.linkHint, this);
  hint_->setWordWrap(true);
  styleLabels();
  column->addWidget(title_);
  column->addWidget(hint_);
  address_ = new kits::TyTextField(this);
  address_->setObjectName(QStringLiteral("link-url"));
  address_->setSemanticLabel(texts.address);
  address_->setPlaceholder(texts.address);
  address_->setText(current.value_or(QString()));
  // An edit clears the error that apply() left under the field. The handler is set after the
  // prefill above, so only later changes reach it.
  address_->setOnChanged([this](const QString&) { address_->setErrorText({}); });
  address_->setOnSubmitted([this](const QString&) { apply(); });
  column->addWidget(address_);
  if (showTextField) {
    text_ = new kits::TyTextField(this);
    text_->setObjectName(QStringLiteral("link-text"));
    text_->setSemanticLabel(texts.text);
    text_->setPlaceholder(texts.text);
    text_->setOnSubmitted([this](const QString&) { apply(); });
    column->addWidget(text_);
  }
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(4);
  buttons->addStretch(1);
  if (current) {
    auto* remover = new kits::TyButton(texts.remove, kits::TyButtonKind::text, this);
    remover->setObjectName(QStringLiteral("link-remove"));
    remover->setOnPressed([this] { remove(); });
    buttons->addWidget(remover);
  }
  auto* applier = new kits::TyButton(texts.apply, kits::TyButtonKind::primary, this);
  applier->setObjectName(QStringLiteral("link-apply"));
  applier->setOnPressed([this] { apply(); });
  buttons->addWidget(applier);
  column->addLayout(buttons);
  setFixedWidth(kWidth);
}

void LinkPopoverForm::styleLabels() {
  styleLinkPopoverLabel(*title_, kits::TyText::titleStrong(this));
  styleLinkPopoverLabel(*hint_, kits::TyText::captionSecondary(this));
}

void LinkPopoverForm::showEvent(QShowEvent* event) {
  // The constructor styled the labels before the form stood in its popover, so they are styled
  // again for the place they are shown in.
  styleLabels();
  QWidget::showEvent(event);
}

void LinkPopoverForm::apply() {
  const auto address = normalizeLinkAddress(address_->text());
  if (!address) {
    address_->setErrorText(texts_.invalidAddress);
    return;
  }
  // A form without the text field reports an empty text, just as a field holding only spaces does
  // after the trim.
  if (onDone) onDone(LinkPopoverResult{address, text_ != nullptr ? text_->text().trimmed() : QString()});
}

void LinkPopoverForm::remove() {
  if (onDone) onDone(LinkPopoverResult{std::nullopt, QString()});
}

LinkPopoverForm* LinkPopover::show(QWidget* anchor, const SelectionToolbarTexts& texts, bool showTextField,
                                   const std::optional<QString>& current,
                                   std::function<void(std::optional<LinkPopoverResult>)> done) {
  auto* form = new LinkPopoverForm(texts, showTextField, current);
  // Owned by both lambdas below, since they run after this function has returned; it stays empty
  // until Apply or Remove fills it.
  auto result = std::make_shared<std::optional<LinkPopoverResult>>();
  kits::TyAnchoredPopoverRoute* popover = kits::TyAnchoredPopoverRoute::open(
      anchor, form, LinkPopoverForm::kWidth, 480, texts.linkTitle,
      [result, done = std::move(done)](const QVariant&) {
        if (done) done(*result);
      });
  // Set after open() because it needs the popover pointer. The result is stored before finish(),
  // as the close handler reads it from the slot and ignores the QVariant.
  form->onDone = [result, popover](const LinkPopoverResult& chosen) {
    *result = chosen;
    popover->finish(QVariant(true));
  };
  form->addressField()->setFocus();
  return form;
}

}  // namespace vellumo
