/*
 * Words the age of a trashed or archived group from differences between local dates, not elapsed
 * time. The removal day is found by adding kPurgeAfterDays to the trashing time in local time and
 * counting from now to that date.
 */
#include "pages/group_age.h"

#include <QDateTime>

#include <algorithm>

#include "store/write/purge_cutoff.h"

namespace vellumo {
namespace {

QDateTime local(GroupTime time) {
  return QDateTime::fromMSecsSinceEpoch(time.time_since_epoch().count(), Qt::LocalTime);
}

std::string withSubpages(std::string text, std::int64_t groupCount, const GroupAgeTexts& texts) {
  // The count includes the group's root, so 3 is announced as 2 more subpages.
  if (groupCount > 1) text += GroupAge::kJoin + texts.moreSubpages(static_cast<int>(groupCount - 1));
  return text;
}

}  // namespace

int GroupAge::calendarDays(GroupTime from, GroupTime to) {
  // From 23:59 to 00:01 the next day counts as 1, although only two minutes passed.
  return static_cast<int>(local(from).date().daysTo(local(to).date()));
}

GroupTime GroupAge::addDays(GroupTime time, int days) {
  return GroupTime(std::chrono::milliseconds(local(time).addDays(days).toMSecsSinceEpoch()));
}

std::string GroupAge::trashSubtitle(GroupTime trashedAt, std::int64_t groupCount, GroupTime now,
                                    const GroupAgeTexts& texts) {
  // A trashing time on a later date than now counts as today.
  const int ago = std::max(0, calendarDays(trashedAt, now));
  // Stays at 0 once the removal date has passed. In both counts only 1 has a fixed text; 0 goes to
  // the counted one, which words "today".
  const int left = std::max(0, calendarDays(now, addDays(trashedAt, kPurgeAfterDays)));
  std::string text = ago == 1 ? texts.deletedYesterday : texts.deletedAgo(ago);
  text += kJoin;
  text += left == 1 ? texts.removedTomorrow : texts.removedIn(left);
  return withSubpages(std::move(text), groupCount, texts);
}

std::string GroupAge::archiveSubtitle(GroupTime archivedAt, std::int64_t groupCount, GroupTime now,
                                      const GroupAgeTexts& texts) {
  const int ago = std::max(0, calendarDays(archivedAt, now));
  return withSubpages(ago == 1 ? texts.archivedYesterday : texts.archivedAgo(ago), groupCount, texts);
}

}  // namespace vellumo
