// What an update that its new main program is to confirm costs per file over a plain one, and
// what undoing one costs: the real updater on a sample install (update directory inside the
// install directory, every new file replacing an old one), relaunching a main program that
// confirms at once, or ends at once with 3 (WatchedMain.c). Three kinds of run, side by side in
// each round:
//   plain      "--Restart": the update as it always is
//   confirmed  "--Restart --ConfirmWithin=600": the old files kept, the confirmation, the kept
//              files removed
//   undone     the same with the crashing main program: kept, applied, undone, the old version
//              relaunched
// A kind's cost per file is its time for N files less its time for one file, over N - 1: the
// process starts, the relaunches and the watch are the same for both and drop out.
//
//   bench_rollback [--runs R] [--sizes N,N,...] [root...]
//   (defaults: 5 runs; 1000,10000; /dev/shm and a disk directory)
#include <sys/prctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "BenchOptions.h"
#include "BenchProcess.h"
#include "BenchTable.h"
#include "SampleUpdate.h"

namespace {

// A link per file and its removal, on top of the promotion's move and log line.
constexpr double kConfirmedGoal = 2.0;
// The same keeping and promotion, then the promotion once more, backwards: the new file linked
// back into the update directory, the old one moved back, a log line each.
constexpr double kUndoneGoal = 3.0;


enum class Kind { Plain, Confirmed, Undone };

// Whether the run left what its kind leaves: the new first file installed, or the old one back
// with the new one staged again.
bool Outcome(const SampleUpdate& sample, Kind kind)
{
    const std::string installed = ReadWholeFile(sample.install + "/file-0000000.dat");
    if (kind != Kind::Undone) return installed == "new file-0000000.dat\n";
    return installed == "old file-0000000.dat\n" &&
           ReadWholeFile(sample.update + "/file-0000000.dat") == "new file-0000000.dat\n";
}

// Waits for whatever the updater left running (the relaunched main program): this process is
// their subreaper, so no run overlaps the next.
void ReapOrphans()
{
    while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
    }
}

// One run of the real updater; seconds from its start to its end.
double RunUpdater(const std::string& root, long files, Kind kind)
{
    const SampleUpdate sample = MakeSampleUpdate(root, {files, true, NORBE_PATH});
    if (sample.base.empty()) return 0;
    CopyWholeFile(NORBE_MAIN_PATH, sample.install + "/Telmaro.exe");
    setenv("NORBE_BENCH_MAIN", kind == Kind::Undone ? "crash" : "confirm", 1);
    std::vector<std::string> argv{sample.update + "/norbe", "--Restart"};
    if (kind != Kind::Plain) argv.push_back("--ConfirmWithin=600");
    const ChildRun run = RunChild(argv);
    ReapOrphans();
    if (!run.started || !Outcome(sample, kind))
        std::fprintf(stderr, "updater run in %s with %ld files: not the outcome expected\n",
                     root.c_str(), files);
    RemoveTree(sample.base);
    return run.seconds;
}

// Medians over the runs; the ratios are the medians of each round's own ratio.
struct PerFile {
    double plain = 0;
    double confirmed = 0;
    double undone = 0;
    double confirmedToPlain = 0;
    double undoneToPlain = 0;
};

PerFile Measure(const std::string& root, long files, int runs)
{
    std::vector<double> plain, confirmed, undone, confirmedToPlain, undoneToPlain;
    const double n = static_cast<double>(files - 1);
    const auto perFile = [&](Kind kind) {
        return (RunUpdater(root, files, kind) - RunUpdater(root, 1, kind)) / n;
    };
    for (int run = 0; run < runs; ++run) {
        std::fprintf(stderr, "\r%s: %s files, run %d of %d ", root.c_str(), Count(files).c_str(),
                     run + 1, runs);
        plain.push_back(perFile(Kind::Plain));
        confirmed.push_back(perFile(Kind::Confirmed));
        undone.push_back(perFile(Kind::Undone));
        confirmedToPlain.push_back(confirmed.back() / plain.back());
        undoneToPlain.push_back(undone.back() / plain.back());
    }
    std::fprintf(stderr, "\n");
    return {Median(plain), Median(confirmed), Median(undone), Median(confirmedToPlain),
            Median(undoneToPlain)};
}

void PrintRow(const std::string& measure, const std::string& on, double figure, double plain,
              double ratio, double goal)
{
    Row row;
    row.measure = measure;
    row.on = on;
    row.figure = Microseconds(figure);
    row.baseline = "plain update " + Microseconds(plain);
    row.ratio = Times(ratio);
    char goalText[32];
    std::snprintf(goalText, sizeof goalText, "<= %.1fx plain", goal);
    row.goal = goalText;
    row.met = ratio <= goal;
    ::PrintRow(row);
}

}  // namespace

int main(int argc, char** argv)
{
    const SizedRuns options = SizedRunsOf(argc, argv, {5, {1000, 10000}, {}}, NORBE_BENCH_BUILD_DIR);
    UsePrivateRuntimeDirectory();
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    PrintHeader();
    for (const std::string& root : options.roots) {
        const std::string on = FileSystemOf(root) + " (" + root + ")";
        RunUpdater(root, options.sizes.front(), Kind::Confirmed);  // warm the caches
        for (const long files : options.sizes) {
            const PerFile figures = Measure(root, files, options.runs);
            const std::string size = Count(files) + " files";
            PrintRow("confirmed update per file, " + size, on, figures.confirmed, figures.plain,
                     figures.confirmedToPlain, kConfirmedGoal);
            PrintRow("undone update per file, " + size, on, figures.undone, figures.plain,
                     figures.undoneToPlain, kUndoneGoal);
        }
    }
    return 0;
}
