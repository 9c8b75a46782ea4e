/*
 * Keeps a column of rows in step with the collection state: show() runs once from the constructor
 * and again on each notification, and rebuilds the rows when the templates or the marked default
 * changed. Row and menu actions go out as controller events or hooks and do not touch the rows
 * themselves. Opening a template closes the surrounding dialog first, which can delete the list,
 * so those paths copy the callbacks they still need. TemplatesDialog::open() builds the dialog
 * around the list and supplies the close callback.
 */
#include "collections/screen/ui/templates_dialog.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "kits/fenwyk/ui/fw_icon.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "kits/tessary/ui/ty_list_row.h"
#include "pages/ui/page_row_icon.h"

namespace vellumo {

using kits::FwIcons;
using kits::TyMenuEntry;
using kits::TyMenuItem;

TemplatesList::TemplatesList(std::shared_ptr<CollectionViewController> controller, TemplatesDialogTexts texts,
                             TemplatesDialogHooks hooks, std::function<void()> close, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), texts_(std::move(texts)), hooks_(std::move(hooks)),
      close_(std::move(close)) {
  setObjectName(QStringLiteral("templates-list"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  header_ = new QLabel(this);
  header_->setObjectName(QStringLiteral("templates-header"));
  header_->setWordWrap(true);
  const kits::FwTextStyle hint = kits::TyText::captionSecondary(this);
  header_->setFont(hint.font());
  QPalette palette = header_->palette();
  palette.setColor(QPalette::WindowText, hint.color.toQColor());
  header_->setPalette(palette);
  column->addWidget(header_);
  rows_ = new QVBoxLayout;
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(2);
  column->addLayout(rows_);
  newTemplate_ = new kits::TyButton(texts_.newTemplate, kits::TyButtonKind::secondary, this);
  newTemplate_->setIcon(FwIcons::plus);
  newTemplate_->setObjectName(QStringLiteral("templates-new"));
  newTemplate_->setOnPressed([this] { createTemplate(); });
  column->addWidget(newTemplate_, 0, Qt::AlignLeft);
  column->addStretch(1);
  // The first fill uses the current state. It and the subscription come last because show() needs
  // header_ and rows_ to exist.
  show(controller_->state());
  subscription_ = controller_->subscribe([this](const CollectionViewState& state) { show(state); });
}

TemplatesList::~TemplatesList() {
  // Ending the scope makes a pending create callback find its token dead; dropping the
  // subscription then keeps later states from reaching show() during teardown.
  scope_.end();
  subscription_ = Subscription();
}

std::optional<std::string> TemplatesList::selectedUid(const CollectionViewState& state) {
  if (!state.collection || !state.collection->collectionConfig) return std::nullopt;
  const auto& wanted = state.collection->collectionConfig->defaultTemplate;
  if (!wanted) return std::nullopt;
  // A stored default that is no longer among the templates counts as none: with default "c" and
  // templates "a" and "b", no row is marked and both menus offer to make their template the
  // default.
  const bool present = std::any_of(state.templates.begin(), state.templates.end(),
                                   [&](const Page& page) { return page.uid == *wanted; });
  return present ? wanted : std::nullopt;
}

QString TemplatesList::shownTitle(const Page& page) const {
  const QString title = QString::fromStdString(page.title).trimmed();
  return title.isEmpty() ? texts_.untitled : title;
}

kits::TyListRow* TemplatesList::row(const std::string& uid) const {
  for (const auto& [shownUid, view] : shown_) {
    if (shownUid == uid) return view;
  }
  return nullptr;
}

void TemplatesList::show(const CollectionViewState& state) {
  const std::optional<std::string> selected = selectedUid(state);
  // A notification that changes neither input leaves the rows alone. With no rows the method goes
  // on regardless, which is how the first call sets the header of an empty list.
  if (!shown_.empty() && state.templates == templates_ && selected == selected_) return;
  templates_ = state.templates;
  selected_ = selected;
  header_->setText(templates_.empty() ? texts_.empty : texts_.help);
  // Deferred deletion keeps a row alive until control is back in the event loop, so a rebuild
  // started from one of its own handlers does not destroy it in mid-call.
  for (auto& [uid, view] : shown_) view->deleteLater();
  shown_.clear();
  for (const Page& page : templates_) {
    const QString title = shownTitle(page);
    auto* view = new kits::TyListRow(title, this);
    view->setObjectName(QStringLiteral("templates-row-") + QString::fromStdString(page.uid));
    // Without a default selected_ is empty and equals no uid, so no row gets the mark.
    if (page.uid == selected_) view->setSubtitle(texts_.defaultMark);
    if (page.icon && !page.icon->empty()) {
      view->setLeading(new PageRowIcon(QString::fromStdString(*page.icon), false));
    } else {
      view->setLeading(new kits::FwIcon(FwIcons::template_, 16));
    }
    auto* more = new kits::TyIconButton(FwIcons::verticalEllipses, texts_.actions(title));
    more->setObjectName(QStringLiteral("templates-more-") + QString::fromStdString(page.uid));
    QPointer<kits::TyIconButton> anchor = more;
    // The page is captured by value because a rebuild replaces templates_. The menu is built at
    // the press and opens only while the button still exists.
    more->setOnPressed([this, page, anchor] {
      if (anchor) kits::TyContextMenu::showBelow(anchor, rowMenu(page));
    });
    view->setActions({more});
    view->setMenuItems(rowMenu(page));
    view->setOnTap([this, uid = page.uid] { openTemplate(uid); });
    rows_->addWidget(view);
    shown_.emplace_back(page.uid, view);
  }
}

std::vector<TyMenuEntry> TemplatesList::rowMenu(const Page& page) const {
  std::vector<TyMenuEntry> items;
  items.push_back(TyMenuItem{.label = texts_.edit,
                             .onSelected = [this, uid = page.uid] { openTemplate(uid); },
                             .icon = FwIcons::editPen});
  // Fixed when the menu is built; a changed default rebuilds the rows and their menus. With "a" as
  // the default, the entry of "a" sends an empty default and the entry of "b" sends "b".
  const bool isDefault = selected_ == page.uid;
  auto controller = controller_;
  items.push_back(TyMenuItem{
      .label = isDefault ? texts_.stopBeingDefault : texts_.useAsDefault,
      .onSelected = [controller, isDefault, uid = page.uid] {
        controller->add(SetDefaultTemplate{isDefault ? std::nullopt : std::optional<std::string>(uid)});
      },
      .icon = FwIcons::template_});
  items.push_back(kits::TyMenuDivider{});
  // The handler holds copies of the hook and the page, so it does not reach back into this list.
  // Without a hook the entry is disabled.
  items.push_back(TyMenuItem{.label = texts_.moveToTrash,
                             .onSelected = [moveToTrash = hooks_.moveToTrash, page] {
                               if (moveToTrash) moveToTrash(page);
                             },
                             .icon = FwIcons::trashCan,
                             .enabled = bool(hooks_.moveToTrash)});
  return items;
}

void TemplatesList::openTemplate(const std::string& uid) const {
  // Closing deletes this list once the event loop is back; what it needs
  // is copied first.
  const auto open = hooks_.open;
  const auto close = close_;
  if (close) close();
  if (open) open(uid);
}

void TemplatesList::createTemplate() {
  // Taken before the request goes out and carried by the callback, which touches no member until
  // the token has been checked.
  const LifetimeToken alive = scope_.token();
  controller_->add(CreateTemplate{[this, alive](const Page& created) {
    // A template made after the list went away is not opened.
    if (!alive.alive()) return;
    const auto openCreated = hooks_.openCreated;
    if (close_) close_();
    if (openCreated) openCreated(created);
  }});
}

void TemplatesDialog::open(QWidget* opener, std::shared_ptr<CollectionViewController> controller,
                           const TemplatesDialogTexts& texts, const TemplatesDialogHooks& hooks) {
  auto* dialog = new kits::TyDialog(texts.title, kits::TyDialogSize::medium);
  dialog->setObjectName(QStringLiteral("templates-dialog"));
  QPointer<kits::TyDialog> held = dialog;
  // Serves both the list and the close action; once the dialog is gone the pointer is null and a
  // call does nothing.
  const auto close = [held] {
    if (held) held->finish(QVariant());
  };
  dialog->setContent(new TemplatesList(std::move(controller), texts, hooks, close));
  dialog->setActions({kits::TyDialogAction{texts.close, close}});
  kits::TyDialog::open(opener, dialog);
}

}  // namespace vellumo
