// RemoteRows: writes one row that a remote record carries, inserting it or
// rewriting every column of the row with the same key.
#pragma once

#include "store/engine/row_records.h"

namespace vellumo {

class SqlSession;

struct RemoteRows {
  static void write(SqlSession& session, const PageRow& row);
  static void write(SqlSession& session, const BlockRow& row);
  static void write(SqlSession& session, const PropertyRow& row);
  static void write(SqlSession& session, const PropertyOptionRow& row);
  // Keyed by (page, property).
  static void write(SqlSession& session, const PropertyValueRow& row);
  // Keyed by (from page, property, to page).
  static void write(SqlSession& session, const RelationLinkRow& row);
  static void write(SqlSession& session, const ViewRow& row);
  static void write(SqlSession& session, const AttachmentRow& row);
  // A plain insert: a conflict copy is always a new row.
  static void insert(SqlSession& session, const BlockRow& row);
};

}  // namespace vellumo
