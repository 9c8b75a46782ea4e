// The view popovers on the collection screen, offscreen, on a real
// database, driven by QTest input: a filter of every type and operator
// written exactly as the editor's input says and selecting what the entry
// query selects; sorts and groups re-arranging the entries; the view's
// columns and wrapping; and every popover worked from the keyboard alone.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <algorithm>

#include "collections/editors/ui/editor_header.h"
#include "collections/popovers/filter_vocabulary.h"
#include "collections/popovers/ui/filter_popover.h"
#include "collections/popovers/ui/filter_value_editor.h"
#include "collections/popovers/ui/filter_words.h"
#include "collections/popovers/ui/group_popover.h"
#include "collections/popovers/ui/sort_popover.h"
#include "collections/popovers/ui/view_properties_panel.h"
#include "collections/screen/collection_screen_fixture.h"
#include "collections/screen/ui/collection_screen.h"
#include "model/blocks/inline_content.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/ui/fw_month_calendar.h"
#include "kits/runtime/keyboard_mode.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_dropdown.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_list_row.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "store/collection_screen/relation_candidates.h"

namespace vellumo::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

}  // namespace
}  // namespace vellumo::testing

namespace vellumo {
// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads have to sit in the
// namespace of the types they print, outside the anonymous one. Without them a failed comparison
// of sorts or filters would show raw bytes instead of text like "title desc".
void PrintTo(const ViewSort& sort, std::ostream* out) { *out << sort.property << (sort.descending ? " desc" : " asc"); }
void PrintTo(const ViewFilter& filter, std::ostream* out) {
  *out << filter.property << " " << filter.op.key() << " " << (filter.value ? filter.value->dump() : "none");
}
}  // namespace vellumo
// The same lookup applies to QString, whose namespace depends on how Qt was configured. These
// macros open that namespace when there is one and expand to nothing otherwise, so the overload is
// found in both kinds of build.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }
QT_END_NAMESPACE

