/*
 * Lets the user pick what kind of collection to make and where, then turns that into a create
 * event for the controller. A press on a tile or radio button changes a field, and refresh()
 * brings the widgets and actions in line with the fields and the controller's status. create()
 * sends the event at once, except for projects, where a coroutine first looks for a tasks
 * collection and may ask about linking. The result comes back through onState(), which hands over
 * the page and closes the dialog, or pushes a notice.
 */
#include "collections/screen/ui/new_collection_dialog.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include "collections/screen/ui/choice_tile_paint.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_paint.h"
#include "ui_services/notice.h"
#include "ui_services/ui/app_dialogs.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {
namespace {

using kits::FwIcons;

// The layout margins and draw() both use these sizes, so text and painted icons stay clear of each
// other. The text starts 12 + 20 + 12 = 44 from the left and stops 12 + 16 + 8 = 36 from the
// right.
constexpr int kTileIcon = 20;
constexpr int kTileCheck = 16;
constexpr int kTilePadding = 12;

// A missing title and one made of spaces both give the untitled text; other titles come back
// trimmed.
QString titleOrUntitled(const std::optional<std::string>& title, const QString& untitled) {
  const QString text = title ? QString::fromStdString(*title).trimmed() : QString();
  return text.isEmpty() ? untitled : text;
}

// The result ends the tile's object name, for example "new-collection-tasks", so renaming one
// changes how that widget is found.
QString choiceName(NewCollectionChoice choice) {
  switch (choice) {
    case NewCollectionChoice::blank: return QStringLiteral("blank");
    case NewCollectionChoice::tasks: return QStringLiteral("tasks");
    case NewCollectionChoice::projects: return QStringLiteral("projects");
    case NewCollectionChoice::readings: return QStringLiteral("readings");
    case NewCollectionChoice::meetings: return QStringLiteral("meetings");
  }
  return {};
}

// None stands for the blank collection, which has no starter; create() branches on it.
std::optional<StarterKind> starterOf(NewCollectionChoice choice) {
  switch (choice) {
    case NewCollectionChoice::blank: return std::nullopt;
    case NewCollectionChoice::tasks: return StarterKind::tasks;
    case NewCollectionChoice::projects: return StarterKind::projects;
    case NewCollectionChoice::readings: return StarterKind::readings;
    case NewCollectionChoice::meetings: return StarterKind::meetings;
  }
  return std::nullopt;
}

// The heading role lets a screen reader announce the label as a heading instead of plain text.
StyledLabel* heading(const QString& text, QWidget* parent) {
  auto* label = new StyledLabel(text, kits::TyText::bodyStrongSecondary, parent);
  kits::setAccessibleRole(label, QAccessible::Heading);
  return label;
}

}  // namespace

StarterTile::StarterTile(FwIcons icon, const QString& title, const QString& description, QWidget* parent)
    : kits::TyInteractive(parent), icon_(icon) {
  setSemanticLabel(title + QStringLiteral(". ") + description);
  setIsButton(true);
  auto* column = new QVBoxLayout(this);
  // Room for the icon on the left and the check on the right, so that
  // choosing a tile never reflows its text.
  column->setContentsMargins(kTilePadding + kTileIcon + kTilePadding, 10, kTilePadding + kTileCheck + 8, 10);
  column->setSpacing(2);
  // The style is a callback that reads chosen_, so the title turns bold when the label is
  // restyled, not when the field changes.
  title_ = new StyledLabel(
      title, [this](const QObject* c) { return chosen_ ? kits::TyText::bodyStrong(c) : kits::TyText::body(c); }, this);
  auto* text = new StyledLabel(description, kits::TyText::captionSecondary, this);
  text->setWordWrap(true);
  // Mouse events pass through both labels, so a press on the text counts as a press on the tile.
  // The casts give the list one element type.
  for (QLabel* label : {static_cast<QLabel*>(title_), static_cast<QLabel*>(text)}) {
    // The tile speaks for both: its label holds title and description.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAccessibleName(QString());
    column->addWidget(label);
  }
  setPainter([this](QPainter& p, const QRectF& box, const kits::TyInteractionStates& s) { draw(p, box, s); });
}

