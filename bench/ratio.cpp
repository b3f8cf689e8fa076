/*
 * Holds the list of ratios, times their two sides and prints the verdicts. Registrations fill the
 * list before main; RunMain then parses the flags, runs the Google Benchmark functions and hands
 * each ratio that passes the filter to RatioRunner. The runner lends a Ratio a Result on its own
 * stack and calls the body, whose Compare ends in CompareLoops, which appends one entry per pair.
 * The runner reduces those to medians in a Row, and RunMain prints the rows as a table once the
 * last ratio is done.
 */
#include "bench/ratio.h"

#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <sstream>
#include <string_view>
#include <vector>

namespace Korvane::Bench {

// The three lists grow together, so one index is the same pair in each. Empty lists mean the body
// never compared anything.
struct Result {
    std::vector<double> ratios;
    std::vector<double> oursSeconds;  // per iteration, one per pair
    std::vector<double> baselineSeconds;
};

namespace {

constexpr int kMinPairs = 7;

// The name is a bare pointer and has to outlive the run; KORVANE_RATIO is given string literals.
struct Entry {
    const char* name;
    double goal;
    RatioBody body;
};

// A function-local static is built on first use, so the list exists for the first registration
// whatever order static initialisation takes.
std::vector<Entry>& Registry() {
    static std::vector<Entry> entries;
    return entries;
}

// Takes a copy because sorting the caller's list would break its match by index with the others.
// An even count averages the middle two: 1.0, 1.2, 1.4, 2.0 gives 1.3.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The iteration count that makes one repetition of a side last about `seconds`; the doubling doubles as the
// side's warm-up (caches, branch predictors, lazily built tables).
std::int64_t Calibrate(const TimedLoop& side, double seconds) {
    std::int64_t n = 1;
    for (;;) {
        const double took = side(n);
        // An eighth of the target is long enough to scale from. For a target of 10 ms and 0.1 ms
        // per iteration, doubling stops at 16 (1.6 ms, over 1.25 ms), and 16 * 10 / 1.6 gives 100
        // iterations.
        if (took >= seconds / 8 || n >= (std::int64_t{1} << 40)) {
            const double scaled = static_cast<double>(n) * seconds / std::max(took, 1e-9);
            // A side whose single iteration outlasts the target would round down to 0, so at least
            // one is kept.
            return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::llround(scaled)));
        }
        n *= 2;
    }
}

std::string Duration(double seconds) {
    char text[32];
    if (seconds >= 1e-3)
        std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
    else if (seconds >= 1e-6)
        std::snprintf(text, sizeof text, "%.3f us", seconds * 1e6);
    else
        std::snprintf(text, sizeof text, "%.2f ns", seconds * 1e9);
    return text;
}

// Matches the bare flag or flag=value; a longer word that merely begins with the flag fails the
// '=' test. The bare form clears the value, so a bare --ratio_pairs reads as 0 and is refused.
bool TakeFlag(std::string_view arg, std::string_view flag, std::string* value) {
    if (arg == flag) {
        if (value != nullptr) value->clear();
        return true;
    }
    if (arg.size() > flag.size() && arg.substr(0, flag.size()) == flag && arg[flag.size()] == '=') {
        if (value != nullptr) *value = std::string(arg.substr(flag.size() + 1));
        return true;
    }
    return false;
}

}  // namespace

