// InspectorTexts: the inspector's labels and formats in the language of the
// catalogues installed above it (English without any).
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace vellumo {

class VellumoCoreLocalizations;

struct InspectorTexts {
  QString info, subpages, mentions, localMap, properties;
  QString created, edited, words, characters, blocks, mentionedIn, attachments;
  QString path, collection, identifier, copyLink, untitled;
  QString open, removeLink, noSubpages, noMentions;
  std::string localeName;

  // Read from the scope at `context`; noSubpages carries the new-subpage
  // shortcut of the theme's platform.
  static InspectorTexts of(const QObject* context);

  // "yMMMd" with hours and minutes, in local time.
  QString date(std::chrono::sys_time<std::chrono::milliseconds> time) const;
  // In the language's decimal format.
  QString number(std::int64_t value) const;
  // FileSizes' text for `bytes`.
  QString fileSize(std::int64_t bytes) const;

 private:
  std::shared_ptr<const VellumoCoreLocalizations> core_;
};

}  // namespace vellumo
