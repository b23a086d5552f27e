#pragma once
// One provider request made as the platform's host makes it: on a host thread, while the
// calling (main) thread keeps the main queue running. A request that has not returned within
// `timeoutSeconds` of wall time gives an error with that time; its thread is left behind
// (a provider cannot be interrupted), so the caller should end the process soon after. The
// outcome comes back through the main queue; the calling thread sleeps until the main queue
// has work, so nothing polls.
#include <memory>

#include "foundation/Result.h"
#include "widgets/Configuration.h"

namespace widgethost {

foundation::Result<widgets::RequestOutcome> requestOnHostThread(const widgets::WidgetConfiguration& widget,
                                                                widgets::RequestKind kind,
                                                                std::shared_ptr<intents::INIntent> intent,
                                                                widgets::WidgetFamily family, double timeoutSeconds);

}  // namespace widgethost
