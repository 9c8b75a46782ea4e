/*
 * Lets the user set the operator and value of one filter, held in draft_ while the widgets mirror
 * it. redraw builds a whole new body from the draft, with the input that draft_.input() names.
 * Changes that alter which controls are shown go through redraw; others write to the draft and
 * call syncApply, so the control in use survives. apply hands the finished filter to onApply_, and
 * the owner decides what becomes of the editor.
 */
#include "collections/popovers/ui/filter_value_editor.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "collections/editors/date_editor_state.h"
#include "collections/popovers/filter_vocabulary.h"
#include "collections/popovers/ui/filter_words.h"
#include "collections/popovers/ui/popover_header.h"
#include "collections/popovers/ui/popover_rows.h"
#include "collections/screen/number_input.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/fenwyk/ui/fw_month_calendar.h"
#include "kits/runtime/keyboard_mode.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_dropdown.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_form_row.h"
#include "kits/tessary/ui/ty_text_field.h"

namespace vellumo {
namespace {

using Json = nlohmann::ordered_json;

// The focusable area around the filter's calendar: the arrow and page keys
// move the chosen day, Enter applies, and the focus ring shows while it has
// the focus from the keyboard.
class FilterCalendarArea final : public QWidget {
 public:
  explicit FilterCalendarArea(FilterValueEditor* editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    // Same name as the other value inputs, by which redraw and firstFocus look up whichever one is
    // shown.
    setObjectName(QStringLiteral("filter-popover-value"));
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
      case Qt::Key_PageUp: case Qt::Key_PageDown:
        editor_->calendarKey(event->key());
        return;
      case Qt::Key_Return: case Qt::Key_Enter:
        editor_->apply();
        return;
      default:
        // QWidget ignores a key it has no use for, so a parent can still take it, such as Escape;
        // the keys handled above end here.
        QWidget::keyPressEvent(event);
    }
  }
  // paintEvent asks hasFocus, so both focus changes need a repaint for the ring to appear or go.
  void focusInEvent(QFocusEvent*) override { update(); }
  void focusOutEvent(QFocusEvent*) override { update(); }
  void paintEvent(QPaintEvent*) override {
    if (!hasFocus() || !kits::KeyboardMode::isOn()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kits::FwTheme::of(this).accent.toQColor(), 2));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
  }

 private:
  FilterValueEditor* editor_;
};

kits::TyDropdown* valueMenu(std::vector<kits::TyDropdownItem> items, const QVariant& chosen, const QString& hint,
                            std::function<void(const QVariant&)> onChanged, QWidget* parent) {
  auto* menu = new kits::TyDropdown(parent);
  menu->setObjectName(QStringLiteral("filter-popover-value"));
  menu->setItems(std::move(items));
  menu->setHint(hint);
  menu->setValue(chosen);
  menu->setOnChanged([menu, onChanged = std::move(onChanged)](const QVariant& value) {
    // The menu takes the value itself, because a callback such as chosenText doesn't redraw. It
    // comes first since another callback may replace the body the menu is in.
    menu->setValue(value);
    onChanged(value);
  });
  return menu;
}

QVariant textOf(const std::optional<Json>& value) {
  return value && value->is_string() ? QVariant(QString::fromStdString(value->get<std::string>())) : QVariant();
}

}  // namespace

// draft_ is built from property_, so property_ must be declared before it in the class. The title
// has no property and gets a null pointer, which the draft reads as having no type.
FilterValueEditor::FilterValueEditor(const ViewPopoverContext& context, ViewFilter filter, std::function<void()> onCancel,
                                     std::function<void(ViewFilter)> onApply, QWidget* parent)
    : QWidget(parent),
      context_(context),
      property_(filter.property == "title" ? nullptr : context.schema.propertyByUid(filter.property)),
      draft_(filter, property_, context.today()),
      onCancel_(std::move(onCancel)),
      onApply_(std::move(onApply)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (property_ && property_->propertyType() == PropertyType::relation && context_.entriesOf) {
    const auto target = property_->config.find("target");
    if (target != property_->config.end() && target->is_string()) {
      // The pages may arrive after the redraw below; loadCandidates redraws again to fill the
      // menu.
      scope_.start(loadCandidates(target->get<std::string>()), "collections");
    }
  }
  redraw();
}

