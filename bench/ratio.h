// Ratio benchmarks: our side against a plain baseline, timed in one process in alternating repetitions
// (ours, baseline, ours, ...), so a change of machine load during the run falls on both sides alike. Each pair
// gives one ratio ours/baseline; the report is the median of the pairs with their min-max spread, against a
// goal (the most the ratio may be).
//
//   KORVANE_RATIO(UpdateDispatch, "core/update dispatch vs virtual loop", 1.3) {
//       World world;                                  // shared set-up, lives for the whole comparison
//       ratio.Compare([&] { world.RunOurs(); },       // one iteration of our side
//                     [&] { world.RunBaseline(); });  // one iteration of the baseline
//   }
//   KORVANE_BENCH_MAIN()                              // in place of BENCHMARK_MAIN()
//
// A file may still register plain Google Benchmark functions next to its ratios; KORVANE_BENCH_MAIN runs both.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>

namespace Korvane::Bench {

// Runs a side `iterations` times and answers the seconds it took.
using TimedLoop = std::function<double(std::int64_t iterations)>;

// The live comparison handed to a ratio's body.
class Ratio {
public:
    // Times both sides in alternation. Each callable is one iteration; the loop around it is instantiated
    // here, so the call inlines and neither side pays an indirect call per iteration.
    template <class Ours, class Baseline>
    void Compare(Ours&& ours, Baseline&& baseline) {
        CompareLoops(Loop(ours, clock_), Loop(baseline, clock_));
    }

    // What a side's time is. The thread's CPU time (the default) leaves out the time the thread waited for
    // a core, which is most of what other processes add; a side that waits on purpose (fsync, sleep) wants
    // the wall clock. Call before Compare.
    enum class Clock { ThreadCpu, Wall };
    void UseClock(Clock clock) { clock_ = clock; }
    static double Now(Clock clock);

    // For sides that must set up per repetition or time only part of an iteration: each answers the seconds
    // it spent for the given number of iterations (measured with Now(clock) to stay comparable).
    void CompareLoops(const TimedLoop& ours, const TimedLoop& baseline);

private:
    template <class F>
    static TimedLoop Loop(F& body, Clock clock) {
        return [&body, clock](std::int64_t iterations) {
            const double start = Now(clock);
            for (std::int64_t i = 0; i < iterations; ++i) body();
            benchmark::ClobberMemory();
            return Now(clock) - start;
        };
    }

    friend struct RatioRunner;
    static constexpr int kChunks = 5;
    struct Result* result_ = nullptr;
    Clock clock_ = Clock::ThreadCpu;
    int pairs_ = 0;
    double repetitionSeconds_ = 0;
};

using RatioBody = void (*)(Ratio&);

// Adds a ratio to the program's list; KORVANE_RATIO does this at static initialisation.
struct RatioRegistration {
    RatioRegistration(const char* name, double goal, RatioBody body);
};

// Runs the registered ratios (after the Google Benchmark functions of the file, if any) and prints their table.
// Flags, besides Google Benchmark's own: --ratio_filter=<substring>, --ratio_pairs=<n> (at least 7, default 15),
// --ratio_seconds=<s> (time of one repetition of one side, default 0.05), --ratio_clock=wall|cpu (the clock of
// ratios that do not choose one, default cpu), --ratios_only, --no_ratios.
int RunMain(int argc, char** argv);

}  // namespace Korvane::Bench

#define KORVANE_RATIO_CONCAT_(a, b) a##b
#define KORVANE_RATIO(id, name, goal)                                                                   \
    static void KORVANE_RATIO_CONCAT_(KorvaneRatio_, id)(::Korvane::Bench::Ratio & ratio);              \
    static const ::Korvane::Bench::RatioRegistration KORVANE_RATIO_CONCAT_(korvaneRatioRegistration_, id){ \
        name, goal, &KORVANE_RATIO_CONCAT_(KorvaneRatio_, id)};                                         \
    static void KORVANE_RATIO_CONCAT_(KorvaneRatio_, id)([[maybe_unused]] ::Korvane::Bench::Ratio & ratio)

#define KORVANE_BENCH_MAIN() \
    int main(int argc, char** argv) { return ::Korvane::Bench::RunMain(argc, argv); }
