/*
 * Works on text alone, without touching the disk. The extension rule and the media type lookup
 * both cut the raw extension from the last path segment and lower-case it, while the stored and
 * thumbnail names are put together only after their parts pass the checks. What
 * AttachmentExtension::of() returns therefore always passes the extension check in storedName().
 */
#include "attachments/attachment_names_rules.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vellumo {
namespace {

// Inclusive, and a longer extension is dropped whole, not shortened: "a.abcdefghij" keeps its ten
// characters, "a.abcdefghijk" ends up with no extension.
constexpr std::size_t kMaxExtension = 10;

// The raw extension (without the dot) of the last segment; none when there
// is no dot or the dot starts the segment.
std::optional<std::string_view> rawExtension(std::string_view path) {
  // The folders are cut off first, so the dot in "v1.2/readme" does not count. The result is a
  // view into `path` and is valid only as long as that text.
  const std::size_t slash = path.find_last_of('/');
  const std::string_view segment = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = segment.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  // "archive.tar.GZ" gives "GZ", and "notes." gives an empty view, which is not the same as none.
  return segment.substr(dot + 1);
}

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  // Changes A to Z only, whatever the locale, and leaves the bytes of UTF-8 letters alone;
  // isValidExtension() refuses those later.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  return lower;
}

bool isLowerAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Keys must be lower case to match. The 27 must equal the number of rows: a larger number would
// add pairs with an empty key and a null type, and "notes." would match one.
constexpr std::array<std::pair<std::string_view, const char*>, 27> kMediaTypes{{
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"heic", "image/heic"},
    {"heif", "image/heif"},
    {"bmp", "image/bmp"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"svg", "image/svg+xml"},
    {"pdf", "application/pdf"},
    {"txt", "text/plain"},
    {"md", "text/markdown"},
    {"csv", "text/csv"},
    {"json", "application/json"},
    {"zip", "application/zip"},
    {"doc", "application/msword"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"xls", "application/vnd.ms-excel"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"mp3", "audio/mpeg"},
    {"m4a", "audio/mp4"},
    {"mp4", "video/mp4"},
    {"mov", "video/quicktime"},
}};

}  // namespace

std::string AttachmentExtension::of(std::string_view name) {
  const auto raw = rawExtension(name);
  if (!raw) return {};
  std::string ext = lowerAscii(*raw);
  return AttachmentNaming::isValidExtension(ext) ? ext : std::string();
}

std::string MimeTypes::lookup(std::string_view path) {
  const auto raw = rawExtension(path);
  if (!raw) return kDefault;
  const std::string ext = lowerAscii(*raw);
  for (const auto& [key, mime] : kMediaTypes) {
    if (key == ext) return mime;
  }
  return kDefault;
}

bool AttachmentNaming::isValidSha256(std::string_view sha256) {
  // Upper-case digits are refused, so one hash has a single spelling and a single file name.
  return sha256.size() == 64 &&
         std::all_of(sha256.begin(), sha256.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool AttachmentNaming::isValidExtension(std::string_view ext) {
  return ext.size() <= kMaxExtension && std::all_of(ext.begin(), ext.end(), isLowerAlnum);
}

std::optional<std::string> AttachmentNaming::storedName(std::string_view sha256, std::string_view ext) {
  if (!isValidSha256(sha256) || !isValidExtension(ext)) return std::nullopt;
  std::string name(sha256);
  // An empty extension adds no dot, so the name is then the bare hash.
  if (!ext.empty()) name.append(".").append(ext);
  return name;
}

std::optional<std::string> AttachmentNaming::thumbnailName(std::string_view sha256) {
  if (!isValidSha256(sha256)) return std::nullopt;
  return std::string(sha256) + ".png";
}

}  // namespace vellumo
