// How a reply of the account service reads, for every client of it (the
// account requests and the blob transfers): the error of a reply with
// status 400 and above, and the JSON object of a successful one.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtNetwork/QNetworkReply>

#include <nlohmann/json.hpp>

#include "account/account_errors.h"

namespace vellumo::ServiceReply {

// The error the body names: its "error" and "message" texts ("internal"
// and "bad_response" where it has none), the rest of its JSON object as
// the details, and the seconds of a Retry-After header (names
// lower-cased).
SyncApiException errorOf(int status, const QByteArray& body, const QList<QNetworkReply::RawHeaderPair>& headers);

// The JSON object of a successful reply; an empty body reads as an empty
// object. Anything else throws SyncNetworkException("bad_response").
nlohmann::json objectOf(const QByteArray& body);

}  // namespace vellumo::ServiceReply
