/*
 * Splits two paths at "/" into parts, skips the folders they start with in common and builds the
 * way from one to the other out of the rest.
 */
#include "export/export_paths.h"

#include <vector>

namespace vellumo {
namespace {

// The parts view into `path`, whose text must outlive them. An empty path gives one empty part,
// not none, so relative() handles an empty `from` itself.
std::vector<std::string_view> segments(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    parts.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) return parts;
    start = slash + 1;
  }
}

}  // namespace

std::string ExportPaths::relative(std::string_view from, std::string_view to) {
  const std::vector<std::string_view> fromParts = from.empty() ? std::vector<std::string_view>{} : segments(from);
  const std::vector<std::string_view> toParts = segments(to);
  std::size_t shared = 0;
  // The file's own name is never a shared folder.
  while (shared < fromParts.size() && shared + 1 < toParts.size() && fromParts[shared] == toParts[shared]) ++shared;
  std::string out;
  const auto add = [&out](std::string_view part) {
    if (!out.empty()) out += '/';
    out += part;
  };
  // From "a/b" to "a/c/x.md" one folder is shared, which gives "../c/x.md".
  for (std::size_t i = shared; i < fromParts.size(); ++i) add("..");
  for (std::size_t i = shared; i < toParts.size(); ++i) add(toParts[i]);
  return out;
}

}  // namespace vellumo
