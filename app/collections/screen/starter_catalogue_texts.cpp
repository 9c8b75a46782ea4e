/*
 * Copies the translated starter names out of the core catalogue into one plain struct. The names
 * are read once, when the function runs, so the result stays in the language of the catalogue it
 * was made from, and another language needs a new struct. The exception is the numbering of names,
 * which is a callback that asks its own copy of the catalogue at each call.
 */
#include "collections/screen/starter_catalogue_texts.h"

#include "l10n/vellumo_core_localizations.h"

namespace vellumo {

StarterTexts starterTextsOf(const VellumoCoreLocalizations& core) {
  // Fields are UTF-8 strings while the catalogue answers in QString; toStdString does that
  // conversion.
  auto text = [](const QString& s) { return s.toStdString(); };
  StarterTexts t;
  t.tasks = text(core.starterTasks());
  t.projects = text(core.starterProjects());
  t.readings = text(core.starterReadingList());
  t.meetings = text(core.starterMeetings());
  t.status = text(core.starterStatus());
  t.todo = text(core.starterToDo());
  t.doing = text(core.starterInProgress());
  t.done = text(core.starterDone());
  t.tasksDate = text(core.starterDueDate());
  t.tasksSelect = text(core.starterPriority());
  t.tasksSelect1 = text(core.starterHigh());
  t.tasksSelect2 = text(core.starterMedium());
  t.tasksSelect3 = text(core.starterLow());
  t.projectsTodo1 = text(core.starterPlanned());
  t.projectsTodo2 = text(core.starterPaused());
  t.projectsDates = text(core.starterTimeline());
  t.tasksRelation = text(core.starterProject());
  t.readingsText = text(core.starterAuthor());
  t.select = text(core.starterType());
  t.readings1 = text(core.starterBook());
  t.readings2 = text(core.starterArticle());
  t.readings3 = text(core.starterVideo());
  t.readings4 = text(core.starterPodcast());
  t.readingsTodo = text(core.starterWantToRead());
  t.readingsDoing = text(core.starterReading());
  t.readingsDone = text(core.starterRead());
  t.rating = text(core.starterRating());
  t.url = text(core.starterLink());
  t.meetingsDate = text(core.starterDate());
  t.meetingsPeople = text(core.starterAttendees());
  t.meetings1 = text(core.starterOneOnOne());
  t.meetings2 = text(core.starterTeam());
  t.meetings3 = text(core.starterClient());
  t.groupedView = text(core.starterByStatus());
  t.tableView = text(core.starterTable());
  t.meetingsView = text(core.starterList());
  t.tasksDueView = text(core.starterDueToday());
  t.templateTitle = text(core.starterMeetingNotes());
  t.templateHeading1 = text(core.starterAgenda());
  t.templateHeading2 = text(core.starterDecisions());
  t.templateHeading3 = text(core.starterNextSteps());
  // The catalogue is a view of static tables, safe to keep and to call from
  // the database worker, where the starters number their names.
  t.numbered = [core](const std::string& name, int number) {
    // The name makes a round trip from UTF-8 to QString and back, because the catalogue builds the
    // numbered form itself. The number is passed on as it comes, with no range check here.
    return core.numberedName(QString::fromStdString(name), number).toStdString();
  };
  // The callback holds no reference to the parameter, so the struct may outlive the catalogue
  // object passed in.
  return t;
}

}  // namespace vellumo
