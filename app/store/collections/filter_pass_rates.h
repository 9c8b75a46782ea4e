// FilterPassRates: how many of a collection's entries pass each of a few
// filter conditions, measured on the first entries in view order.
//
// The entry query reads it to decide which filter selects the entries (the
// one that passes the fewest, when it passes few enough) and in what order
// the others are tested. A wrong guess costs time, never changes a result.
#pragma once

#include <string>
#include <vector>

#include "store/collections/collection_view_query.h"

namespace vellumo {

class SqlSession;

class FilterPassRates {
 public:
  // How many entries a measurement looks at.
  static constexpr int kSampledEntries = 256;

  // The share (0 to 1) of the sampled live entries of `collectionUid` that
  // pass each condition, in the order given; empty when the collection has
  // no live entry. Each condition is a test of one entry `p`.
  static std::vector<double> measure(SqlSession& session, const std::string& collectionUid,
                                     const std::vector<SqlCondition>& entryTests);
};

}  // namespace vellumo
