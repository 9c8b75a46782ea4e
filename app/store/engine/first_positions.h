// firstPositions: where each text of a list first occurs in it, for the
// batches of tens of thousands of uids that one rewrite of a property's
// values reports and indexes. The texts go into one flat table of
// positions (open addressing, no allocation per text): a node-based hash
// set spends most of such a batch allocating and chasing its nodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vellumo {

// For each position i below `count`, the first position whose text
// (`textAt`) equals that of i; a text met for the first time at i gives i.
std::vector<std::uint32_t> firstPositions(std::size_t count, const std::function<std::string_view(std::size_t)>& textAt);

}  // namespace vellumo
