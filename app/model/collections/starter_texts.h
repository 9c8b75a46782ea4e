// StarterTexts: the localized names the starters give to what they create,
// taken from the core catalogue of the user's language when Create is
// pressed. The starters use no other texts.
#pragma once

#include <functional>
#include <string>

namespace vellumo {

struct StarterTexts {
  // The collections; `tasks` also names the projects' relation to tasks.
  std::string tasks, projects, readings, meetings;
  // The status property of tasks, projects and readings, and the status
  // options of tasks (projects reuse doing and done).
  std::string status, todo, doing, done;
  // Tasks: the due date and the priority select with its three options.
  std::string tasksDate, tasksSelect, tasksSelect1, tasksSelect2, tasksSelect3;
  // Projects: the two to-do options, the date range, and the relation the
  // tasks get back to projects.
  std::string projectsTodo1, projectsTodo2, projectsDates, tasksRelation;
  // Readings: the text property, the type select (also the meetings'
  // select) with its options, the status options, rating and address.
  std::string readingsText, select, readings1, readings2, readings3, readings4;
  std::string readingsTodo, readingsDoing, readingsDone, rating, url;
  // Meetings: the date, the people and the kinds of meeting.
  std::string meetingsDate, meetingsPeople, meetings1, meetings2, meetings3;
  // The views: grouped by status, the table, the meetings list and the
  // tasks due today or earlier.
  std::string groupedView, tableView, meetingsView, tasksDueView;
  // The meetings template entry and its three headings.
  std::string templateTitle, templateHeading1, templateHeading2, templateHeading3;
  // The name of the n-th collection of the same name (n from 2 on).
  std::function<std::string(const std::string& name, int number)> numbered = [](const std::string& name, int n) {
    return name + " " + std::to_string(n);
  };
};

}  // namespace vellumo
