// PlainWebLink: web addresses simple enough to be known valid without
// running the URL parser over them.
//
// Checking a run's link with the URL parser costs more than reading the
// rest of its run; almost every stored link is a plain http or https
// address. Such an address is one the parser always accepts, so the check
// can say yes at once and leave every other link to the parser.
#pragma once

#include <string_view>

namespace vellumo {

struct PlainWebLink {
  // True when `link` is "http://" or "https://" (scheme in any case), a host
  // name of dot-separated labels of lower-case letters, digits and inner
  // single hyphens (at most 63 characters each, the last starting with a
  // letter, 253 in all), then nothing, or a path, query or fragment of
  // letters, digits and -._~!$&'()*+,;=:@/? with at most one '#'. False
  // says nothing about the link's validity.
  static bool matches(std::string_view link);
};

}  // namespace vellumo