namespace vellumo::testing {
namespace {

// Prepares the data in SetUp but leaves building the screen to show(), so a test can still change
// the schema before the first load. The helpers fall into two groups: some drive widgets by object
// name, others read back the controller state or the stored configuration to check the effect.
class ViewPopoversTest : public CollectionScreenTest {
 protected:
  void SetUp() override {
    CollectionScreenTest::SetUp();
    // The kit widgets take their time from the fixture's clock and timers, which is why settle()
    // can move their delays forward by hand. TearDown takes both out again before the base fixture
    // goes.
    kits::TyKitTime::install(&clock, &timers);
    reads->realWatch = true;
    insertCollection(people, "People");
    insertEntry(herbert, people, "Herbert");
    insertEntry(austen, people, "Austen");
    notes = addProperty(books, "Notes", PropertyType::text);
    link = addProperty(books, "Link", PropertyType::url);
    genre = addProperty(books, "Genre", PropertyType::select);
    tags = addProperty(books, "Tags", PropertyType::multiSelect);
    // Status options are given by name here, so their uids are not known yet. They are read back
    // below and kept in stateOption, because stored values and filters refer to an option by uid.
    stage = addProperty(books, "State", PropertyType::status, {"Todo", "Doing", "Shipped"});
    read = addProperty(books, "Read", PropertyType::date);
    author = addProperty(books, "Author", PropertyType::relation, {}, false, people);
    created = addProperty(books, "Created", PropertyType::createdTime);
    // The option uids come from the repository at run time. They are kept in members because the
    // entry values below and the expected filter values in the tests must name exactly these
    // options.
    write([&](SqlSession& s) {
      fiction = repository->addOption(s, "Fiction", genre.uid).uid;
      poetry = repository->addOption(s, "Poetry", genre.uid).uid;
      classic = repository->addOption(s, "Classic", tags.uid).uid;
      longOne = repository->addOption(s, "Long", tags.uid).uid;
    });
    const auto states = run([&](SqlSession& s) { return repository->optionsOf(s, stage.uid, false); });
    for (const auto& option : states) stateOption[option.name] = option.uid;
    // Builds a typed value from its JSON form, using the property's own type key. If the text does
    // not parse, the failure is recorded with the JSON and an empty text value stands in, so setup
    // carries on and the message is not lost in a crash.
    const auto value = [&](const PropertyDef& property, const std::string& json) {
      const auto parsed = PropertyValue::tryParse(*property.propertyType().key(), json);
      EXPECT_TRUE(parsed.has_value()) << json;
      return parsed.value_or(PropertyValue(TextValue{}));
    };
    set(pageUid(11), length, value(length, R"({"n":412.0})"));
    set(pageUid(12), length, value(length, R"({"n":474.0})"));
    set(pageUid(11), done, value(done, R"({"c":true})"));
    set(pageUid(12), done, value(done, R"({"c":false})"));
    set(pageUid(11), notes, TextValue{InlineContent::fromText("desert planet")});
    set(pageUid(12), notes, TextValue{InlineContent::fromText("matchmaking")});
    set(pageUid(11), link, value(link, R"({"u":"https://dune.example"})"));
    set(pageUid(11), genre, value(genre, "{\"o\":\"" + fiction + "\"}"));
    set(pageUid(12), genre, value(genre, "{\"o\":\"" + poetry + "\"}"));
    set(pageUid(11), tags, value(tags, "{\"o\":[\"" + classic + "\",\"" + longOne + "\"]}"));
    set(pageUid(12), tags, value(tags, "{\"o\":[\"" + classic + "\"]}"));
    set(pageUid(11), stage, value(stage, "{\"o\":\"" + stateOption["Todo"] + "\"}"));
    set(pageUid(12), stage, value(stage, "{\"o\":\"" + stateOption["Doing"] + "\"}"));
    set(pageUid(13), stage, value(stage, "{\"o\":\"" + stateOption["Shipped"] + "\"}"));
    set(pageUid(11), read, value(read, R"({"s":"2026-12-10"})"));
    set(pageUid(12), read, value(read, R"({"s":"2026-12-18"})"));
    set(pageUid(13), read, value(read, R"({"s":"2026-12-20"})"));
    // Relations are written as links between two entries, not as a JSON value through set(). Dune
    // points to Herbert and Emma to Austen, while entry 13 gets no link here, which gives the
    // relation filters both filled and empty cases.
    write([&](SqlSession& s) {
      repository->addRelationLink(s, pageUid(11), author.uid, herbert);
      repository->addRelationLink(s, pageUid(12), author.uid, austen);
    });
    window.resize(1200, 800);
    kits::AppTheme::provide(&window, kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()));
  }
  // The order matters: open overlay routes go first, then the screen, and pending events are run
  // before the shared keyboard mode and kit time are reset. The base teardown comes last, so the
  // screen is gone before the objects it was built on. Deleting the screen is harmless when show()
  // was not called, since the pointer is then null.
  void TearDown() override {
    if (auto* host = kits::OverlayHost::of(&window)) {
      while (host->currentRoute()) host->removeRoute(host->currentRoute());
    }
    delete screen;
    screen = nullptr;
    settleEvents();
    kits::KeyboardMode::set(false);
    kits::TyKitTime::install(nullptr, nullptr);
    CollectionScreenTest::TearDown();
  }

  // Builds controller and screen over the real database, then waits for the first result. Anything
  // a test wants in the initial load has to be written before this call.
  void show() {
    auto held = std::make_shared<CollectionViewController>(books, *reads, writes(), timers);
    // This raw pointer does not own the controller. It lets tests send events and read state, and
    // must not be used once the screen has been deleted.
    controllerView = held.get();
    held->add(LoadCollection{tableView});
    CollectionScreenHooks hooks;
    // Today is pinned to 18 December 2026. The expected dates depend on it: a new date filter
    // starts as 2026-12-18, and the keyboard test counts its calendar steps from that day.
    hooks.today = [] { return QDate(2026, 12, 18); };
    hooks.relation.candidates = [this](std::string uid) { return RelationCandidates::of(*db, std::move(uid)); };
    screen = new CollectionScreen(held, CollectionScreenTexts{}, std::move(hooks), timers, nullptr, PaneToolbar{},
                                  &window);
    screen->setGeometry(window.rect());
    screen->show();
    window.show();
    // A fatal assertion in a helper returns from the helper alone, not from the test that called
    // it. The same goes for click(), choose() and closePopover().
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Ready status by itself is not enough: the tests dereference the result right away, so both
    // are awaited.
    ASSERT_TRUE(eventually([&] { return state().status == CollectionStatus::ready && state().result; }));
    settle();
  }
  const CollectionViewState& state() const { return controllerView->state(); }
  // Alternates between running events and moving the timers, because an event can start a timer
  // and a timer can post new events. Four rounds advance the timers by 4 x 20 = 80 ms, and the
  // last call runs whatever the final step posted.
  void settle() {
    for (int i = 0; i < 4; ++i) {
      settleEvents();
      timers.advance(20ms);
    }
    settleEvents();
  }
  // Looks a widget up by object name and skips hidden ones, as several widgets may carry the same
  // name. A null result therefore means "not on show", and the tests use it that way to check that
  // a control is absent.
  QWidget* find(const QString& key) {
    for (QWidget* widget : window.findChildren<QWidget*>(key)) {
      if (widget->isVisible()) return widget;
    }
    return nullptr;
  }
  template <typename T>
  T* popover() {
    // The popovers have no meta-object of their own: found by dynamic_cast.
    for (QWidget* child : window.findChildren<QWidget*>()) {
      // The visibility test keeps a popover that still exists but is hidden from being taken for
      // the open one.
      if (auto* shown = dynamic_cast<T*>(child); shown && shown->isVisible()) return shown;
    }
    return nullptr;
  }
  // Settles before the lookup so that a pending rebuild cannot replace the widget between finding
  // and clicking it, and again afterwards so the caller sees the result of the click.
  void click(const QString& key) {
    settle();
    QWidget* widget = find(key);
    ASSERT_NE(widget, nullptr) << key.toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    settle();
  }
  // Picks the first popup that does not report itself closed, since a closed menu can remain in
  // the widget tree for a while. Returns null when no menu is open.
  kits::TyMenuPopup* menu() {
    settle();
    for (QWidget* child : window.findChildren<QWidget*>()) {
      auto* popup = dynamic_cast<kits::TyMenuPopup*>(child);
      if (popup && !popup->isClosed()) return popup;
    }
    return nullptr;
  }
  // Reads the labels in row order and leaves the menu open, so a test can inspect the list and
  // then call choose() on the same menu. With no open menu the list is empty.
  std::vector<QString> menuLabels() {
    std::vector<QString> labels;
    if (auto* open = menu()) {
      for (int i = 0; i < open->rowCount(); ++i) labels.push_back(open->row(i)->label());
    }
    return labels;
  }
  // Activates the row whose label matches exactly, by index and not through the mouse. A missing
  // label fails with its text.
  void choose(const QString& label) {
    kits::TyMenuPopup* open = menu();
    ASSERT_NE(open, nullptr) << label.toStdString();
    for (int i = 0; i < open->rowCount(); ++i) {
      if (open->row(i)->label() == label) {
        open->activate(i);
        settle();
        // Leaves at once, because activating a row can close the menu and the popup pointer should
        // not be read after that.
        return;
      }
    }
    FAIL() << "no menu row " << label.toStdString();
  }
  // Sends one Escape to the current route and expects no route to remain, so it is meant for a
  // popover with nothing else open above it.
  void closePopover() {
    settle();
    QWidget* route = kits::OverlayHost::of(&window)->currentRoute();
    ASSERT_NE(route, nullptr);
    QTest::keyClick(route, Qt::Key_Escape);
    ASSERT_TRUE(eventually([&] { return kits::OverlayHost::of(&window)->routeCount() == 0; }));
  }
  // Reads the row straight from the database, which shows what was really written and not just
  // what the controller holds in memory. The ordered JSON type keeps the keys in stored order, so
  // comparing dumps also fixes the key order.
  Json storedConfig() { return Json::parse(scalar("SELECT config FROM views WHERE uid = '" + tableView + "'")); }
  std::vector<std::string> shownUids() const {
    std::vector<std::string> out;
    for (const auto& e : state().result->entries) out.push_back(e.uid);
    return out;
  }
  // The reference answer: the same filters run directly through the entry query, without the
  // screen. The uids are sorted because a filter decides which entries appear, not their order.
  std::vector<std::string> selected(const std::vector<ViewFilter>& filters) {
    auto uids = run([&](SqlSession& s) { return repository->entryUids(s, EntryQuery{books, filters, std::nullopt}); });
    std::sort(uids.begin(), uids.end());
    return uids;
  }
  // Waits until the view carries these filters and its entries match the query. The filters are
  // compared first, since the entries of the previous state could happen to be the same set and
  // pass too early.
  bool showsSelectionOf(const std::vector<ViewFilter>& filters) {
    const auto want = selected(filters);
    return eventually([&] {
      if (!state().result || state().activeView()->config.filters != filters) return false;
      auto shown = shownUids();
      std::sort(shown.begin(), shown.end());
      return shown == want;
    });
  }
  QString title(int n) const {
    return QString::fromStdString(n == 11 ? "Dune" : n == 12 ? "Emma" : "Ulysses");
  }

  const std::string people = pageUid(5);
  const std::string herbert = pageUid(6);
  const std::string austen = pageUid(7);
  PropertyDef notes, link, genre, tags, stage, read, author, created;
  std::string fiction, poetry, classic, longOne;
  std::map<std::string, std::string> stateOption;
  QWidget window;
  CollectionScreen* screen = nullptr;
  CollectionViewController* controllerView = nullptr;
};

// How the case fills the editor's input.
struct Input {
  // "none" leaves the editor as it opened, which covers both operators without a value and the
  // editor's defaults. "range" picks a menu label and, if days is filled, types a count; "today"
  // clicks the button, and "day" goes through the calendar.
  enum class Kind { none, type, choose, range, today, day } kind = Kind::none;
  QString text;       // typed, or the menu label chosen
  QString days;       // the days field, for a range
  QDate day;          // picked in the calendar
};

// Each case makes one filter through the interface and checks it in three places: the popover's
// own list, the entries on screen and the JSON in the database. It then clears the filter, so the
// next case starts from an unfiltered view.
TEST_F(ViewPopoversTest, EveryOperatorOfEveryTypeWritesItsValueAndShowsWhatTheQuerySelects) {
  show();
  const AppLocalizations& app = CollectionScreenTexts{}.popovers.app;
  const auto op = [&](FilterOp o) { return FilterWords::opLabel(app, o); };
  using K = Input::Kind;
  using F = FilterOp;
  struct Case {
    const PropertyDef* property;  // none: the title
    FilterOp op;
    Input input;
    std::optional<Json> value;
  };
  // Some inputs differ from their value on purpose. "  un " is trimmed to "un", "412,0" is read
  // with a decimal comma as 412.0, "4 74" loses its space and becomes 474.0, and a count of "0"
  // days is raised to 1. Options and related entries are chosen by label but expected as uids, and
  // the status group "Done" as the key "done".
  const std::vector<Case> cases{
      {nullptr, F::contains, {K::type, "  un "}, Json("un")},
      {nullptr, F::notContains, {K::type, "Emma"}, Json("Emma")},
      {nullptr, F::equals, {K::type, "Dune"}, Json("Dune")},
      {nullptr, F::notEquals, {K::type, "Dune"}, Json("Dune")},
      {nullptr, F::startsWith, {K::type, "Ul"}, Json("Ul")},
      {nullptr, F::isEmpty, {}, std::nullopt},
      {nullptr, F::isNotEmpty, {}, std::nullopt},
      {&notes, F::contains, {K::type, "planet"}, Json("planet")},
      {&notes, F::notContains, {K::type, "planet"}, Json("planet")},
      {&notes, F::equals, {K::type, "matchmaking"}, Json("matchmaking")},
      {&notes, F::notEquals, {K::type, "matchmaking"}, Json("matchmaking")},
      {&notes, F::startsWith, {K::type, "des"}, Json("des")},
      {&notes, F::isEmpty, {}, std::nullopt},
      {&notes, F::isNotEmpty, {}, std::nullopt},
      {&link, F::contains, {K::type, "dune"}, Json("dune")},
      {&link, F::notContains, {K::type, "dune"}, Json("dune")},
      {&link, F::equals, {K::type, "https://dune.example"}, Json("https://dune.example")},
      {&link, F::notEquals, {K::type, "https://dune.example"}, Json("https://dune.example")},
      {&link, F::startsWith, {K::type, "https"}, Json("https")},
      {&link, F::isEmpty, {}, std::nullopt},
      {&link, F::isNotEmpty, {}, std::nullopt},
      {&length, F::equals, {K::type, "412"}, Json(412.0)},
      {&length, F::notEquals, {K::type, "412"}, Json(412.0)},
      {&length, F::greaterThan, {K::type, "412"}, Json(412.0)},
      {&length, F::greaterOrEqual, {K::type, "412,0"}, Json(412.0)},
      {&length, F::lessThan, {K::type, "474"}, Json(474.0)},
      {&length, F::lessOrEqual, {K::type, "4 74"}, Json(474.0)},
      {&length, F::isEmpty, {}, std::nullopt},
      {&length, F::isNotEmpty, {}, std::nullopt},
      {&genre, F::equals, {K::choose, "Fiction"}, Json(fiction)},
      {&genre, F::notEquals, {K::choose, "Fiction"}, Json(fiction)},
      {&genre, F::isEmpty, {}, std::nullopt},
      {&genre, F::isNotEmpty, {}, std::nullopt},
      {&stage, F::equals, {K::choose, "Doing"}, Json(stateOption["Doing"])},
      {&stage, F::notEquals, {K::choose, "Doing"}, Json(stateOption["Doing"])},
      {&stage, F::groupIs, {K::choose, "Done"}, Json("done")},
      {&tags, F::contains, {K::choose, "Long"}, Json(longOne)},
      {&tags, F::notContains, {K::choose, "Long"}, Json(longOne)},
      {&tags, F::isEmpty, {}, std::nullopt},
      {&tags, F::isNotEmpty, {}, std::nullopt},
      {&read, F::equals, {}, Json("2026-12-18")},  // a new date filter starts on today
      {&read, F::before, {K::day, {}, {}, QDate(2026, 12, 11)}, Json("2026-12-11")},
      {&read, F::after, {K::day, {}, {}, QDate(2026, 12, 19)}, Json("2026-12-19")},
      {&read, F::onOrBefore, {K::today}, Json{{"range", "today"}}},
      {&read, F::onOrAfter, {K::day, {}, {}, QDate(2026, 11, 30)}, Json("2026-11-30")},
      {&read, F::within, {K::range, "The next days", "3"}, Json{{"range", "next_days"}, {"n", 3}}},
      {&read, F::within, {K::range, "The past days", "0"}, Json{{"range", "last_days"}, {"n", 1}}},
      {&read, F::within, {K::range, "This week"}, Json{{"range", "this_week"}}},
      {&read, F::within, {}, Json{{"range", "today"}}},
      {&read, F::isEmpty, {}, std::nullopt},
      {&read, F::isNotEmpty, {}, std::nullopt},
      {&created, F::equals, {K::day, {}, {}, QDate(2026, 12, 1)}, Json("2026-12-01")},
      {&created, F::before, {K::today}, Json{{"range", "today"}}},
      {&created, F::after, {}, Json("2026-12-18")},
      {&created, F::onOrBefore, {}, Json("2026-12-18")},
      {&created, F::onOrAfter, {}, Json("2026-12-18")},
      {&created, F::within, {K::range, "This month"}, Json{{"range", "this_month"}}},
      {&done, F::checked, {}, std::nullopt},
      {&done, F::unchecked, {}, std::nullopt},
      {&author, F::contains, {K::choose, "Austen"}, Json(austen)},
      {&author, F::isEmpty, {}, std::nullopt},
      {&author, F::isNotEmpty, {}, std::nullopt},
  };
  // Collects property and operator pairs as the cases run. The check after the loop compares them
  // with the vocabulary, so an operator left out of the table is noticed.
  std::set<std::pair<std::string, int>> covered;
  for (const auto& c : cases) {
    const std::string uid = c.property ? c.property->uid : "title";
    const QString label = c.property ? QString::fromStdString(c.property->name) : screen->titleLabel();
    SCOPED_TRACE(label.toStdString() + " " + op(c.op).toStdString());
    covered.insert({uid, int(c.op.value())});
    click(QStringLiteral("collection-filter"));
    ASSERT_NE(popover<FilterPopover>(), nullptr);
    click(QStringLiteral("filter-popover-add"));
    choose(label);
    // The editor is fetched after the property has been chosen, as that choice is what opens it
    // for a new filter.
    FilterValueEditor* editor = popover<FilterPopover>()->editor();
    ASSERT_NE(editor, nullptr);
    // A new filter already has an operator when the editor opens. The operator menu is used just
    // when the case needs another one, so cases for the initial operator also test that default.
    if (editor->draft().op() != c.op) {
      click(QStringLiteral("filter-popover-op"));
      choose(op(c.op));
    }
    switch (c.input.kind) {
      case K::none: break;
      case K::type: {
        auto* field = dynamic_cast<kits::TyTextField*>(find(QStringLiteral("filter-popover-value")));
        ASSERT_NE(field, nullptr);
        // No settle is needed after typing, because the click on the apply button settles before
        // it looks for its target.
        QTest::keyClicks(field->editor(), c.input.text);
        break;
      }
      case K::choose:
        click(QStringLiteral("filter-popover-value"));
        choose(c.input.text);
        break;
      case K::range: {
        click(QStringLiteral("filter-popover-value"));
        choose(c.input.text);
        // Ranges such as "This week" take no count, so an empty days text means the field is not
        // looked for at all.
        if (c.input.days.isEmpty()) break;
        auto* days = dynamic_cast<kits::TyTextField*>(find(QStringLiteral("filter-popover-days")));
        ASSERT_NE(days, nullptr);
        // Selecting the text first makes the typed count replace the one already in the field
        // instead of being added to it.
        days->editor()->selectAll();
        QTest::keyClicks(days->editor(), c.input.days);
        break;
      }
      case K::today: click(QStringLiteral("filter-popover-today")); break;
      case K::day: {
        kits::FwMonthCalendar* calendar = nullptr;
        // For dates the value widget is a container, so the calendar is searched for among its
        // children and the first match is kept.
        for (QWidget* child : find(QStringLiteral("filter-popover-value"))->findChildren<QWidget*>()) {
          if (!calendar) calendar = dynamic_cast<kits::FwMonthCalendar*>(child);
        }
        ASSERT_NE(calendar, nullptr);
        const QDate shown = calendar->params().month;
        // The distance is counted in whole months, negative for going back. From December 2026 to
        // 30 November 2026 it is 0 x 12 + 11 - 12 = -1, one month back, which brings the day into
        // the shown month before it is tapped.
        calendar->moveMonths((c.input.day.year() - shown.year()) * 12 + c.input.day.month() - shown.month());
        settle();
        calendar->tapDay(c.input.day);
        settle();
        break;
      }
    }
    click(QStringLiteral("filter-popover-apply"));
    const ViewFilter expected{uid, c.op, c.value};
    // The popover's own list is compared straight after the click, without waiting for the view to
    // catch up; the stored result is awaited next.
    EXPECT_EQ(popover<FilterPopover>()->filters(), std::vector<ViewFilter>{expected});
    // The view shows what the query selects once the write is stored.
    ASSERT_TRUE(showsSelectionOf({expected}));
    // Keys are added in the order property, op, value to match the stored text, and value is left
    // out entirely for operators without one. As dumps are compared, 412.0 must also be stored as
    // a floating-point number and not as 412.
    Json want = Json::object();
    want["property"] = uid;
    want["op"] = std::string(c.op.key());
    if (c.value) want["value"] = *c.value;
    EXPECT_EQ(storedConfig()["filters"].dump(), Json::array({want}).dump());
    click(QStringLiteral("filter-popover-clear"));
    // Waits for the entries as well as the empty filter list. Otherwise the next case could begin
    // while the view still shows the filtered result of this one.
    ASSERT_TRUE(eventually([&] {
      return state().activeView()->config.filters.empty() && state().result->entries.size() == 3;
    }));
    closePopover();
  }
  // Every operator each type offers was taken once at least.
  const std::vector<const PropertyDef*> all{nullptr, &notes, &link, &length, &genre, &stage, &tags,
                                      &read, &created, &done, &author};
  // The null entry stands for the title, which has no property definition and is looked up without
  // a type. A property of a new type must be added to this list by hand before its operators are
  // checked.
  for (const PropertyDef* property : all) {
    const auto type = property ? std::optional<PropertyType>(property->propertyType()) : std::nullopt;
    // If the vocabulary gains an operator for one of these types, the test fails with the property
    // and operator named until a case for it is added above.
    for (const auto o : FilterVocabulary::forPropertyType(type)) {
      EXPECT_TRUE(covered.count(std::pair<std::string, int>(property ? property->uid : "title", int(o.value()))))
          << (property ? property->name : "title") << " " << o.toString();
    }
  }
}

// The filters are put in through the controller, not the interface, so the list can hold one whose
// property does not exist. The same popover stays open to the end, through an edit, an abandoned
// new filter and the removal of each row.
TEST_F(ViewPopoversTest, RowsSayWhatEachFilterDoesAndChangeOrGoInPlace) {
  show();
  const std::vector<ViewFilter> filters{
      {length.uid, FilterOp::greaterThan, Json(400.0)},
      {read.uid, FilterOp::within, Json{{"range", "last_days"}}},
      {"gone", FilterOp::equals, Json(3.0)},
      {author.uid, FilterOp::contains, Json(herbert)},
      {stage.uid, FilterOp::groupIs, Json("doing")},
      {read.uid, FilterOp::before, Json("2026-03-04")},
  };
  // The update carries a whole configuration, so the current one is copied and just its filters
  // are replaced.
  CollectionViewConfig config = state().activeView()->config;
  config.filters = filters;
  controllerView->add(UpdateViewConfig{config});
  ASSERT_TRUE(eventually([&] { return state().activeView()->config.filters == filters; }));
  click(QStringLiteral("collection-filter"));
  auto* filterPopover = popover<FilterPopover>();
  ASSERT_NE(filterPopover, nullptr);
  // Finds the row again on each call, since an edit may rebuild the rows. A missing row gives the
  // text "no row", which fails the comparison readably instead of dereferencing null.
  const auto rowText = [&](int i) {
    auto* row = dynamic_cast<kits::TyListRow*>(find(QStringLiteral("filter-popover-row-%1").arg(i)));
    return row ? row->title().toStdString() : std::string("no row");
  };
  // The relation titles load once the popover is shown.
  ASSERT_TRUE(eventually([&] { return rowText(3) == "Author contains \"Herbert\""; }));
  EXPECT_EQ(rowText(0), "Pages > 400");
  // The stored range has no "n", and the row reads as 7 days, so a missing count is shown as 7.
  EXPECT_EQ(rowText(1), "Read is within the past 7 days");
  // For a property that cannot be found the name is left blank and the value appears as its JSON
  // text, "3.0". The number in row 0 belongs to a known property and is shown as plain 400.
  EXPECT_EQ(rowText(2), " is \"3.0\"");
  EXPECT_EQ(rowText(4), "State group is In progress");
  EXPECT_EQ(rowText(5), "Read is before Mar 4, 2026");
  // Changing row 1 replaces it where it was.
  click(QStringLiteral("filter-popover-row-1"));
  // The editor's object name ends in the index of the filter being changed; a filter not yet added
  // ends in "-new" instead.
  ASSERT_NE(find(QStringLiteral("filter-editor-") + QString::fromStdString(read.uid) + QStringLiteral("-1")), nullptr);
  EXPECT_EQ(find(QStringLiteral("filter-popover-days")) != nullptr, true);
  auto* days = dynamic_cast<kits::TyTextField*>(find(QStringLiteral("filter-popover-days")));
  days->editor()->selectAll();
  QTest::keyClicks(days->editor(), "21234");  // a fourth digit does not go in
  EXPECT_EQ(days->text(), QStringLiteral("212"));
  // Return in the days field applies the edit, with no click on the apply button.
  QTest::keyClick(days->editor(), Qt::Key_Return);
  settle();
  std::vector<ViewFilter> changed = filters;
  // Just the count is added to this filter. Its position and the other five filters have to stay
  // as they were, which the comparison of the full list checks.
  changed[1].value = Json{{"range", "last_days"}, {"n", 212}};
  ASSERT_TRUE(eventually([&] { return state().activeView()->config.filters == changed; }));
  EXPECT_EQ(rowText(1), "Read is within the past 212 days");
  // Back from a new filter changes nothing; removing the last one leaves
  // the hint.
  click(QStringLiteral("filter-popover-add"));
  choose(QStringLiteral("Notes"));
  click(QStringLiteral("view-popover-back"));
  EXPECT_EQ(filterPopover->filters(), changed);
  // Row 0 is removed each time because the remaining rows move up. Counting down from the original
  // size gives six clicks for six filters.
  for (std::size_t n = changed.size(); n > 0; --n) click(QStringLiteral("filter-popover-remove-0"));
  ASSERT_TRUE(eventually([&] { return state().activeView()->config.filters.empty(); }));
  EXPECT_EQ(find(QStringLiteral("filter-popover-clear")), nullptr);
  EXPECT_EQ(find(QStringLiteral("filter-popover-row-0")), nullptr);
}

TEST_F(ViewPopoversTest, TheAddMenuListsTheTitleFirstAndNeverAnUnsupportedProperty) {
  // The property is added before show(), so it is part of the schema the screen first loads.
  write([&](SqlSession& s) { repository->addProperty(s, books, Json::object(), "Odd", PropertyType::unsupported); });
  show();
  click(QStringLiteral("collection-filter"));
  click(QStringLiteral("filter-popover-add"));
  const auto labels = menuLabels();
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.front(), screen->titleLabel());
  EXPECT_EQ(std::count(labels.begin(), labels.end(), QStringLiteral("Odd")), 0);
  // Author is a relation and is offered here, unlike in the sort menu. Finding it once also shows
  // that the list is otherwise filled and that "Odd" is missing for its type.
  EXPECT_EQ(std::count(labels.begin(), labels.end(), QStringLiteral("Author")), 1);
}

TEST_F(ViewPopoversTest, FilteringByAColumnOpensTheEditorOnANewFilterOfThatColumn) {
  show();
  ASSERT_NE(screen->table(), nullptr);
  // Opens the popover directly with a filter that has no value yet. The editor then starts on that
  // column, without going through the add menu.
  screen->openFilterPopover(screen, ViewFilter{length.uid, FilterOp::equals, std::nullopt});
  settle();
  ASSERT_NE(find(QStringLiteral("filter-editor-") + QString::fromStdString(length.uid) + QStringLiteral("-new")),
            nullptr);
  auto* field = dynamic_cast<kits::TyTextField*>(find(QStringLiteral("filter-popover-value")));
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->editor()->hasFocus());
  // With no usable value the filter cannot be applied, and typing letters into a number field does
  // not change that.
  EXPECT_FALSE(find(QStringLiteral("filter-popover-apply"))->isEnabled());
  QTest::keyClicks(field->editor(), "abc");
  EXPECT_FALSE(find(QStringLiteral("filter-popover-apply"))->isEnabled());
  // Typed after "abc" in the same field, yet the filter ends up as exactly 474.0, so the letters
  // do not become part of the value.
  QTest::keyClicks(field->editor(), "474");
  QTest::keyClick(field->editor(), Qt::Key_Return);
  const std::vector<ViewFilter> want{{length.uid, FilterOp::equals, Json(474.0)}};
  EXPECT_TRUE(showsSelectionOf(want));
  EXPECT_EQ(shownUids(), std::vector<std::string>{pageUid(12)});
}

// Builds up three sorts, then changes and removes some, comparing the popover's list, the order of
// the entries and the stored JSON along the way.
TEST_F(ViewPopoversTest, SortsFromThePopoverReorderTheEntriesUpToThree) {
  show();
  const auto titles = [&] {
    std::vector<std::string> out;
    for (const auto& e : state().result->entries) out.push_back(e.title);
    return out;
  };
  click(QStringLiteral("collection-sort"));
  ASSERT_NE(popover<SortPopover>(), nullptr);
  EXPECT_NE(find(QStringLiteral("sort-popover-add")), nullptr);
  // The title adds one entry to the expected count and the Author relation takes one away, hence 1
  // + the number of properties - 1.
  click(QStringLiteral("sort-popover-add"));
  // Relations are never offered.
  EXPECT_EQ(menuLabels().size(), 1u + state().schema.properties().size() - 1);
  choose(QStringLiteral("Pages"));
  // Ascending by pages gives Dune with 412, then Emma with 474. Ulysses is given no page count in
  // this setup and comes last.
  ASSERT_TRUE(eventually([&] { return titles() == std::vector<std::string>{"Dune", "Emma", "Ulysses"}; }));
  click(QStringLiteral("sort-popover-direction-0"));
  ASSERT_TRUE(eventually([&] { return state().activeView()->config.sorts == std::vector<ViewSort>{{length.uid, true}}; }));
  // After the flip 474 comes before 412, so Emma leads. Just the first title is compared, which
  // leaves the place of the entry without a number open.
  ASSERT_TRUE(eventually([&] { return titles().front() == "Emma"; }));
  click(QStringLiteral("sort-popover-add"));
  const auto offered = menuLabels();
  // A property that already has a sort is not offered a second time.
  EXPECT_EQ(std::count(offered.begin(), offered.end(), QStringLiteral("Pages")), 0);
  choose(screen->titleLabel());
  click(QStringLiteral("sort-popover-add"));
  choose(QStringLiteral("Done"));
  ASSERT_NE(popover<SortPopover>(), nullptr);
  // Three sorts is the limit. The add button stays visible but disabled, and new sorts have been
  // appended in the order chosen, each ascending at first.
  EXPECT_FALSE(find(QStringLiteral("sort-popover-add"))->isEnabled());
  EXPECT_EQ(popover<SortPopover>()->sorts(),
            (std::vector<ViewSort>{{length.uid, true}, {"title", false}, {done.uid, false}}));
  // Row 2's direction changes alone; removing one enables the add button.
  click(QStringLiteral("sort-popover-direction-1"));
  EXPECT_EQ(popover<SortPopover>()->sorts(),
            (std::vector<ViewSort>{{length.uid, true}, {"title", true}, {done.uid, false}}));
  click(QStringLiteral("sort-popover-remove-0"));
  EXPECT_TRUE(find(QStringLiteral("sort-popover-add"))->isEnabled());
  const std::vector<ViewSort> left{{"title", true}, {done.uid, false}};
  ASSERT_TRUE(eventually([&] { return state().activeView()->config.sorts == left; }));
  // With Pages removed, the descending title leads. The three titles are all different, so the
  // Done sort behind it has no ties to break.
  ASSERT_TRUE(eventually([&] { return titles() == std::vector<std::string>{"Ulysses", "Emma", "Dune"}; }));
  EXPECT_EQ(storedConfig()["sorts"].dump(),
            R"([{"property":"title","dir":"desc"},{"property":")" + done.uid + R"(","dir":"asc"}])");
}

// Groups first by a select property to test order and visibility, then by a checkbox, then not at
// all. Each step waits for the groups in the result, not just for the setting.
TEST_F(ViewPopoversTest, GroupingFromThePopoverSplitsOrdersAndHidesGroups) {
  show();
  // Returns the group keys in display order: option uids for a select property and an empty string
  // for entries without a value. An ungrouped result gives an empty list.
  const auto groups = [&] {
    std::vector<std::string> keys;
    if (state().result->groups) {
      for (const auto& g : *state().result->groups) keys.push_back(g.key);
    }
    return keys;
  };
  click(QStringLiteral("collection-group"));
  ASSERT_NE(popover<GroupPopover>(), nullptr);
  // Select, status and checkbox properties group; tags never do.
  EXPECT_NE(find(QStringLiteral("group-popover-") + QString::fromStdString(genre.uid)), nullptr);
  EXPECT_NE(find(QStringLiteral("group-popover-") + QString::fromStdString(done.uid)), nullptr);
  EXPECT_EQ(find(QStringLiteral("group-popover-") + QString::fromStdString(tags.uid)), nullptr);
  // The switch for empty groups appears once a property has been chosen, so it must be absent
  // while the view is not grouped.
  EXPECT_EQ(find(QStringLiteral("group-popover-hide-empty")), nullptr);
  click(QStringLiteral("group-popover-") + QString::fromStdString(genre.uid));
  // The groups follow the order in which the options were created, with the group without a value
  // at the end.
  ASSERT_TRUE(eventually([&] { return groups() == std::vector<std::string>{fiction, poetry, ""}; }));
  const QString suffix = QString::fromStdString(fiction);
  // The first group cannot move up and the last cannot move down. Control names end in the group
  // key, so those of the group without a value end in the bare hyphen.
  EXPECT_FALSE(find(QStringLiteral("group-popover-up-") + suffix)->isEnabled());
  EXPECT_FALSE(find(QStringLiteral("group-popover-down-"))->isEnabled());
  auto* noValue = dynamic_cast<kits::TyCheckbox*>(find(QStringLiteral("group-popover-visible-")));
  ASSERT_NE(noValue, nullptr);
  EXPECT_EQ(noValue->label(), QStringLiteral("No Genre"));
  click(QStringLiteral("group-popover-down-") + suffix);
  ASSERT_TRUE(eventually([&] { return groups() == std::vector<std::string>{poetry, fiction, ""}; }));
  click(QStringLiteral("group-popover-visible-") + QString::fromStdString(poetry));
  ASSERT_TRUE(eventually([&] { return groups() == std::vector<std::string>{fiction, ""}; }));
  // Hiding Poetry takes it out of the result but not out of the stored order, where it stays
  // first. It can therefore return to the same place when shown again.
  EXPECT_EQ(storedConfig()["group"].dump(), "{\"property\":\"" + genre.uid + "\",\"order\":[\"" + poetry + "\",\"" +
                                                fiction + "\",\"\"],\"hidden\":[\"" + poetry +
                                                "\"],\"hideEmpty\":false}");
  // By checkbox: unchecked, then checked, and no group without a value.
  click(QStringLiteral("group-popover-") + QString::fromStdString(done.uid));
  auto* unchecked = dynamic_cast<kits::TyCheckbox*>(find(QStringLiteral("group-popover-visible-false")));
  ASSERT_NE(unchecked, nullptr);
  EXPECT_EQ(unchecked->label(), QStringLiteral("Unchecked"));
  EXPECT_NE(find(QStringLiteral("group-popover-visible-true")), nullptr);
  EXPECT_EQ(find(QStringLiteral("group-popover-visible-")), nullptr);
  click(QStringLiteral("group-popover-hide-empty"));
  ASSERT_TRUE(eventually([&] {
    // The order and hidden lists are empty again: those saved for Genre name its options and are
    // not carried over to the new property.
    return state().activeView()->config.group == BoardGroupConfig{done.uid, {}, {}, true};
  }));
  click(QStringLiteral("group-popover-none"));
  ASSERT_TRUE(eventually([&] { return !state().activeView()->config.group && !state().result->groups; }));
  // Reading a missing key from this mutable temporary also yields null, so the check holds whether
  // the group is stored as null or left out.
  EXPECT_TRUE(storedConfig()["group"].is_null());
}

// Toggles one column off and on again and compares the table's own column list, so the change is
// followed through to what the table shows.
TEST_F(ViewPopoversTest, TheViewPropertiesPanelShowsHidesAndWraps) {
  show();
  screen->openViewProperties(*state().activeView(), find(QStringLiteral("collection-view-more")));
  settle();
  ASSERT_NE(popover<ViewPropertiesPanel>(), nullptr);
  const QString key = QStringLiteral("view-properties-") + QString::fromStdString(notes.uid);
  ASSERT_NE(find(key), nullptr);
  // Notes starts out checked although no test step turned it on, so the first click below hides it
  // and the second brings it back.
  EXPECT_TRUE(dynamic_cast<kits::TyCheckbox*>(find(key))->value());
  click(key);
  ASSERT_TRUE(eventually([&] {
    const auto& columns = screen->table()->properties();
    return std::none_of(columns.begin(), columns.end(), [&](const PropertyDef& p) { return p.uid == notes.uid; });
  }));
  // After the first change the saved columns hold every property.
  EXPECT_EQ(storedConfig()["properties"].size(), state().schema.properties().size());
  click(QStringLiteral("view-properties-wrap"));
  ASSERT_TRUE(eventually([&] { return state().activeView()->config.wrapCells; }));
  click(key);
  ASSERT_TRUE(eventually([&] {
    const auto& columns = screen->table()->properties();
    return std::any_of(columns.begin(), columns.end(), [&](const PropertyDef& p) { return p.uid == notes.uid; });
  }));
  // The panel belongs to the table view, so it is closed before the list view is selected and a
  // new panel is opened for that one.
  closePopover();
  // A list view has no wrap switch.
  screen->selectView(listView);
  ASSERT_TRUE(eventually([&] { return state().activeView()->uid == listView; }));
  screen->openViewProperties(*state().activeView(), screen);
  settle();
  EXPECT_EQ(find(QStringLiteral("view-properties-wrap")), nullptr);
}

// Goes through all four popovers in one window, so focus has to be handed over correctly from one
// to the next. Where setFocus() is called it just places the starting point; opening, choosing and
// closing are done with keys.
TEST_F(ViewPopoversTest, EveryPopoverWorksFromTheKeyboardAlone) {
  show();
  // The mode is shared by the whole process, so TearDown switches it off again for the tests that
  // follow.
  kits::KeyboardMode::set(true);
  const auto focused = [] { return QApplication::focusWidget(); };
  // The focused widget is looked up anew for each key press, because the previous key may have
  // moved the focus. Sending keys to a fixed widget would hide a focus mistake.
  const auto key = [&](int k) {
    ASSERT_NE(focused(), nullptr);
    QTest::keyClick(focused(), Qt::Key(k));
    settle();
  };
  const auto focusedKey = [&] { return focused() ? focused()->objectName() : QString(); };
  // Presses Down the given number of times from the row highlighted on opening, then Return. With
  // row 0 highlighted the count equals the row index.
  const auto menuKeys = [&](int downs) {
    ASSERT_NE(menu(), nullptr);
    for (int i = 0; i < downs; ++i) key(Qt::Key_Down);
    key(Qt::Key_Return);
  };
  // Gives the row index of a label in the open menu. An unknown label gives the number of rows,
  // one past the last.
  const auto rowOf = [&](const QString& label) {
    const auto labels = menuLabels();
    return int(std::find(labels.begin(), labels.end(), label) - labels.begin());
  };

  // Filter: the add button has the focus; the menu, the value, Enter.
  find(QStringLiteral("collection-filter"))->setFocus();
  key(Qt::Key_Space);
  ASSERT_EQ(focusedKey(), QStringLiteral("filter-popover-add"));
  key(Qt::Key_Space);
  menuKeys(rowOf(QStringLiteral("Pages")));
  // The focus has to be on the line edit inside the field, not on the field itself, for the typed
  // digits to arrive.
  ASSERT_EQ(focused(), dynamic_cast<kits::TyTextField*>(find(QStringLiteral("filter-popover-value")))->editor());
  QTest::keyClicks(focused(), "400");
  key(Qt::Key_Return);
  ASSERT_TRUE(eventually(
      [&] { return state().activeView()->config.filters == std::vector<ViewFilter>{{length.uid, FilterOp::equals, Json(400.0)}}; }));
  // Applying the filter closes the editor that had the focus. It must return to the add button,
  // because the next key press relies on it to open the menu again.
  EXPECT_EQ(focusedKey(), QStringLiteral("filter-popover-add"));
  // A date filter: the operator menu, then the calendar's keys.
  key(Qt::Key_Space);
  menuKeys(rowOf(QStringLiteral("Read")));
  ASSERT_EQ(focusedKey(), QStringLiteral("filter-popover-op"));
  key(Qt::Key_Tab);
  ASSERT_EQ(focusedKey(), QStringLiteral("filter-popover-today"));
  key(Qt::Key_Tab);
  ASSERT_EQ(focusedKey(), QStringLiteral("filter-popover-value"));
  // The calendar starts on today, the 18th. Left goes one day back to the 17th and Up one week
  // back to the 10th, so Return applies 2026-12-10.
  key(Qt::Key_Left);
  key(Qt::Key_Up);
  key(Qt::Key_Return);
  ASSERT_TRUE(eventually([&] { return state().activeView()->config.filters.size() == 2; }));
  // The new filter is appended behind the one on Pages, hence index 1.
  EXPECT_EQ(state().activeView()->config.filters[1], (ViewFilter{read.uid, FilterOp::equals, Json("2026-12-10")}));
  key(Qt::Key_Escape);
  ASSERT_TRUE(eventually([&] { return kits::OverlayHost::of(&window)->routeCount() == 0; }));

  // Sort: add the title, flip it.
  find(QStringLiteral("collection-sort"))->setFocus();
  key(Qt::Key_Space);
  ASSERT_EQ(focusedKey(), QStringLiteral("sort-popover-add"));
  key(Qt::Key_Space);
  // The title is the first row and already highlighted, so no Down is needed and Return takes it.
  menuKeys(0);
  ASSERT_TRUE(eventually([&] { return state().activeView()->config.sorts == std::vector<ViewSort>{{"title", false}}; }));
  find(QStringLiteral("sort-popover-direction-0"))->setFocus();
  key(Qt::Key_Space);
  ASSERT_TRUE(eventually([&] { return state().activeView()->config.sorts == std::vector<ViewSort>{{"title", true}}; }));
  // Flipping the direction changes the sort list, but the focus must stay on the same button so
  // that another Space could flip it back.
  EXPECT_EQ(focusedKey(), QStringLiteral("sort-popover-direction-0"));
  key(Qt::Key_Escape);

  // Group: Tab to a property, Space chooses it, the focus stays on it.
  find(QStringLiteral("collection-group"))->setFocus();
  key(Qt::Key_Space);
  ASSERT_EQ(focusedKey(), QStringLiteral("group-popover-none"));
  const QString genreKey = QStringLiteral("group-popover-") + QString::fromStdString(genre.uid);
  // The number of Tabs depends on how many controls come before Genre, so the loop stops on
  // arrival. The limit of eight keeps a missing or unreachable row from looping forever; the
  // assertion after it then fails.
  for (int i = 0; i < 8 && focusedKey() != genreKey; ++i) key(Qt::Key_Tab);
  ASSERT_EQ(focusedKey(), genreKey);
  key(Qt::Key_Space);
  ASSERT_TRUE(eventually([&] { return state().activeView()->config.group.has_value(); }));
  EXPECT_EQ(focusedKey(), genreKey);
  key(Qt::Key_Escape);

  // The view properties from the view menu (which opens with no row
  // highlighted): the first checkbox has the focus.
  find(QStringLiteral("collection-view-more"))->setFocus();
  key(Qt::Key_Space);
  // With nothing highlighted, the first Down lands on row 0, so reaching row r takes r + 1
  // presses.
  menuKeys(rowOf(CollectionScreenTexts{}.viewProperties) + 1);
  ASSERT_TRUE(focusedKey().startsWith(QStringLiteral("view-properties-"))) << focusedKey().toStdString();
  const QString first = focusedKey();
  key(Qt::Key_Space);
  // Which property comes first is not assumed: it is enough that some column is now hidden, as the
  // Space unchecked whichever box had the focus.
  ASSERT_TRUE(eventually([&] {
    const auto& columns = state().activeView()->config.columns;
    return std::any_of(columns.begin(), columns.end(), [](const ViewColumn& c) { return !c.visible; });
  }));
  EXPECT_EQ(focusedKey(), first);
  key(Qt::Key_Escape);
  ASSERT_TRUE(eventually([&] { return kits::OverlayHost::of(&window)->routeCount() == 0; }));
}

}  // namespace
}  // namespace vellumo::testing