FilterValueEditor::~FilterValueEditor() = default;

// The uid is taken by value because the coroutine's frame must own it across the wait; the
// caller's string is a temporary. If the load throws, candidates_ stays as it was and no redraw
// follows.
QCoro::Task<void> FilterValueEditor::loadCandidates(std::string collectionUid) {
  auto pages = co_await scope_.await([&] { return context_.entriesOf(collectionUid); });
  candidates_ = std::move(pages);
  redraw();
}

// Builds the new body beside the old one, swaps body_, moves the focus and only then drops the old
// body. Focus is touched only if it was inside the editor, so a late loadCandidates doesn't pull
// it from elsewhere.
void FilterValueEditor::redraw() {
  QWidget* focused = QApplication::focusWidget();
  const bool inside = focused && isAncestorOf(focused);
  QString key = inside ? focused->objectName() : QString();
  // The line edit inside a text field may have no name; the field around it does, such as
  // filter-popover-days, and that is what findChild can look for.
  if (inside && key.isEmpty() && focused->parentWidget()) key = focused->parentWidget()->objectName();
  const AppLocalizations& app = context_.words.app;
  auto* body = new QWidget(this);
  auto* rows = new QVBoxLayout(body);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  const QString title = property_ ? context_.displayName(*property_) : context_.titleLabel;
  rows->addWidget(new PopoverHeader(title, app.filterEditorHint(), onCancel_, app.backAction(), body));
  rows->addWidget(popoverGap(12, body));
  std::vector<kits::TyDropdownItem> ops;
  for (const FilterOp op : FilterVocabulary::forPropertyType(draft_.type())) {
    ops.push_back({int(op.value()), FilterWords::opLabel(app, op), std::nullopt});
  }
  auto* opMenu = new kits::TyDropdown(body);
  opMenu->setObjectName(QStringLiteral("filter-popover-op"));
  opMenu->setItems(std::move(ops));
  opMenu->setValue(int(draft_.op().value()));
  opMenu->setDropdownLabel(app.filterCondition());
  opMenu->setOnChanged([this](const QVariant& op) { changeOperator(FilterOp::Value(op.toInt())); });
  rows->addWidget(new kits::TyFormRow(app.filterCondition(), opMenu, body));
  // The old calendar goes with the old body. The pointer stays null unless buildDate makes a new
  // one, and syncCalendar returns on null.
  calendar_ = nullptr;
  if (draft_.input() != FilterInput::none) {
    rows->addWidget(popoverGap(8, body));
    buildInput(body, *rows);
  }
  rows->addWidget(popoverGap(12, body));
  apply_ = new kits::TyButton(app.filterApply(), kits::TyButtonKind::primary, body);
  apply_->setObjectName(QStringLiteral("filter-popover-apply"));
  rows->addWidget(apply_, 0, Qt::AlignRight);
  syncApply();

  // body_ must be the new body before the focus is moved, because firstFocus searches it.
  QWidget* old = std::exchange(body_, body);
  layout()->addWidget(body);
  if (inside) {
    QWidget* next = key.isEmpty() ? nullptr : body->findChild<QWidget*>(key);
    // The old control may have no counterpart now, or a disabled one; the focus then goes to
    // firstFocus rather than being lost.
    if (!next || !next->isEnabled()) next = firstFocus();
    if (auto* field = dynamic_cast<kits::TyTextField*>(next)) next = field->editor();
    if (next) next->setFocus(Qt::OtherFocusReason);
  }
  if (old) {
    old->hide();
    // Not deleted outright: redraw can run from a callback of a control in this body, which must
    // outlive its own call.
    old->deleteLater();
  }
  if (onResized_) onResized_();
}

