/*
 * Sends placeholder, snapshot and timeline requests to providers through a widget's definition()
 * and checks the outcome: entries, reload policy, number of completion calls and faults.
 * ScriptedProvider misbehaves as its Answer says, and GatheringProvider holds requests back until
 * several overlap. Both keep what a test must see behind shared pointers, because the
 * configuration is built from a copy of the provider. A fault during a request is looked for in
 * the outcome; one that comes later, from a late completion or from drawing an entry, is looked
 * for in the captured log.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/ThreadAnnotations.h"
#include "views/Elements.h"
#include "widgets/Configuration.h"

namespace {

using foundation::Date;
using widgets::RequestKind;
using widgets::TimelineReloadPolicy;
using widgets::WidgetFamily;

// The intent class ScriptedProvider declares. Tests tell intents apart by className(), so that
// string has to differ from OtherIntent's.
class CountIntent : public intents::INIntent {
 public:
  static std::shared_ptr<CountIntent> init() { return std::make_shared<CountIntent>(); }
  std::string className() const override { return "CountIntent"; }
};

// Derives from INIntent but not from CountIntent, so it can be passed to definition() and yet does
// not fit the provider's parameter type.
class OtherIntent : public intents::INIntent {
 public:
  std::string className() const override { return "OtherIntent"; }
};

struct Entry {
  Date date;
  // The scripted timeline sets this on its first entry only, so that a test can see both a present
  // and an absent relevance come through.
  std::optional<widgets::TimelineEntryRelevance> relevance;
  // Says which request made the entry; the builder in configured() draws it as text.
  std::string note;
};

// How a provider answers, chosen per test.
enum class Answer { once, never, twice, throws, late };

// One provider for the well-behaved and the broken cases. Its methods are const, yet they can
// record what happened, because they write through the shared pointers and not to the members
// themselves.
struct ScriptedProvider {
  using Entry = ::Entry;
  using Intent = CountIntent;
  // Has to stay the first member: tests write ScriptedProvider{Answer::late}, which fills members
  // by position.
  Answer answer = Answer::once;
  // Holds the completion that Answer::late puts off. Every copy of the provider shares this slot,
  // so the test can run it through its own copy.
  std::shared_ptr<std::function<void()>> kept = std::make_shared<std::function<void()>>();
  std::shared_ptr<std::string> seenIntent = std::make_shared<std::string>();

  Entry placeholder(const widgets::Context&) const { return Entry{Date{1}, std::nullopt, "placeholder"}; }

  // A template because a snapshot completes with an Entry and a timeline with a Timeline, while
  // the ways to misbehave are the same for both.
  template <class Result, class Completion>
  void answerWith(Result result, Completion completion) const {
    switch (answer) {
      case Answer::once:
        completion(result);
        break;
      case Answer::never:
        break;
      // Both calls pass the same result, so an outcome holding more entries than one answer has
      // would show that the answers were added up.
      case Answer::twice:
        completion(result);
        completion(result);
        break;
      // Throws before any completion, which is why the matching case expects 0 calls.
      case Answer::throws:
        throw std::runtime_error("library gone");
      // The stored function owns copies of the completion and the result, since the request's
      // locals are gone by the time the test runs it.
      case Answer::late:
        *kept = [completion, result] { completion(result); };
        break;
    }
  }
  void getSnapshot(std::shared_ptr<CountIntent> intent, const widgets::Context&,
                   std::function<void(Entry)> completion) const {
    *seenIntent = intent ? intent->className() : "null";
    // The intent has been noted by now, so seenIntent is filled in even when the answer is to
    // throw or to stay silent.
    answerWith(Entry{Date{2}, std::nullopt, "snapshot"}, completion);
  }
  void getTimeline(std::shared_ptr<CountIntent> intent, const widgets::Context&,
                   std::function<void(widgets::Timeline<Entry>)> completion) const {
    *seenIntent = intent ? intent->className() : "null";
    // The dates 3, 63 and 2103 are all different, so a test can tell the first entry, the second
    // entry and the reload date apart.
    widgets::Timeline<Entry> timeline(
        {Entry{Date{3}, widgets::TimelineEntryRelevance{110, 0}, "a"}, Entry{Date{63}, {}, "b"}},
        TimelineReloadPolicy::after(Date{2103}));
    answerWith(timeline, completion);
  }
};

// Takes the provider by value. A test that wants to look at `kept` or `seenIntent` keeps its own
// copy, which shares them.
widgets::WidgetConfiguration configured(ScriptedProvider provider) {
  return widgets::IntentConfiguration<CountIntent>(
      "Count", provider,
      [](const Entry& entry, const views::Environment&) { return views::AnyView(views::Text(entry.note)); });
}

// The baseline for the broken cases: a placeholder gives one entry and no reload policy, while a
// timeline gives its entries in order with the policy the provider chose.
TEST(ProviderContract, WellBehavedRequestsGiveTheirEntriesAndPolicy) {
  auto widget = configured(ScriptedProvider{});
  widgets::Context context{WidgetFamily::systemMedium, {338, 158}, false};

  auto placeholder = widget.definition().placeholder(context);
  EXPECT_TRUE(placeholder.ok());
  ASSERT_EQ(placeholder.entries.size(), 1u);
  EXPECT_EQ(placeholder.entries[0].date, Date{1});
  EXPECT_FALSE(placeholder.policy.has_value());

  auto timeline = widget.definition().timeline(CountIntent::init(), context);
  EXPECT_TRUE(timeline.ok());
  EXPECT_EQ(timeline.completionCalls, 1);
  ASSERT_EQ(timeline.entries.size(), 2u);
  EXPECT_EQ(timeline.entries[1].date, Date{63});
  // Checked with ASSERT because the next line dereferences the relevance.
  ASSERT_TRUE(timeline.entries[0].relevance.has_value());
  EXPECT_EQ(timeline.entries[0].relevance->score, 110.0f);
  EXPECT_FALSE(timeline.entries[1].relevance.has_value());
  EXPECT_EQ(timeline.policy, TimelineReloadPolicy::after(Date{2103}));
  EXPECT_EQ(widget.definition().intentClassName(), "CountIntent");
}

// Each case names the misbehaviour, the request, the completion calls to be counted, part of the
// fault's text and the entries left. A timeline completed twice counts 2 calls but keeps 2
// entries, not 4.
TEST(ProviderContract, BrokenAnswersAreReportedAsTheFaultsTheyAre) {
  struct Case {
    Answer answer;
    RequestKind request;
    int calls;
    const char* fault;
    std::size_t entries;
  };
  for (Case c : {Case{Answer::never, RequestKind::snapshot, 0, "without calling its completion", 0},
                 Case{Answer::never, RequestKind::timeline, 0, "without calling its completion", 0},
                 Case{Answer::twice, RequestKind::snapshot, 2, "completion 2 times", 1},
                 Case{Answer::twice, RequestKind::timeline, 2, "completion 2 times", 2},
                 Case{Answer::throws, RequestKind::timeline, 0, "threw from its timeline request: library gone", 0}}) {
    auto widget = configured(ScriptedProvider{c.answer});
    auto outcome = widget.definition().request(c.request, nullptr, {});
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.completionCalls, c.calls);
    EXPECT_EQ(outcome.entries.size(), c.entries);
    // Looks through all the faults, so the case depends neither on their order nor on how many
    // there are.
    bool named = false;
    for (const auto& fault : outcome.faults) named = named || fault.find(c.fault) != std::string::npos;
    EXPECT_TRUE(named) << "expected a fault naming \"" << c.fault << "\"";
  }
}

// The request returns with 0 completions and is already at fault. The completion is then run from
// another thread, and that must be reported too.
TEST(ProviderContract, ACompletionCalledAfterTheRequestReturnedIsAFaultAndIgnored) {
  ScriptedProvider provider{Answer::late};
  auto widget = configured(provider);
  auto outcome = widget.definition().timeline(nullptr, {});
  EXPECT_EQ(outcome.completionCalls, 0);
  EXPECT_FALSE(outcome.ok());

  // Starts before the late call, as the outcome has already been returned and the report is looked
  // for in the log. The join on the next line makes sure the call is over before the log is read.
  foundation::LogCapture log;
  std::thread([&] { (*provider.kept)(); }).join();  // from another thread, after the request
  bool reported = false;
  for (const auto& line : log.diagnostics())
    reported = reported || line.find("after the request had returned") != std::string::npos;
  EXPECT_TRUE(reported);
}

// A missing intent is replaced by one of the declared class, while an intent of another class
// fails the request before it reaches the provider.
TEST(ProviderContract, TheIntentPassedIsTheDeclaredClassOrADefaultOne) {
  ScriptedProvider provider;
  auto widget = configured(provider);
  EXPECT_TRUE(widget.definition().snapshot(nullptr, {}).ok());
  EXPECT_EQ(*provider.seenIntent, "CountIntent");  // a default intent, never null

  *provider.seenIntent = "";
  // seenIntent was reset just before, so a call that did reach the provider would show by
  // overwriting it.
  auto wrong = widget.definition().timeline(std::make_shared<OtherIntent>(), {});
  EXPECT_FALSE(wrong.ok());
  EXPECT_EQ(*provider.seenIntent, "");  // the provider is not called with a foreign intent
  EXPECT_NE(wrong.faults.front().find("OtherIntent"), std::string::npos);
}

TEST(ProviderContract, ContentBuilderGetsTheEnvironmentTheHostDrawsIn) {
  // Shared with the builder's copy inside the widget. The -1 stands until the builder runs.
  auto seen = std::make_shared<std::atomic<int>>(-1);
  auto widget = widgets::IntentConfiguration<CountIntent>("Count", ScriptedProvider{},
                                                          [seen](const Entry&, const views::Environment& environment) {
                                                            seen->store(static_cast<int>(environment.family));
                                                            return views::EmptyView();
                                                          });
  auto outcome = widget.definition().snapshot(nullptr, {});
  ASSERT_EQ(outcome.entries.size(), 1u);
  // The snapshot was requested with a default context; the family is set only here, on the
  // environment given to view(). The builder must therefore see what the entry is drawn in, not
  // what it was requested with.
  views::Environment environment;
  environment.family = WidgetFamily::systemExtraLarge;
  outcome.entries[0].view(environment);
  EXPECT_EQ(seen->load(), static_cast<int>(WidgetFamily::systemExtraLarge));
}

// The snapshot still delivers its entry, because the builder runs when view() is called. Its
// exception must stop there and leave an empty view and a logged fault.
TEST(ProviderContract, AContentBuilderThatThrowsDrawsNothingAndIsReported) {
  // The return type is written out because a lambda that only throws would be deduced to return
  // void.
  auto widget = widgets::IntentConfiguration<CountIntent>(
      "Count", ScriptedProvider{}, [](const Entry&) -> views::AnyView { throw std::runtime_error("no view"); });
  auto outcome = widget.definition().snapshot(nullptr, {});
  ASSERT_EQ(outcome.entries.size(), 1u);
  foundation::LogCapture log;
  views::AnyView drawn = outcome.entries[0].view(views::Environment{});
  EXPECT_EQ(drawn.node(), views::AnyView().node());
  EXPECT_TRUE(log.contains(foundation::LogChannel::diagnostic,
                           "fault: the widget's content builder threw: no view; the entry is drawn empty"));
}

TEST(Configuration, ModifiersReturnChangedCopiesAndDefaultsAreTheSystemFamilies) {
  auto base = configured(ScriptedProvider{});
  EXPECT_EQ(base.families(), (std::vector<WidgetFamily>{WidgetFamily::systemSmall, WidgetFamily::systemMedium,
                                                        WidgetFamily::systemLarge, WidgetFamily::systemExtraLarge}));
  // Each modifier works on the result of the one before, so `declared` gathers all four changes
  // while `base` keeps its defaults, as the last two checks confirm.
  auto declared = base.configurationDisplayName("Smart")
                      .description("Improves")
                      .supportedFamilies({WidgetFamily::systemMedium, WidgetFamily::systemSmall})
                      .contentMarginsDisabled();
  EXPECT_EQ(declared.kind(), "Count");
  EXPECT_EQ(declared.displayName(), "Smart");
  EXPECT_EQ(declared.descriptionText(), "Improves");
  // The families come back in the order they were declared, medium before small.
  EXPECT_EQ(declared.families(), (std::vector<WidgetFamily>{WidgetFamily::systemMedium, WidgetFamily::systemSmall}));
  EXPECT_TRUE(declared.marginsDisabled());
  EXPECT_FALSE(declared.supports(WidgetFamily::systemLarge));
  EXPECT_FALSE(base.marginsDisabled());
  EXPECT_EQ(base.displayName(), "");
}

// A provider that only answers once `width` requests are inside it at the same time: the
// host must not serialise requests of one widget.
struct GatheringProvider {
  using Entry = ::Entry;
  // Shared by the copies of the provider, so that requests on different threads meet at the same
  // gate.
  struct Gate {
    foundation::Mutex mutex;
    std::condition_variable changed;
    int inside GUARDED_BY(mutex) = 0;
    // The highest value `inside` has reached. It never falls, which is what the waiting requests
    // need.
    int most GUARDED_BY(mutex) = 0;
    bool gaveUp GUARDED_BY(mutex) = false;  // after one wait times out the others do not wait
  };
  std::shared_ptr<Gate> gate = std::make_shared<Gate>();
  int width = 4;

  Entry placeholder(const widgets::Context&) const { return {}; }
  void getSnapshot(const widgets::Context&, std::function<void(Entry)> completion) const { completion(Entry{}); }
  void getTimeline(const widgets::Context&, std::function<void(widgets::Timeline<Entry>)> completion) const {
    Date now = foundation::Clock::now();
    {
      // Waiting releases the mutex, which lets other requests in. The block ends before the
      // completion is called, so the host's code does not run under this lock.
      foundation::MutexLock lock(gate->mutex);
      gate->most = std::max(gate->most, ++gate->inside);
      gate->changed.notify_all();
      // Waits on `most`, not `inside`: the fourth request may leave before the others wake, and
      // `inside` would then be 3 again. If the host ran requests one by one, the first would wait
      // 5 seconds and set gaveUp, and the other 199 of the test below would pass without waiting.
      if (!gate->gaveUp && !gate->changed.wait_for(lock.native(), std::chrono::seconds(5),
                                                   [&]() REQUIRES(gate->mutex) { return gate->most >= width; }))
        gate->gaveUp = true;
      --gate->inside;
    }
    completion(widgets::Timeline<Entry>({Entry{now, {}, "x"}}, TimelineReloadPolicy::atEnd()));
  }
};

// Eight threads make 25 requests each, so 200 good answers are expected. Eight are enough to bring
// the four together that the gate waits for.
TEST(ProviderContract, RequestsFromSeveralThreadsAtOnceEachGetTheirOwnAnswer) {
  GatheringProvider provider;
  auto widget = widgets::StaticConfiguration("Gather", provider, [](const Entry& e) { return views::Text(e.note); });
  constexpr int kThreads = 8;
  constexpr int kRequests = 25;
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kRequests; ++i) {
        auto outcome = widget.definition().timeline(nullptr, {});
        // Threads only count here; the expectation is checked on the test's own thread after they
        // are joined.
        if (outcome.ok() && outcome.entries.size() == 1 && outcome.policy == TimelineReloadPolicy::atEnd()) ++good;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(good.load(), kThreads * kRequests);
  // The threads are finished, but `most` is declared as guarded by this mutex, so reading it still
  // takes the lock.
  foundation::MutexLock lock(provider.gate->mutex);
  EXPECT_GE(provider.gate->most, provider.width);
}

}  // namespace
