// The naming rules of attachment files: the extension kept from an imported
// file's name, the media type of a path, and the checks every stored name
// passes before it becomes a path.
//
// Rows reach this computer through sync and restored backups, so their hash
// and extension are outside input: a path is built only from a hash of 64
// lower-case hex digits and an extension the extension rule could have
// given; anything else names no file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vellumo {

namespace AttachmentExtension {
// The extension of the last path segment of `name`, lower-cased and without
// the dot, when it has 1 to 10 characters of a-z and 0-9; else empty. A
// leading dot ("…/.profile") is no extension.
std::string of(std::string_view name);
}  // namespace AttachmentExtension

namespace MimeTypes {
inline constexpr const char* kDefault = "application/octet-stream";
// The media type of the path's extension from the fixed table; the default
// for anything else.
std::string lookup(std::string_view path);
// Whether the media type is one of a picture.
inline bool isImage(std::string_view mime) { return mime.starts_with("image/"); }
}  // namespace MimeTypes

namespace AttachmentNaming {
bool isValidSha256(std::string_view sha256);
bool isValidExtension(std::string_view ext);  // empty counts as valid
// "<sha256>.<ext>" or "<sha256>"; none when either part fails its check.
std::optional<std::string> storedName(std::string_view sha256, std::string_view ext);
// The name of the thumbnail, "<sha256>.png"; none for an invalid hash.
std::optional<std::string> thumbnailName(std::string_view sha256);
}  // namespace AttachmentNaming

}  // namespace vellumo
