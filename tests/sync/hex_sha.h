// hexSha: the lower-case hex SHA-256 of some bytes, as blob records name
// their content.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>

#include <string>

namespace vellumo::testing {

inline std::string hexSha(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

}  // namespace vellumo::testing
