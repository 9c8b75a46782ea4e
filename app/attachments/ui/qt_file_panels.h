// QtFilePanels: the desktop's open-file panel, several files allowed, with
// one name filter per type group ("Images (*.png *.jpg …)").
#pragma once

#include <QPointer>
#include <QWidget>

#include "attachments/sources/import_sources.h"

namespace vellumo {

class QtFilePanels final : public FilePanels {
 public:
  explicit QtFilePanels(QWidget* parent) : parent_(parent) {}
  QCoro::Task<std::vector<std::filesystem::path>> openFile(std::vector<FileTypeGroup> groups) override;
  // The panel's name filter of a group.
  static QString filterOf(const FileTypeGroup& group);

 private:
  QPointer<QWidget> parent_;
};

}  // namespace vellumo
