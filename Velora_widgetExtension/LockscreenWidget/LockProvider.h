#pragma once
// LockProvider: the lock-screen widget's timeline provider. Keeps no state and reads no
// context; each request runs on the calling thread and calls its completion once before it
// returns. Its timelines only pace the redraws: fifteen entries a minute apart, then the host
// asks again.
#include <functional>

#include "LockscreenWidget/LockSimpleEntry.h"
#include "widgets/Context.h"
#include "widgets/Timeline.h"

struct LockProvider {
  using Entry = LockSimpleEntry;

  static constexpr int kEntryCount = 15;

  LockSimpleEntry placeholder(const widgets::Context& context) const;
  void getSnapshot(const widgets::Context& context, std::function<void(LockSimpleEntry)> completion) const;
  // Entries now, now + 1 minute, ... now + 14 minutes, with the at-end reload policy.
  void getTimeline(const widgets::Context& context,
                   std::function<void(widgets::Timeline<LockSimpleEntry>)> completion) const;
};