// Only differences between two readings of the same clock mean anything. The CPU clock counts the
// calling thread alone, so work a side gives to other threads does not show in it.
double Ratio::Now(Clock clock) {
    if (clock == Clock::Wall)
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void Ratio::CompareLoops(const TimedLoop& ours, const TimedLoop& baseline) {
    if (result_ == nullptr) return;
    // One repetition is a few chunks; its time per iteration is the fastest chunk's, so a chunk that lost
    // its core or its cache to another process does not decide the pair.
    const double chunkSeconds = repetitionSeconds_ / kChunks;
    // Each side gets its own count, so a fast and a slow side both fill a chunk; dividing by the
    // count later makes them comparable. The counts stay fixed for every pair.
    const std::int64_t oursIterations = Calibrate(ours, chunkSeconds);
    const std::int64_t baselineIterations = Calibrate(baseline, chunkSeconds);
    const auto repetition = [](const TimedLoop& side, std::int64_t iterations) {
        double best = std::numeric_limits<double>::infinity();
        for (int chunk = 0; chunk < kChunks; ++chunk) best = std::min(best, side(iterations));
        return best / static_cast<double>(iterations);
    };
    // With the defaults this is 15 pairs of two 0.05 s repetitions, about 1.5 s per ratio after
    // calibration.
    for (int pair = 0; pair < pairs_; ++pair) {
        const double o = repetition(ours, oursIterations);
        const double b = repetition(baseline, baselineIterations);
        result_->oursSeconds.push_back(o);
        result_->baselineSeconds.push_back(b);
        result_->ratios.push_back(b > 0 ? o / b : 0);
    }
}

RatioRegistration::RatioRegistration(const char* name, double goal, RatioBody body) {
    Registry().push_back({name, goal, body});
}

struct Row {
    std::string name;
    double goal = 0;
    std::size_t pairs = 0;
    double median = 0, low = 0, high = 0;
    std::string ours, baseline;
    bool met = false;
};

// A friend of Ratio, which lets it set the private fields. The clock is set before the body runs,
// so UseClock inside a body overrides --ratio_clock.
struct RatioRunner {
    static Row Run(const Entry& entry, int pairs, double seconds, Ratio::Clock clock) {
        Result result;
        Ratio ratio;
        ratio.clock_ = clock;
        ratio.result_ = &result;
        ratio.pairs_ = pairs;
        ratio.repetitionSeconds_ = seconds;
        entry.body(ratio);
        Row row;
        row.name = entry.name;
        row.goal = entry.goal;
        row.pairs = result.ratios.size();
        if (result.ratios.empty()) {
            std::printf("RATIO|%s|-|-|-|%.2f|0|NOT RUN|-|-\n", entry.name, entry.goal);
            return row;
        }
        row.median = Median(result.ratios);
        const auto [low, high] = std::minmax_element(result.ratios.begin(), result.ratios.end());
        row.low = *low;
        row.high = *high;
        // The verdict uses the median of the per-pair ratios, which may differ from the quotient
        // of the two printed medians: ours 1, 2, 3 against 1, 4, 4 gives 0.75, not 2 / 4.
        row.met = row.median <= entry.goal;
        row.ours = Duration(Median(result.oursSeconds));
        row.baseline = Duration(Median(result.baselineSeconds));
        // One machine-readable line per ratio, for scripts/bench.sh.
        std::printf("RATIO|%s|%.3f|%.3f|%.3f|%.2f|%zu|%s|%s|%s\n", entry.name, row.median, row.low, row.high,
                    entry.goal, row.pairs, row.met ? "ok" : "OVER", row.ours.c_str(), row.baseline.c_str());
        // Piped output is buffered; flushing lets a reader see each ratio as it finishes.
        std::fflush(stdout);
        return row;
    }
};

// Returns 2 for arguments it refuses and 0 otherwise, also when a ratio is over its goal: that
// verdict is only in the output.
int RunMain(int argc, char** argv) {
    std::string filter;
    int pairs = 15;
    double seconds = 0.05;
    bool ratiosOnly = false;
    bool noRatios = false;
    Ratio::Clock clock = Ratio::Clock::ThreadCpu;
    // What Google Benchmark gets to parse. The i > 0 tests keep the program name here as its first
    // element, and our own flags are left out because they would be reported as unrecognized.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string value;
        if (i > 0 && TakeFlag(arg, "--ratio_filter", &value)) {
            filter = value;
        } else if (i > 0 && TakeFlag(arg, "--ratio_pairs", &value)) {
            pairs = std::atoi(value.c_str());
            if (pairs < kMinPairs) {
                std::fprintf(stderr, "--ratio_pairs=%s: at least %d pairs are needed for a median to decide on\n",
                             value.c_str(), kMinPairs);
                return 2;
            }
        } else if (i > 0 && TakeFlag(arg, "--ratio_seconds", &value)) {
            seconds = std::atof(value.c_str());
            // Written as a negation so that NaN is refused too, along with text that atof reads as
            // 0.
            if (!(seconds > 0)) {
                std::fprintf(stderr, "--ratio_seconds=%s: expected a positive number of seconds\n", value.c_str());
                return 2;
            }
        } else if (i > 0 && TakeFlag(arg, "--ratio_clock", &value)) {
            if (value != "wall" && value != "cpu") {
                std::fprintf(stderr, "--ratio_clock=%s: expected wall or cpu\n", value.c_str());
                return 2;
            }
            clock = value == "wall" ? Ratio::Clock::Wall : Ratio::Clock::ThreadCpu;
        } else if (i > 0 && TakeFlag(arg, "--ratios_only", nullptr)) {
            ratiosOnly = true;
        } else if (i > 0 && TakeFlag(arg, "--no_ratios", nullptr)) {
            noRatios = true;
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    // The list ends in a null like argv; the count is taken first so that it leaves the null out.
    rest.push_back(nullptr);
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 2;

    if (!ratiosOnly) {
        // A file made only of ratios has no Google Benchmark functions: keep quiet about that instead of
        // printing "failed to match any benchmarks".
        const int options = isatty(STDOUT_FILENO) != 0 ? benchmark::ConsoleReporter::OO_ColorTabular
                                                       : benchmark::ConsoleReporter::OO_Tabular;
        benchmark::ConsoleReporter reporter(static_cast<benchmark::ConsoleReporter::OutputOptions>(options));
        std::ostringstream errors;
        reporter.SetErrorStream(&errors);
        const std::size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
        if (ran > 0 || errors.str().find("Failed to match any benchmarks") == std::string::npos)
            std::cerr << errors.str();
    }
    benchmark::Shutdown();
    if (noRatios) return 0;

    std::vector<Row> rows;
    for (const Entry& entry : Registry()) {
        // The filter is a case-sensitive substring of the descriptive name, not of the macro's id:
        // "toolkit" picks both bus ratios.
        if (!filter.empty() && std::string_view(entry.name).find(filter) == std::string_view::npos) continue;
        rows.push_back(RatioRunner::Run(entry, pairs, seconds, clock));
    }
    if (!rows.empty()) {
        std::printf("\n%-56s %7s %15s %6s %12s %12s  %s\n", "ratio (ours / baseline)", "median", "min - max",
                    "goal", "ours", "baseline", "verdict");
        for (const Row& row : rows) {
            if (row.pairs == 0) {
                std::printf("%-56s %7s %15s %6.2f %12s %12s  %s\n", row.name.c_str(), "-", "-", row.goal, "-", "-",
                            "not run");
                continue;
            }
            char spread[32];
            std::snprintf(spread, sizeof spread, "%.2f - %.2f", row.low, row.high);
            std::printf("%-56s %6.2fx %15s %5.2fx %12s %12s  %s\n", row.name.c_str(), row.median, spread, row.goal,
                        row.ours.c_str(), row.baseline.c_str(), row.met ? "ok" : "OVER GOAL");
        }
        std::printf("(%d pairs per ratio, ~%.0f ms per side per repetition)\n", pairs, seconds * 1e3);
    }
    return 0;
}

}  // namespace Korvane::Bench
