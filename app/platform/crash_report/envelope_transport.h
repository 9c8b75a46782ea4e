// EnvelopeTransport: where the crash-report client hands envelopes to leave
// the computer. Called on the client's thread; never throws to the client.
#pragma once

#include "platform/crash_report/envelope.h"

namespace vellumo::crash_report {

class EnvelopeTransport {
 public:
  virtual ~EnvelopeTransport() = default;
  virtual void send(const Envelope& envelope) = 0;
};

}  // namespace vellumo::crash_report
