// DateValueEditor: the popover content that edits a date value: the start
// (and end) rows, the month calendar with its keys, the typed time, the
// end and time switches, and for templates the relative "today". Every
// change is reported at once; Clear closes and clears the value.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

#include "collections/editors/date_editor_state.h"
#include "collections/editors/ui/value_editor_texts.h"

class QScrollArea;
class QVBoxLayout;

namespace vellumo {

namespace kits {
class FwMonthCalendar;
class TyButton;
class TyListRow;
class TySwitch;
class TyTextField;
}  // namespace kits

class DateCalendarArea;

struct DateEditorParams {
  PropertyDef property;
  QString title;
  std::optional<DateValue> value;
  bool entryIsTemplate = false;
  std::function<void(std::optional<PropertyValue>)> onChange;
  std::function<void()> close;
  std::function<DateInstant()> now;
  QTimeZone zone = QTimeZone::systemTimeZone();
  ValueEditorTexts texts;
};

class DateValueEditor final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kWidth = 340, kMaxHeight = 720;
  explicit DateValueEditor(DateEditorParams params, QWidget* parent = nullptr);

  const DateEditorState& state() const { return state_; }
  kits::FwMonthCalendar* calendar() const { return calendar_; }
  QWidget* calendarArea() const;
  kits::TyTextField* timeField() const { return time_; }

  void pickDay(QDate day);
  void calendarKey(int key, bool repeat);
  // As high as the whole column; the popover shortens it when it has less
  // room, and the column scrolls.
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return false; }

 private:
  void report(const DateReport& report);
  void sync();
  void applyTypedTime();
  QString dateText(const std::optional<DateInstant>& date) const;

  DateEditorParams params_;
  DateEditorState state_;
  QScrollArea* scroll_ = nullptr;
  QWidget* body_ = nullptr;
  kits::TySwitch* today_ = nullptr;
  QWidget* todayCaption_ = nullptr;
  QWidget* absolute_ = nullptr;
  kits::TyListRow* startRow_ = nullptr;
  kits::TyListRow* endRow_ = nullptr;
  DateCalendarArea* area_ = nullptr;
  kits::FwMonthCalendar* calendar_ = nullptr;
  QWidget* timeRow_ = nullptr;
  kits::TyTextField* time_ = nullptr;
  kits::TySwitch* hasEnd_ = nullptr;
  kits::TySwitch* hasTime_ = nullptr;
  kits::TyButton* clear_ = nullptr;
  bool hadValue_ = false;
  bool filtering_ = false;
};

}  // namespace vellumo