void StarterTile::setChosen(bool chosen) {
  // refresh() calls this for each tile on every state change; unchanged tiles leave here without a
  // restyle or repaint.
  if (chosen_ == chosen) return;
  chosen_ = chosen;
  setSelected(chosen);
  // chosen_ has to be set before this, because the title's style callback reads it.
  title_->restyle();
  update();
}

// Painting goes from back to front: the tile ground, the icon, the check if chosen, and last the
// focus mark, so that nothing covers it.
void StarterTile::draw(QPainter& p, const QRectF& box, const kits::TyInteractionStates& s) {
  const kits::FwTheme theme = kits::FwTheme::of(this);
  paintChoiceTile(p, this, box, s, chosen_);
  const double iconTop = box.top() + 12;
  kits::TyPaint::icon(p, this, icon_, QRectF(box.left() + kTilePadding, iconTop, kTileIcon, kTileIcon), theme.icon);
  // The icon keeps a fixed distance from the top, while the check is centred on the height, which
  // grows with a wrapped description. With box.right() at 400 the check covers 372 to 388.
  if (chosen_) {
    kits::TyPaint::icon(p, this, FwIcons::success,
                        QRectF(box.right() - kTilePadding - kTileCheck, box.center().y() - kTileCheck / 2.0,
                               kTileCheck, kTileCheck),
                        theme.accent);
  }
  paintChoiceTileFocus(p, this, box, s);
}

// The base class reads texts.title before texts is moved into texts_. placeInside_ reads the
// member parentUid_, which works because the header declares parentUid_ first; keep that order.
NewCollectionDialog::NewCollectionDialog(std::shared_ptr<NewCollectionController> controller,
                                         NewCollectionDialogTexts texts, std::optional<std::string> parentUid,
                                         std::optional<std::string> parentTitle, NoticeSink* notices,
                                         QWidget* parent)
    : kits::TyDialog(texts.title, kits::TyDialogSize::medium, parent),
      controller_(std::move(controller)),
      texts_(std::move(texts)),
      parentUid_(std::move(parentUid)),
      parentTitle_(std::move(parentTitle)),
      notices_(notices),
      placeInside_(parentUid_.has_value()) {
  setObjectName(QStringLiteral("new-collection-dialog"));
  setDismissible(true);
  // The default question owns a copy of the texts; setAskLink() can replace it.
  askLink_ = [texts = texts_](QWidget* over, QString title) { return askLinkTasks(over, texts, std::move(title)); };
  // The widgets must exist before the first onState(), whose refresh() fills them. Calling
  // onState() by hand applies the state the controller already holds and sets the first actions.
  build();
  subscription_ = controller_->subscribe([this](const NewCollectionState& state) { onState(state); });
  onState(controller_->state());
}

NewCollectionDialog::~NewCollectionDialog() {
  // Both the running coroutine and the subscription reach back into this object, so they are cut
  // off before its members go away.
  scope_.end();
  subscription_ = {};
}

QCoro::Task<std::optional<Page>> NewCollectionDialog::show(QWidget* context,
                                                           std::shared_ptr<NewCollectionController> controller,
                                                           NewCollectionDialogTexts texts,
                                                           std::optional<std::string> parentUid,
                                                           std::optional<std::string> parentTitle, NoticeSink* notices) {
  // The page travels in a shared optional held by this coroutine and by the callback, so it can
  // still be read after the dialog is gone. It stays empty when the user cancels.
  auto created = std::make_shared<std::optional<Page>>();
  auto* dialog = new NewCollectionDialog(std::move(controller), std::move(texts), std::move(parentUid),
                                         std::move(parentTitle), notices);
  dialog->setOnCreated([created](const Page& page) { *created = page; });
  auto asked = AppDialogs::ask(context, dialog);
  co_await std::move(asked);
  co_return *created;
}

