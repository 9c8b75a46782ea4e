#include "store/engine/derived_uid.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

namespace vellumo {

namespace {

// The digest's implementation, looked up once: the one-call SHA256() looks
// it up again at every call, which a type change pays once per value.
const EVP_MD* sha256() {
  static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return md;
}

}  // namespace

std::string DerivedUid::of(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  unsigned char digest[SHA256_DIGEST_LENGTH];
  const EVP_MD* md = sha256();
  if (md == nullptr || EVP_Digest(text.data(), text.size(), digest, nullptr, md, nullptr) != 1) {
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  }
  std::string id;
  id.reserve(32);
  for (int i = 0; i < 16; ++i) {
    id.push_back(kHex[digest[i] >> 4]);
    id.push_back(kHex[digest[i] & 0x0f]);
  }
  return id;
}

std::string DerivedUid::propertyValue(std::string_view pageUid, std::string_view propertyUid) {
  std::string text = "vellumo.value.";
  text.append(pageUid).append(".").append(propertyUid);
  return of(text);
}

std::string DerivedUid::relationLink(std::string_view fromPageUid, std::string_view propertyUid,
                                     std::string_view toPageUid) {
  std::string text = "vellumo.relation.";
  text.append(fromPageUid).append(".").append(propertyUid).append(".").append(toPageUid);
  return of(text);
}

}  // namespace vellumo
