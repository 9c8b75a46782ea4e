// Migration: the routines the upgrades of older files are built from.
//
// Both run inside the caller's upgrade transaction on the worker's session;
// a failure propagates and the caller's rollback undoes every step.
#pragma once

#include "store/engine/schema.h"
#include "store/engine/sql_session.h"

namespace vellumo {

struct Migration {
  // Adds `column` of `table` (its definition as in the creation statement)
  // unless the table already has a column of that name.
  static void addColumnIfMissing(SqlSession& session, const TableSpec& table, const TableColumn& column);

  // The step to schema version 2: the sync columns, sync_tombstones, derived
  // ids of property values and relation links, every stamp in the current
  // form, then the unique indexes on the derived ids.
  static void backfillV2(SqlSession& session);
};

}  // namespace vellumo
