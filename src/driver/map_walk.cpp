// Both walks over the input directory, and the side-by-side scheduling: a
// window of maps in input order, each on its own thread with its lumps kept
// in memory and its console lines in a buffer; the head of the window
// prints its lines as it works, and is written out once finished, then
// freed, before a map further on starts.
#include "driver/map_walk.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "base/console.h"
#include "base/stopwatch.h"
#include "base/text.h"
#include "driver/map_processor.h"
#include "parallel/thread_budget.h"

namespace brennic {
namespace {

// Whole names (a --map value longer than 8 characters matches no marker).
bool MapSelected(const WadReader& reader, int marker, const Settings& settings) {
  return !settings.mapFilter || EqualsNoCase(reader.EntryName(marker), *settings.mapFilter);
}

// A GL_<map> set belongs to the map named by the rest of its marker.
bool GLSetSelected(const WadReader& reader, int marker, const Settings& settings) {
  return !settings.mapFilter ||
         EqualsNoCase(std::string_view(reader.EntryName(marker)).substr(3), *settings.mapFilter);
}

// `stop` is asked between the steps: a map whose result will be thrown away
// ends early.
template <typename Stop>
void ProcessMap(WadReader& reader, WadWriter& writer, int marker, const Settings& settings,
                ThreadBudget* budget, Stop stop) {
  const Stopwatch mapClock;
  MapProcessor processor(reader, marker);
  processor.Budget = budget;
  processor.LoadMap(settings);
  if (stop()) return;
  processor.RunNodeStep(settings);
  if (stop()) return;
  processor.RunLightmapStep(settings);
  if (stop()) return;
  processor.WriteMap(writer, settings);
  if (!settings.noTiming) ConsolePrintf("   %.3f seconds.\n", mapClock.Seconds());
}

struct MapJob {
  explicit MapJob(const std::string& archiveName) : lumps(archiveName) {}

  int position = 0;  // in the plan
  int marker = 0;
  Settings settings;  // the run's, as the maps before this one left them
  ConsoleBuffer console;
  WadWriter lumps;  // in memory
  std::exception_ptr error;
  std::atomic<bool> done{false};
  std::thread thread;
};

// The maps in flight, oldest first. Whatever ends the walk, no thread
// outlives it: the ones still running are told to stop and joined.
struct JobWindow {
  std::deque<std::unique_ptr<MapJob>> jobs;
  std::atomic<int> firstFailure{INT_MAX};  // plan position of the first failed map

  ~JobWindow() {
    firstFailure = -1;
    for (auto& job : jobs)
      if (job->thread.joinable()) job->thread.join();
  }

  void NoteFailure(int position) {
    int seen = firstFailure.load();
    while (position < seen && !firstFailure.compare_exchange_weak(seen, position)) {
    }
  }
};

void RunJob(MapJob& job, WadReader& reader, ThreadBudget& budget, JobWindow& window) {
  {
    ConsoleCapture route(&job.console);
    try {
      ProcessMap(reader, job.lumps, job.marker, job.settings, &budget,
                 [&] { return window.firstFailure.load() < job.position; });
    } catch (...) {
      job.error = std::current_exception();
      window.NoteFailure(job.position);
    }
  }
  job.done = true;
  budget.Give(1);
}

// The map's lumps with its console lines between them where they were
// printed (those shown while it was live are not printed again), then the
// rest of its lines; a failure is raised after the lines the map printed
// before it.
void WriteFinishedMap(MapJob& job, WadWriter& writer) {
  auto printTo = [&](size_t mark) { ShowConsole(job.console, mark); };
  writer.StoreLumpsOf(job.lumps, printTo);
  printTo(job.console.text.size());
  if (job.error) std::rethrow_exception(job.error);
}

}  // namespace

WalkPlan PlanWalk(const WadReader& reader, const Settings& settings) {
  WalkPlan plan;
  int i = 0;
  while (i < reader.LumpCount()) {
    const bool startsMap = reader.StartsMap(i);
    if (startsMap && MapSelected(reader, i, settings)) {
      plan.entries.push_back({i, true});
      plan.mapFound = true;
      i = reader.EndOfMap(i);
    } else if (!startsMap && settings.buildNodes && reader.StartsGLSet(i)) {
      // Stale GL nodes of a map that is rebuilt are dropped.
      if (GLSetSelected(reader, i, settings)) {
        i = reader.EndOfGLSet(i);
      } else {
        plan.entries.push_back({i, false});
        ++i;
      }
    } else {
      plan.entries.push_back({i, false});
      ++i;
    }
  }
  if (!settings.mapFilter) plan.mapFound = true;
  return plan;
}

void WalkOneMapAtATime(WadReader& reader, WadWriter& writer, Settings& settings,
                       const WalkPlan& plan) {
  for (const WalkEntry& entry : plan.entries) {
    if (entry.isMap) {
      CarryOverExtendedNodes(settings, reader.StartsUdmfMap(entry.index));
      ProcessMap(reader, writer, entry.index, settings, nullptr, [] { return false; });
    } else {
      writer.CopyEntry(reader, entry.index);
    }
  }
}

void WalkSideBySide(WadReader& reader, WadWriter& writer, Settings& settings, const WalkPlan& plan,
                    int32_t threads) {
  ThreadBudget budget(threads);
  JobWindow window;
  const int count = int(plan.entries.size());
  int next = 0;  // the next plan entry that may be a map to start

  auto skipToMap = [&] {
    while (next < count && !plan.entries[size_t(next)].isMap) ++next;
  };
  auto mayStart = [&] {
    skipToMap();
    return next < count && window.jobs.size() < size_t(threads);
  };
  auto startMaps = [&] {
    while (mayStart() && budget.TryTake(1) == 1) {
      auto job = std::make_unique<MapJob>(writer.FileName());
      job->position = next;
      job->marker = plan.entries[size_t(next)].index;
      // Started in input order, so each map gets the settings it would
      // see one at a time.
      CarryOverExtendedNodes(settings, reader.StartsUdmfMap(job->marker));
      job->settings = settings;
      MapJob& started = *job;
      window.jobs.push_back(std::move(job));
      started.thread = std::thread(RunJob, std::ref(started), std::ref(reader), std::ref(budget),
                                   std::ref(window));
      ++next;
    }
  };

  for (const WalkEntry& entry : plan.entries) {
    startMaps();
    if (!entry.isMap) {
      writer.CopyEntry(reader, entry.index);
      continue;
    }
    MapJob& head = *window.jobs.front();
    // Everything before it is out: its lines may be seen as it works.
    MakeConsoleLive(head.console);
    while (!head.done) {
      budget.WaitUntil(
          [&](int32_t freeThreads) { return head.done || (freeThreads > 0 && mayStart()); });
      startMaps();
    }
    head.thread.join();
    WriteFinishedMap(head, writer);
    window.jobs.pop_front();
  }
}

}  // namespace brennic
