// A notice sink that keeps every notice pushed, with its action.
#pragma once

#include <QtCore/QString>

#include <vector>

#include "ui_services/notice.h"

namespace vellumo::testing {

class RecordingNotices final : public NoticeSink {
 public:
  int push(QObject*, const QString& text, NoticeKind kind, NoticeAction action) override {
    pushed.push_back({text, kind, std::move(action)});
    return int(pushed.size());
  }
  struct Pushed {
    QString text;
    NoticeKind kind;
    NoticeAction action;
  };
  std::vector<Pushed> pushed;
};

}  // namespace vellumo::testing
