// GroupAge: the subtitles of the trash and archive rows: how long ago the
// group went, when the trash removes it, and how many subpages went along.
//
// Days are calendar days between local dates, each taken as that date at
// UTC midnight, so a daylight-saving change never makes a day shorter or
// longer.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace vellumo {

using GroupTime = std::chrono::sys_time<std::chrono::milliseconds>;

// The localized texts; the counted ones come from the catalogue's plural
// forms.
struct GroupAgeTexts {
  std::function<std::string(int days)> deletedAgo;    // "Deleted today", "Deleted {n} days ago"
  std::string deletedYesterday;                        // "Deleted yesterday"
  std::function<std::string(int days)> removedIn;     // "removed today", "removed in {n} days"
  std::string removedTomorrow;                         // "removed tomorrow"
  std::function<std::string(int days)> archivedAgo;   // "Archived today", "Archived {n} days ago"
  std::string archivedYesterday;                       // "Archived yesterday"
  std::function<std::string(int count)> moreSubpages;  // "+1 subpage", "+{n} subpages"
};

struct GroupAge {
  static constexpr const char* kJoin = " · ";

  // Calendar days from the local date of `from` to that of `to`; negative
  // when `to` is earlier.
  static int calendarDays(GroupTime from, GroupTime to);
  // The same local wall-clock time `days` calendar days away.
  static GroupTime addDays(GroupTime time, int days);

  // "Deleted … · removed …", then the subpage part when the group holds
  // more than its root.
  static std::string trashSubtitle(GroupTime trashedAt, std::int64_t groupCount, GroupTime now,
                                   const GroupAgeTexts& texts);
  // "Archived …", then the subpage part.
  static std::string archiveSubtitle(GroupTime archivedAt, std::int64_t groupCount, GroupTime now,
                                     const GroupAgeTexts& texts);
};

}  // namespace vellumo
