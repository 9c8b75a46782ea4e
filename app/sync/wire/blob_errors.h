// The failures of blob transfers beyond those of every request.
#pragma once

#include <stdexcept>

namespace vellumo {

// The service has blob storage switched off (503 "blobs_unavailable").
class BlobsUnavailableException : public std::runtime_error {
 public:
  BlobsUnavailableException() : std::runtime_error("blobs unavailable") {}
};

// The downloaded bytes are not the content the record names.
class BlobHashMismatchException : public std::runtime_error {
 public:
  BlobHashMismatchException() : std::runtime_error("blob hash mismatch") {}
};

// A blob id, hash or extension that could name another address or a file
// outside the attachments folder: nothing is sent, read or written.
class UnreadableBlobReference : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The signed-in user changed or left while a transfer ran: what it fetched
// is not this user's to keep.
class SyncSignedOutException : public std::runtime_error {
 public:
  SyncSignedOutException() : std::runtime_error("SyncSignedOutException") {}
};

// A file of this computer could not be read or written.
class BlobFileException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vellumo