// Confirm finishes with true and decline with false; closing in another way leaves no value. The
// texts are a reference and are read before the first suspension; code added after the co_await
// should not use them.
QCoro::Task<std::optional<bool>> NewCollectionDialog::askLinkTasks(QWidget* over, const NewCollectionDialogTexts& texts,
                                                                   QString tasksTitle) {
  auto* dialog = new kits::TyDialog(texts.linkTitle(tasksTitle), kits::TyDialogSize::small);
  dialog->setObjectName(QStringLiteral("new-collection-link-dialog"));
  dialog->setMessage(texts.linkMessage);
  // The button callbacks hold a guarded pointer, which turns null if the dialog is deleted first.
  QPointer<kits::TyDialog> held = dialog;
  dialog->setActions({kits::TyDialogAction{texts.linkDecline, [held] { if (held) held->finish(false); }},
                      kits::TyDialogAction{texts.linkConfirm, [held] { if (held) held->finish(true); },
                                           kits::TyButtonKind::primary, true}});
  auto asked = AppDialogs::ask(over, dialog);
  const QVariant answer = co_await std::move(asked);
  // This test must come before toBool(), which gives false for an invalid variant and would turn a
  // dismissal into a "no".
  if (!answer.isValid()) co_return std::nullopt;
  co_return answer.toBool();
}

// Builds the widgets once; selection and press handlers are left to refresh().
void NewCollectionDialog::build() {
  const StarterTexts names = texts_.starterTexts();
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* caption = new StyledLabel(texts_.caption, kits::TyText::captionSecondary, content);
  caption->setWordWrap(true);
  column->addWidget(caption);
  column->addSpacing(12);

  struct TileSpec {
    NewCollectionChoice choice;
    FwIcons icon;
    QString title, description;
  };
  // The order here is the order on screen. Blank has to stay first, since the loop puts the
  // examples heading right after it.
  const TileSpec specs[] = {
      {NewCollectionChoice::blank, FwIcons::collection, texts_.blank, texts_.blankHint},
      {NewCollectionChoice::tasks, FwIcons::checkSquare, QString::fromStdString(names.tasks), texts_.tasksHint},
      {NewCollectionChoice::projects, FwIcons::briefcase, texts_.projects, texts_.projectsHint},
      {NewCollectionChoice::readings, FwIcons::fileText, QString::fromStdString(names.readings), texts_.readingsHint},
      {NewCollectionChoice::meetings, FwIcons::calendarDate, QString::fromStdString(names.meetings),
       texts_.meetingsHint},
  };
  for (const TileSpec& spec : specs) {
    auto* tile = new StarterTile(spec.icon, spec.title, spec.description, content);
    tile->setObjectName(QStringLiteral("new-collection-") + choiceName(spec.choice));
    // The dialog keeps plain pointers for lookup; the tiles are children of the content widget.
    tiles_.emplace_back(spec.choice, tile);
    column->addWidget(tile);
    column->addSpacing(4);
    // The gap above the heading adds up to 4 + 8 = 12, and 4 follows it.
    if (spec.choice == NewCollectionChoice::blank) {
      column->addSpacing(8);
      column->addWidget(heading(texts_.examplesHeading, content));
      column->addSpacing(4);
    }
  }

  // Without a parent page there is no place to choose, so inside_ and root_ stay null and
  // refresh() skips them.
  if (parentUid_) {
    column->addSpacing(12);
    column->addWidget(heading(texts_.placeHeading, content));
    column->addSpacing(4);
    inside_ = new kits::TyRadio(texts_.inside(titleOrUntitled(parentTitle_, texts_.untitled)), content);
    inside_->setObjectName(QStringLiteral("new-collection-place-inside"));
    column->addWidget(inside_);
    root_ = new kits::TyRadio(texts_.topLevel, content);
    root_->setObjectName(QStringLiteral("new-collection-place-root"));
    column->addWidget(root_);
  }
  setContent(content);
}

StarterTile* NewCollectionDialog::tile(NewCollectionChoice choice) const {
  for (const auto& [c, tile] : tiles_) {
    if (c == choice) return tile;
  }
  return nullptr;
}

void NewCollectionDialog::choose(NewCollectionChoice choice) {
  choice_ = choice;
  refresh();
}

void NewCollectionDialog::setPlaceInside(bool inside) {
  placeInside_ = inside;
  refresh();
}

// With no parent uid the answer is none even if placeInside_ is true, so setPlaceInside(true)
// cannot invent a parent.
std::optional<std::string> NewCollectionDialog::parentForCreate() const {
  return placeInside_ ? parentUid_ : std::nullopt;
}