void FilterValueEditor::buildInput(QWidget* body, QVBoxLayout& rows) {
  const AppLocalizations& app = context_.words.app;
  const QString choose = app.dateEditorChoose();
  // A page, a group or an option: its uid or key is the value.
  const auto chosenText = [this](const QVariant& chosen) {
    draft_.setValue(Json(chosen.toString().toStdString()));
    syncApply();
  };
  switch (draft_.input()) {
    case FilterInput::none: return;
    case FilterInput::range: {
      std::vector<kits::TyDropdownItem> ranges;
      for (const auto range : {RelativeRange::today, RelativeRange::thisWeek, RelativeRange::thisMonth,
                               RelativeRange::nextDays, RelativeRange::lastDays}) {
        ranges.push_back({QString::fromUtf8(RelativeRange(range).key().data()), FilterWords::rangeLabel(app, range),
                          std::nullopt});
      }
      // Empty right after the operator became within: no range is marked as chosen, while Apply
      // already works with today as the range.
      const auto shown = draft_.shownRange();
      const QVariant chosen = shown ? QVariant(QString::fromUtf8(shown->key().data())) : QVariant();
      rows.addWidget(valueMenu(std::move(ranges), chosen, choose, [this](const QVariant& key) {
        // Stores the range alone; currentValue adds "n" from the days text, so a number typed
        // earlier outlasts a change of range. The redraw shows or removes the days field.
        draft_.setValue(Json{{"range", key.toString().toStdString()}});
        redraw();
      }, body));
      if (!draft_.showsDays()) return;
      rows.addWidget(popoverGap(8, body));
      auto* days = new kits::TyTextField(body);
      days->setObjectName(QStringLiteral("filter-popover-days"));
      days->setFixedWidth(96);
      // Lets up to three digits through. An empty field or "0" is allowed while typing, since
      // currentValue turns them into 7 and 1.
      days->editor()->setValidator(new QRegularExpressionValidator(
          QRegularExpression(QStringLiteral("\\d{0,%1}").arg(FilterDraft::kMaxDaysDigits)), days->editor()));
      days->editor()->setMaxLength(int(FilterDraft::kMaxDaysDigits));
      days->setPlaceholder(QString::number(FilterDraft::kDefaultDays));
      days->setText(QString::fromStdString(draft_.daysText()));
      days->setSemanticLabel(app.filterDaysLabel());
      days->setOnChanged([this](const QString& text) {
        draft_.setDaysText(text.toStdString());
        syncApply();
      });
      days->setOnSubmitted([this](const QString&) { apply(); });
      auto* row = new kits::TyFormRow(app.filterDaysLabel(), days, body);
      rows.addWidget(row);
      return;
    }
    case FilterInput::relation: {
      std::vector<kits::TyDropdownItem> pages;
      for (const auto& page : candidates_) {
        const QString title = isBlankText(page.title) ? context_.words.core.untitledPageTitle()
                                                      : QString::fromStdString(page.title);
        pages.push_back({QString::fromStdString(page.uid), title, std::nullopt});
      }
      rows.addWidget(valueMenu(std::move(pages), textOf(draft_.value()), choose, chosenText, body));
      return;
    }
    case FilterInput::group: {
      std::vector<kits::TyDropdownItem> groups;
      for (const auto group : {StatusGroup::todo, StatusGroup::doing, StatusGroup::done}) {
        groups.push_back({QString::fromUtf8(StatusGroup(group).key().data()),
                          FilterWords::groupLabel(context_.words, group), std::nullopt});
      }
      rows.addWidget(valueMenu(std::move(groups), textOf(draft_.value()), choose, chosenText, body));
      return;
    }
    case FilterInput::options: {
      std::vector<kits::TyDropdownItem> options;
      // property_ can't be null here: the draft answers options only when it has a type, and the
      // type comes from the property.
      for (const auto& option : context_.schema.optionsOf(property_->uid)) {
        options.push_back({QString::fromStdString(option.uid), QString::fromStdString(option.name), std::nullopt});
      }
      rows.addWidget(valueMenu(std::move(options), textOf(draft_.value()), choose, chosenText, body));
      return;
    }
    case FilterInput::text: {
      auto* field = new kits::TyTextField(body);
      field->setObjectName(QStringLiteral("filter-popover-value"));
      field->setPlaceholder(app.valueLabel());
      field->setSemanticLabel(app.filterValueLabel());
      // Only limits the characters. Whether they form a number is settled by parseNumberInput in
      // currentValue, and Apply follows that.
      if (draft_.type() == PropertyType::number) {
        field->editor()->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,\\- ]*")), field->editor()));
      }
      field->setText(QString::fromStdString(draft_.valueText()));
      field->setOnChanged([this](const QString& text) {
        draft_.setValueText(text.toStdString());
        syncApply();
      });
      field->setOnSubmitted([this](const QString&) { apply(); });
      rows.addWidget(field);
      return;
    }
    case FilterInput::date: buildDate(body, rows); return;
  }
}

