// What the promotion costs per file: the real updater on a sample install (update directory
// inside the install directory, every new file replacing an old one) against the two loops of
// BaselineLoops.h, for each size in each root, side by side: every run of every size makes a
// fresh sample for each of the four measurements in turn.
//
// The updater's per-file cost is its time for N files less its time for none (the same run with
// an empty update directory: process start, the old program's removal, the relaunch), over N.
//
//   bench_promotion [--runs R] [--sizes N,N,...] [root...]
//   (defaults: 7 runs; 1000,10000,100000; /dev/shm and a disk directory)
#include <cstdio>
#include <string>
#include <vector>

#include "BaselineLoops.h"
#include "BenchFiles.h"
#include "BenchOptions.h"
#include "BenchProcess.h"
#include "BenchTable.h"
#include "SampleUpdate.h"

namespace {

constexpr double kGoalRatio = 1.0;
// Growth from the smallest size to the largest, per file.
constexpr double kGrowthRatio = 1.15;
const char kUpdaterName[] = "norbe";


// The lines that name a file (a move's line ends in the name's closing quote); the sample's
// main program is an empty file, whose start fails and is logged too.
long NameLinesIn(const std::string& path)
{
    const std::string text = ReadWholeFile(path);
    long lines = 0;
    for (size_t end = text.find("'\r\n"); end != std::string::npos;
         end = text.find("'\r\n", end + 3))
        ++lines;
    return lines;
}

// One run of the real updater; seconds from its start to its end.
double RunUpdater(const std::string& root, long files)
{
    SampleContents contents;
    contents.newFiles = files;
    contents.oldVersions = true;
    contents.updater = NORBE_PATH;
    const SampleUpdate sample = MakeSampleUpdate(root, contents);
    if (sample.base.empty()) return 0;
    const ChildRun run = RunChild({sample.update + "/" + kUpdaterName});
    // A line a file: the update brings no main program, so nothing is deleted or logged before.
    const long lines = NameLinesIn(sample.install + "/update_telmaro.log");
    if (!run.started || lines != files)
        std::fprintf(stderr, "updater run in %s: %ld log lines, expected %ld\n", root.c_str(),
                     lines, files);
    RemoveTree(sample.base);
    return run.seconds;
}

template <class Loop>
double RunLoop(const std::string& root, long files, bool oldVersions, Loop loop)
{
    SampleContents contents;
    contents.newFiles = files;
    contents.oldVersions = oldVersions;
    const SampleUpdate sample = MakeSampleUpdate(root, contents);
    if (sample.base.empty()) return 0;
    const double seconds = loop(sample, kUpdaterName);
    RemoveTree(sample.base);
    return seconds;
}

// Medians over the runs. The ratios are the medians of each run's own ratio: the measurements
// of one run come right after each other, so a change in the machine's load touches both sides.
struct PerFile {
    double updater = 0;
    double sameCalls = 0;
    double sameCallsWithChecks = 0;
    double bareRenames = 0;
    double toSameCalls = 0;
    double toSameCallsWithChecks = 0;
    double toBareRenames = 0;
};

PerFile Measure(const std::string& root, long files, int runs)
{
    std::vector<double> updater, sameCalls, sameCallsWithChecks, bareRenames;
    std::vector<double> toSameCalls, toSameCallsWithChecks, toBareRenames;
    const double n = static_cast<double>(files);
    for (int run = 0; run < runs; ++run) {
        std::fprintf(stderr, "\r%s: %s files, run %d of %d ", root.c_str(), Count(files).c_str(),
                     run + 1, runs);
        const double full = RunUpdater(root, files);
        const double empty = RunUpdater(root, 0);
        updater.push_back((full - empty) / n);
        sameCalls.push_back(RunLoop(root, files, true, SameCalls) / n);
        sameCallsWithChecks.push_back(RunLoop(root, files, true, SameCallsWithChecks) / n);
        bareRenames.push_back(RunLoop(root, files, false, BareRenames) / n);
        toSameCalls.push_back(updater.back() / sameCalls.back());
        toSameCallsWithChecks.push_back(updater.back() / sameCallsWithChecks.back());
        toBareRenames.push_back(updater.back() / bareRenames.back());
    }
    std::fprintf(stderr, "\n");
    PerFile perFile;
    perFile.updater = Median(updater);
    perFile.sameCalls = Median(sameCalls);
    perFile.sameCallsWithChecks = Median(sameCallsWithChecks);
    perFile.bareRenames = Median(bareRenames);
    perFile.toSameCalls = Median(toSameCalls);
    perFile.toSameCallsWithChecks = Median(toSameCallsWithChecks);
    perFile.toBareRenames = Median(toBareRenames);
    return perFile;
}

void PrintSize(const std::string& on, long files, const PerFile& perFile)
{
    Row row;
    row.measure = "promotion per file, " + Count(files) + " files";
    row.on = on;
    row.figure = Microseconds(perFile.updater);
    row.baseline = "same calls " + Microseconds(perFile.sameCalls) + " (with the checks " +
                   Microseconds(perFile.sameCallsWithChecks) + "); bare renames " +
                   Microseconds(perFile.bareRenames);
    row.ratio = Times(perFile.toSameCalls) + " same calls (" + Times(perFile.toSameCallsWithChecks) +
                "); " + Times(perFile.toBareRenames) + " bare";
    row.goal = "<= 1.0x same calls";
    row.met = perFile.toSameCalls <= kGoalRatio;
    PrintRow(row);
}

void PrintGrowth(const std::string& on, long fromFiles, const PerFile& from, long toFiles,
                 const PerFile& to)
{
    Row row;
    row.measure = "promotion growth per file, " + Count(fromFiles) + " to " + Count(toFiles);
    row.on = on;
    const double growth = to.updater / from.updater;
    const double sameCallsGrowth = to.sameCalls / from.sameCalls;
    row.figure = Times(growth);
    row.baseline = "same calls " + Times(sameCallsGrowth);
    row.ratio = Times(growth / sameCallsGrowth);
    // Where the file system itself slows down as the directories grow, so may the updater.
    row.goal = "flat: <= 1.15x, or the same calls' growth";
    row.met = growth <= kGrowthRatio || growth / sameCallsGrowth <= kGrowthRatio;
    PrintRow(row);
}

}  // namespace

int main(int argc, char** argv)
{
    const SizedRuns options = SizedRunsOf(argc, argv, {7, {1000, 10000, 100000}, {}}, NORBE_BENCH_BUILD_DIR);
    UsePrivateRuntimeDirectory();
    PrintHeader();
    for (const std::string& root : options.roots) {
        const std::string on = FileSystemOf(root) + " (" + root + ")";
        RunUpdater(root, options.sizes.front());  // warm the caches the first run would pay for
        std::vector<PerFile> figures;
        for (const long files : options.sizes) {
            figures.push_back(Measure(root, files, options.runs));
            PrintSize(on, files, figures.back());
        }
        if (figures.size() > 1)
            PrintGrowth(on, options.sizes.front(), figures.front(), options.sizes.back(),
                        figures.back());
    }
    return 0;
}