void NewCollectionDialog::create() {
  // busy_ covers the projects lookup and question. refresh() does not look at it and leaves the
  // Create action in place, so this check is what stops a second run.
  if (busy_) return;
  StarterTexts texts = texts_.starterTexts();
  const std::optional<StarterKind> kind = starterOf(choice_);
  if (!kind) {
    controller_->add(CreateBlankCollection{texts_.firstViewName, parentForCreate()});
  } else if (*kind == StarterKind::projects) {
    scope_.start(createProjects(std::move(texts)), "collections");
  } else {
    // The last field is the tasks collection to link, which applies to projects alone.
    controller_->add(CreateStarterCollection{*kind, std::move(texts), parentForCreate(), std::nullopt});
  }
}

// The starter texts are those of the moment Create was pressed, but parentForCreate() is read when
// the event is sent, so a change of place made in between counts.
QCoro::Task<void> NewCollectionDialog::createProjects(StarterTexts texts) {
  busy_ = true;
  refresh();
  std::optional<std::string> link;
  // The scope ends with the dialog: a lookup or an answer that arrives
  // after it closed goes nowhere.
  const std::optional<Page> tasks = co_await scope_.await([&] { return controller_->findTasksCollection(); });
  // With no tasks collection there is nothing to link, so the question is skipped and link stays
  // empty.
  if (tasks) {
    const std::optional<bool> linked =
        co_await scope_.await([&] { return askLink_(this, titleOrUntitled(tasks->title, texts_.untitled)); });
    // Dismissing the question calls off the create: no event is sent, and the dialog stays open
    // for another try. A "no" goes on instead, with an empty link.
    if (!linked) {
      busy_ = false;
      refresh();
      co_return;
    }
    if (*linked) link = tasks->uid;
  }
  busy_ = false;
  controller_->add(CreateStarterCollection{StarterKind::projects, std::move(texts), parentForCreate(), link});
  refresh();
}

// Widgets are refreshed on each call, but an outcome is handled once per pair of status and
// serial. After a failure with serial 1, the same state again is ignored, while a failure with
// serial 2 gets its own notice.
void NewCollectionDialog::onState(const NewCollectionState& state) {
  refresh();
  if (finished_ || (state.status == lastStatus_ && state.outcomeSerial == lastSerial_)) return;
  lastStatus_ = state.status;
  lastSerial_ = state.outcomeSerial;
  if (state.status == NewCollectionStatus::created && state.page) {
    // Set before the callbacks run, so a further state cannot report the page or finish the dialog
    // twice.
    finished_ = true;
    // The page is handed over before finish(), so show() finds it when its wait ends.
    if (onCreated_) onCreated_(*state.page);
    finish(true);
    return;
  }
  // After a failure the dialog stays open and is no longer locked, so the user can press Create
  // again. Without a sink the failure passes silently.
  if (state.status == NewCollectionStatus::failed && notices_) {
    notices_->push(this, noticeText(texts_.failedTitle, texts_.failedHint), NoticeKind::error, {});
  }
}

// Derives everything from choice_, placeInside_ and the controller's status, so it can run at any
// time after build(). While a collection is being created, and once it exists, the handlers for
// tiles, places and Create are empty.
void NewCollectionDialog::refresh() {
  const NewCollectionStatus status = controller_->state().status;
  const bool locked = status == NewCollectionStatus::creating || status == NewCollectionStatus::created;
  for (const auto& [choice, tile] : tiles_) {
    tile->setChosen(choice == choice_);
    std::function<void()> pick;
    // The lambda takes its own copy of the choice, because the loop's binding refers to an element
    // of tiles_.
    if (!locked) pick = [this, c = choice] { choose(c); };
    tile->setOnPressed(std::move(pick));
  }
  if (inside_ && root_) {
    inside_->setSelected(placeInside_);
    root_->setSelected(!placeInside_);
    // The empty function is written with its type so that both branches of the conditional can
    // convert to it.
    inside_->setOnChosen(locked ? std::function<void()>() : [this] { setPlaceInside(true); });
    root_->setOnChosen(locked ? std::function<void()>() : [this] { setPlaceInside(false); });
  }
  std::function<void()> confirm;
  if (!locked) confirm = [this] { create(); };
  QPointer<NewCollectionDialog> self = this;
  // Cancel keeps its handler in every status, also while a create is running.
  setActions({kits::TyDialogAction{texts_.cancel, [self] { if (self) self->closeWithoutResult(); }},
              kits::TyDialogAction{texts_.create, std::move(confirm), kits::TyButtonKind::primary, true}});
  relayout();
}

}  // namespace vellumo