void FilterValueEditor::buildDate(QWidget* body, QVBoxLayout& rows) {
  const AppLocalizations& app = context_.words.app;
  auto* today = new kits::TyCheckbox(app.dateToday(), body);
  today->setObjectName(QStringLiteral("filter-popover-today"));
  today->setValue(draft_.todayChecked());
  today->setOnChanged([this](bool checked) {
    draft_.setToday(checked);
    redraw();
  });
  rows.addWidget(today, 0, Qt::AlignLeft);
  // The today range stands in for a day, so no calendar is built and calendar_ stays null.
  if (draft_.todayChecked()) return;
  rows.addWidget(popoverGap(8, body));
  auto* area = new FilterCalendarArea(this, body);
  auto* areaColumn = new QVBoxLayout(area);
  areaColumn->setContentsMargins(4, 4, 4, 4);
  calendar_ = new kits::FwMonthCalendar(area);
  // The area around it takes the focus and the keys; a calendar with the focus could keep the
  // arrows from calendarKey.
  calendar_->setFocusPolicy(Qt::NoFocus);
  kits::setAccessibleLabel(area, context_.words.app.calendarKeysHint());
  areaColumn->addWidget(calendar_);
  syncCalendar();
  rows.addWidget(area);
}

// Hands the calendar the draft's month, selection and callbacks anew. Both callbacks change the
// draft first and then come back here, so the picture follows the draft.
void FilterValueEditor::syncCalendar() {
  if (!calendar_) return;
  kits::FwMonthCalendarParams params;
  params.month = draft_.shownMonth();
  params.selected = draft_.selectedDay();
  params.today = draft_.today();
  params.firstDayOfWeek = kits::FwWeekFirstDay::sunday;
  params.onDateSelected = [this](QDate day) {
    // pickDay also sets the shown month, so a day picked outside it turns the calendar to that
    // day's month.
    draft_.pickDay(day);
    syncCalendar();
    syncApply();
  };
  params.onMonthChanged = [this](QDate month) {
    draft_.setShownMonth(month);
    syncCalendar();
  };
  calendar_->build(std::move(params));
}

void FilterValueEditor::calendarKey(int key) {
  CalendarMove move = CalendarMove::left;
  switch (key) {
    case Qt::Key_Left: move = CalendarMove::left; break;
    case Qt::Key_Right: move = CalendarMove::right; break;
    case Qt::Key_Up: move = CalendarMove::up; break;
    case Qt::Key_Down: move = CalendarMove::down; break;
    case Qt::Key_PageUp: move = CalendarMove::pageUp; break;
    case Qt::Key_PageDown: move = CalendarMove::pageDown; break;
    default: return;
  }
  // Moves from the selected day, which is today if the value holds no day, and stores the result
  // just as a click on a day does.
  draft_.pickDay(movedDay(draft_.selectedDay(), move));
  syncCalendar();
  syncApply();
}

void FilterValueEditor::syncApply() {
  if (apply_) setPressable(apply_, draft_.canApply(), [this] { apply(); });
}

QWidget* FilterValueEditor::firstFocus() const {
  if (!body_) return nullptr;
  // The kit's controls have no meta-object of their own: told by dynamic_cast.
  QWidget* value = body_->findChild<QWidget*>(QStringLiteral("filter-popover-value"));
  // Only a text field is given the focus directly; with a menu, the calendar or no value input,
  // the operator menu gets it.
  if (auto* field = dynamic_cast<kits::TyTextField*>(value)) return field->editor();
  return body_->findChild<QWidget*>(QStringLiteral("filter-popover-op"));
}

void FilterValueEditor::changeOperator(FilterOp op) {
  draft_.changeOperator(op);
  redraw();
}

// Asks the draft again instead of relying on the button: Enter in a field or the calendar gets
// here even when there is nothing to apply, and then nothing happens.
void FilterValueEditor::apply() {
  if (auto filter = draft_.applied(); filter && onApply_) onApply_(std::move(*filter));
}

}  // namespace vellumo
