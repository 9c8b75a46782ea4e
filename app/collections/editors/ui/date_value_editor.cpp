/*
 * Builds the date editor's widgets once and keeps them in step with state_, which holds the dates,
 * the shown month and the switches. A switch, a picked day or a typed time goes to state_, whose
 * answer passes through report(): it tells onChange when there is something to report, then calls
 * sync(). Choosing a row, turning the month or moving the highlighted day calls sync() directly,
 * as the value stays the same. sync() copies the state into the widgets, so a new control needs a
 * line there as well as in the constructor.
 */
#include "collections/editors/ui/date_value_editor.h"

#include <QtCore/QDateTime>

#include <cmath>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "collections/editors/ui/editor_header.h"
#include "collections/editors/ui/editor_key_handler.h"
#include "collections/editors/ui/editor_scroll_area.h"
#include "collections/editors/ui/styled_text.h"
#include "collections/property_date_format.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/fenwyk/ui/fw_month_calendar.h"
#include "kits/runtime/keyboard_mode.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_list_row.h"
#include "kits/tessary/ui/ty_text_field.h"

namespace vellumo {
namespace {
// The month header, the weekday row and their gaps above the weeks.
constexpr double kCalendarChrome = 36 + 8 + 16 + 2;
}  // namespace

// The focusable area around the calendar: it takes the calendar's keys and
// draws the focus ring while it has the focus from the keyboard.
class DateCalendarArea final : public QWidget {
 public:
  // Strong focus lets the area be reached by Tab and by click. The editor is kept as a pointer of
  // its own because the area is later moved to another parent.
  explicit DateCalendarArea(DateValueEditor* editor) : QWidget(editor), editor_(editor) {
    setObjectName(QStringLiteral("value-editor-date-calendar"));
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  // The listed keys stop here, so the arrows and page keys do not also scroll the column around
  // the calendar. Other keys go to the base class, which lets them travel on to the parent.
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
      case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Space:
        editor_->calendarKey(event->key(), event->isAutoRepeat());
        return;
      default:
        QWidget::keyPressEvent(event);
    }
  }
  void focusInEvent(QFocusEvent*) override { update(); }
  void focusOutEvent(QFocusEvent*) override { update(); }
  void paintEvent(QPaintEvent*) override {
    if (!hasFocus() || !kits::KeyboardMode::isOn()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is 2 wide and reaches 1 to each side of its path, so the rectangle is drawn 1 inside
    // the edge to keep the ring from being cut.
    p.setPen(QPen(kits::FwTheme::of(this).accent.toQColor(), 2));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
  }

 private:
  DateValueEditor* editor_;
};

// The later initializers read params_, not the moved-from argument, which relies on params_ being
// declared first in the class. params_.now is called here without a check and must be set.
DateValueEditor::DateValueEditor(DateEditorParams params, QWidget* parent)
    : QWidget(parent),
      params_(std::move(params)),
      state_(params_.property, params_.value, params_.zone, params_.now()),
      hadValue_(params_.value.has_value()) {
  const ValueEditorTexts& t = params_.texts;
  // The column scrolls when the popover has less room than it needs.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  body_ = new QWidget;
  scroll_ = editorScrollArea(body_, this);
  outer->addWidget(scroll_);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(8);
  column->addWidget(new EditorHeader(params_.title, t.dateHint, this));
  // For other entries today_ stays null, which is why sync() tests it before use.
  if (params_.entryIsTemplate) {
    today_ = new kits::TySwitch(t.todayOnCreate, this);
    today_->setObjectName(QStringLiteral("value-editor-date-today"));
    today_->setOnChanged([this](bool on) { report(state_.setRelativeToday(on)); });
    column->addWidget(today_);
    auto* caption = new QLabel(t.todayHint, this);
    caption->setWordWrap(true);
    applyTextStyle(caption, kits::TyText::captionSecondary);
    todayCaption_ = caption;
    column->addWidget(caption);
  }
  absolute_ = new QWidget(this);
  auto* inner = new QVBoxLayout(absolute_);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(8);
  const auto dateRow = [&](const QString& key, bool end) {
    auto* row = new kits::TyListRow(end ? t.endLabel : t.startLabel, absolute_);
    row->setObjectName(key);
    row->setOnTap([this, end] {
      // An end cannot be chosen before there is a start, so the tap is ignored until then.
      if (end && !state_.start()) return;
      state_.selectField(end);
      sync();
    });
    inner->addWidget(row);
    return row;
  };
  startRow_ = dateRow(QStringLiteral("value-editor-date-start"), false);
  endRow_ = dateRow(QStringLiteral("value-editor-date-end"), true);
  area_ = new DateCalendarArea(this);
  // Moved under absolute_ so that the calendar disappears with the other fixed-date controls when
  // the relative today is on.
  area_->setParent(absolute_);
  auto* areaColumn = new QVBoxLayout(area_);
  areaColumn->setContentsMargins(4, 4, 4, 4);
  calendar_ = new kits::FwMonthCalendar(area_);
  // The keys must reach area_, so the calendar itself never takes the focus.
  calendar_->setFocusPolicy(Qt::NoFocus);
  // Room for the header, the weekdays and six weeks from the start: the
  // calendar's own height follows its grid's unrolling, which the popover
  // would not wait for.
  area_->setMinimumHeight(int(std::ceil(kCalendarChrome + 6 * kits::FwMonthGrid::kRowHeight)) + 8);
  kits::setAccessibleLabel(area_, t.calendarLabel);
  areaColumn->addWidget(calendar_, 0, Qt::AlignTop);
  inner->addWidget(area_);
  timeRow_ = new QWidget(absolute_);
  auto* timeLine = new QHBoxLayout(timeRow_);
  timeLine->setContentsMargins(0, 0, 0, 0);
  timeLine->setSpacing(12);
  auto* timeLabel = new QLabel(t.timeLabel, timeRow_);
  applyTextStyle(timeLabel, kits::TyText::body);
  timeLine->addWidget(timeLabel);
  time_ = new kits::TyTextField(timeRow_);
  time_->setObjectName(QStringLiteral("value-editor-date-time"));
  time_->setPlaceholder(t.timePlaceholder);
  time_->setSemanticLabel(t.timeLabel);
  time_->editor()->setInputMethodHints(Qt::ImhTime);
  time_->setOnChanged([this](const QString& text) {
    // Setting the filtered text below can call this handler again; the flag ends that inner call
    // at once. Text that needs no filtering is left alone, because setting it would move the
    // cursor to the end.
    if (filtering_) return;
    const std::string kept = timeFieldCharacters(text.toStdString());
    if (kept == text.toStdString()) return;
    filtering_ = true;
    time_->editor()->setText(QString::fromStdString(kept));
    filtering_ = false;
  });
  EditorKeyHandler::wrap(time_->editor(), {.onEnter = [this] { applyTypedTime(); }});
  // Commits what was typed when the field loses the focus too, not just on Enter.
  connect(time_->editor(), &QLineEdit::editingFinished, this, [this] { applyTypedTime(); });
  timeLine->addWidget(time_, 1);
  inner->addWidget(timeRow_);
  hasEnd_ = new kits::TySwitch(t.hasEnd, absolute_);
  hasEnd_->setObjectName(QStringLiteral("value-editor-date-has-end"));
  hasEnd_->setOnChanged([this](bool on) { report(state_.setHasEnd(on)); });
  inner->addWidget(hasEnd_);
  hasTime_ = new kits::TySwitch(t.hasTime, absolute_);
  hasTime_->setObjectName(QStringLiteral("value-editor-date-has-time"));
  hasTime_->setOnChanged([this](bool on) { report(state_.setHasTime(on)); });
  inner->addWidget(hasTime_);
  column->addWidget(absolute_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  clear_ = new kits::TyButton(t.clear, kits::TyButtonKind::text, this);
  clear_->setObjectName(QStringLiteral("value-editor-clear"));
  clear_->setOnPressed([this] {
    if (params_.close) params_.close();
    if (params_.onChange) params_.onChange(std::nullopt);
  });
  buttons->addWidget(clear_);
  column->addLayout(buttons);
  // Comes after the last widget is made, since sync() uses nearly all of them without a null
  // check.
  sync();
  if (!params_.entryIsTemplate) {
    // Focus given to the editor lands on the calendar, ready for the arrow keys. A template is
    // left out: its calendar may be hidden behind the relative today.
    setFocusProxy(area_);
    area_->setFocus();
  }
}

QWidget* DateValueEditor::calendarArea() const { return area_; }

// Asks the column itself, because a scroll area limits its own hint and would make the popover too
// low.
QSize DateValueEditor::sizeHint() const { return body_->sizeHint(); }

QString DateValueEditor::dateText(const std::optional<DateInstant>& date) const {
  if (!date) return params_.texts.choose;
  return QString::fromStdString(PropertyDateFormat::format(*date, state_.hasTime(), params_.texts.locale));
}

// Copies state_ into the widgets and reports nothing itself. It may run at any time after
// construction, and has to run after each change of state_.
void DateValueEditor::sync() {
  const ValueEditorTexts& t = params_.texts;
  if (today_) today_->setValue(state_.relativeToday());
  absolute_->setVisible(!state_.relativeToday());
  startRow_->setTitle(state_.hasEnd() ? t.startLabel : t.dateLabel);
  endRow_->setVisible(state_.hasEnd());
  const auto trailing = [&](kits::TyListRow* row, const std::optional<DateInstant>& date) {
    // A new label each time: the row measures its trailing view when it is set.
    auto* label = new QLabel(dateText(date));
    const bool empty = !date.has_value();
    applyTextStyle(label, [empty](const QObject* context) {
      const kits::FwTextStyle body = kits::TyText::body(context);
      return empty ? body.withColor(kits::FwTheme::of(context).textSecondary) : body;
    });
    row->setTrailing(label);
  };
  trailing(startRow_, state_.start());
  trailing(endRow_, state_.end());
  startRow_->setSelected(!state_.editingEnd());
  endRow_->setSelected(state_.editingEnd());
  kits::FwMonthCalendarParams calendar;
  calendar.month = state_.shownMonth();
  calendar.selected = state_.focusedDay();
  calendar.today = localDay(params_.now(), params_.zone);
  calendar.firstDayOfWeek = t.weekStartsMonday ? kits::FwWeekFirstDay::monday : kits::FwWeekFirstDay::sunday;
  calendar.onDateSelected = [this](QDate day) { pickDay(day); };
  // Turning the month changes the view and not the value, so it goes to sync() without a report.
  calendar.onMonthChanged = [this](QDate month) {
    state_.showMonth(month);
    sync();
  };
  // The clock is read when the button is pressed, so an editor left open past midnight picks the
  // new day.
  calendar.onToday = [this] { pickDay(localDay(params_.now(), params_.zone)); };
  calendar_->build(std::move(calendar));
  timeRow_->setVisible(state_.hasTime());
  // A field with the focus is left alone, so that a refresh does not overwrite a half-typed time.
  if (time_->text().toStdString() != state_.timeFieldText() && !time_->editor()->hasFocus()) {
    time_->setText(QString::fromStdString(state_.timeFieldText()));
  }
  time_->setErrorText(state_.timeInvalid() ? t.timeInvalid : QString());
  hasEnd_->setValue(state_.hasEnd());
  hasTime_->setValue(state_.hasTime());
  // Clear is offered while there is something to remove: a value given at the start or last
  // reported, a start date, or the relative today.
  clear_->setVisible(hadValue_ || state_.start() || state_.relativeToday());
}

void DateValueEditor::report(const DateReport& report) {
  if (report.reported) {
    // Set before sync(), which reads it to show or hide Clear. A report without a value is passed
    // on as nullopt, and an unreported change still refreshes the widgets.
    hadValue_ = report.value.has_value();
    if (params_.onChange) {
      params_.onChange(report.value ? std::optional<PropertyValue>(PropertyValue(*report.value)) : std::nullopt);
    }
  }
  sync();
}

void DateValueEditor::pickDay(QDate day) {
  const DateReport r = state_.pickDay(day, params_.now());
  // Written here because sync() skips the field while it has the focus; a picked day replaces
  // whatever was typed.
  time_->setText(QString::fromStdString(state_.timeFieldText()));
  report(r);
}

void DateValueEditor::applyTypedTime() {
  const DateReport r = state_.applyTypedTime(time_->text().toStdString());
  // An accepted time is rewritten in the state's own form, even while the field has the focus.
  // Invalid text stays for the user to correct, and a blank field stays blank.
  if (!state_.timeInvalid() && !time_->text().trimmed().isEmpty()) {
    time_->setText(QString::fromStdString(state_.timeFieldText()));
  }
  report(r);
}

// Moving changes the highlighted day without reporting it, and a held key keeps moving. The
// remaining keys, Enter and Space, pick that day, but not on auto-repeat, so holding one picks
// once. pickDay() refreshes the widgets itself, hence the early return.
void DateValueEditor::calendarKey(int key, bool repeat) {
  switch (key) {
    case Qt::Key_Left: state_.move(CalendarMove::left); break;
    case Qt::Key_Right: state_.move(CalendarMove::right); break;
    case Qt::Key_Up: state_.move(CalendarMove::up); break;
    case Qt::Key_Down: state_.move(CalendarMove::down); break;
    case Qt::Key_PageUp: state_.move(CalendarMove::pageUp); break;
    case Qt::Key_PageDown: state_.move(CalendarMove::pageDown); break;
    default:
      if (!repeat) pickDay(state_.focusedDay());
      return;
  }
  sync();
}

}  // namespace vellumo
