/*
 * Answers whether motion is reduced at a context and passes later changes on to a listener.
 */
#include "kits/fenwyk/fw_motion.h"

#include "kits/fenwyk/fw_config.h"
#include "kits/fenwyk/fw_media_info.h"

namespace vellumo::kits {

bool FwMotion::isReduced(const QObject* context) {
  const FwMediaInfo* info = FwMediaInfo::maybeOf(context);
  return info && info->disableAnimations;
}

// The starting state is only returned, not sent to the listener, which may later be called again
// with an unchanged value.
bool FwMotion::isReducedListening(const QObject* context, QObject* owner, std::function<void(bool)> listener) {
  QPointer<const QObject> ctx(context);
  auto tell = [ctx, listener] {
    if (ctx) listener(isReduced(ctx));
  };
  KitScope<FwMediaInfo>::watch(context, owner, [tell](const FwMediaInfo&) { tell(); });
  FwConfig::watch(context, owner, [tell](const FwConfig&) { tell(); });
  return isReduced(context);
}

}  // namespace vellumo::kits
