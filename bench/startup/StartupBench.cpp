// The updater's start, memory and size:
//  - "--TestMe" from start to exit against a trivial static C program, the runs interleaved;
//  - the peak memory (the child's ru_maxrss) of 10,000- and 100,000-file updates against that of
//    a "--TestMe" run, on a sample install in root;
//  - the size of the Windows program (resources included) and of the stripped Linux program.
//
//   bench_startup [--runs R] [--windows-program PATH] [root]
//   (defaults: 300 runs; no Windows program; /dev/shm)
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "BenchProcess.h"
#include "BenchTable.h"
#include "SampleUpdate.h"

namespace {

constexpr double kStartGoal = 1.4;
constexpr double kMemoryGoalKiB = 1024;
constexpr long kWindowsSizeGoal = 64 * 1024;
constexpr long kLinuxSizeGoal = 128 * 1024;

struct Options {
    int runs = 300;
    std::string windowsProgram;
    std::string root = "/dev/shm";
};

Options OptionsOf(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            options.runs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--windows-program") == 0 && i + 1 < argc)
            options.windowsProgram = argv[++i];
        else
            options.root = argv[i];
    }
    return options;
}

long SizeOf(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? static_cast<long>(status.st_size) : -1;
}

void MeasureStart(int runs)
{
    std::vector<double> updater, trivial;
    for (int run = 0; run < runs; ++run) {
        updater.push_back(RunChild({NORBE_PATH, "--TestMe"}).seconds);
        trivial.push_back(RunChild({NORBE_TRIVIAL_PATH}).seconds);
    }
    Row row;
    row.measure = "\"--TestMe\" start to exit";
    row.on = "Linux program";
    row.figure = Microseconds(Median(updater));
    row.baseline = "trivial static C program " + Microseconds(Median(trivial));
    const double ratio = Median(updater) / Median(trivial);
    row.ratio = Times(ratio);
    row.goal = "<= 1.4x";
    row.met = ratio <= kStartGoal;
    PrintRow(row);
}

// The child's peak resident memory, the median of three runs of a "--TestMe" run or of an update
// of files files.
double TestMePeakKiB()
{
    std::vector<double> peaks;
    for (int run = 0; run < 3; ++run)
        peaks.push_back(static_cast<double>(RunChild({NORBE_PATH, "--TestMe"}).peakKiB));
    return Median(peaks);
}

double UpdatePeakKiB(const std::string& root, long files)
{
    std::vector<double> peaks;
    for (int run = 0; run < 3; ++run) {
        SampleContents contents;
        contents.newFiles = files;
        contents.oldVersions = true;
        contents.updater = NORBE_PATH;
        const SampleUpdate sample = MakeSampleUpdate(root, contents);
        if (sample.base.empty()) return 0;
        peaks.push_back(static_cast<double>(RunChild({sample.update + "/norbe"}).peakKiB));
        RemoveTree(sample.base);
    }
    return Median(peaks);
}

// An update with nothing to move shows what the run needs beside the promotion (the tray icon,
// the relaunch); the large ones show what the promotion adds.
void MeasureMemory(const std::string& root)
{
    const double testMe = TestMePeakKiB();
    for (const long files : {0L, 10000L, 100000L}) {
        std::fprintf(stderr, "peak memory: %s files\n", Count(files).c_str());
        const double peak = UpdatePeakKiB(root, files);
        Row row;
        row.measure = files ? "peak memory, " + Count(files) + "-file update"
                            : std::string("peak memory, update with no file");
        row.on = FileSystemOf(root) + " (" + root + ")";
        row.figure = KiB(peak);
        row.baseline = "\"--TestMe\" run " + KiB(testMe);
        row.ratio = "+" + KiB(peak - testMe);
        if (files == 100000) {
            row.goal = "<= +1024 KiB";
            row.met = peak - testMe <= kMemoryGoalKiB;
        }
        PrintRow(row);
    }
}

void PrintSize(const char* measure, const std::string& on, long size, long goal)
{
    Row row;
    row.measure = measure;
    row.on = on;
    row.figure = size < 0 ? "not built" : Count(size) + " bytes (" + KiB(size / 1024.0) + ")";
    row.goal = "< " + Count(goal / 1024) + " KiB";
    row.met = size >= 0 && size < goal;
    PrintRow(row);
}

void MeasureSizes(const std::string& windowsProgram)
{
    const std::string stripped = MakeTempDirectory("/tmp", "norbe-bench-strip");
    const std::string copy = stripped + "/norbe";
    const ChildRun strip = RunChild({NORBE_STRIP, "-o", copy, NORBE_PATH});
    const long linuxSize = strip.started && strip.exitStatus == 0 ? SizeOf(copy) : -1;
    RemoveTree(stripped);
    PrintSize("size of the stripped Linux program", "norbe", linuxSize, kLinuxSizeGoal);
    if (windowsProgram.empty()) return;
    PrintSize("size of the Windows program, resources included", "norbe.exe",
              SizeOf(windowsProgram), kWindowsSizeGoal);
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = OptionsOf(argc, argv);
    UsePrivateRuntimeDirectory();
    PrintHeader();
    RunChild({NORBE_PATH, "--TestMe"});  // the first start pays for loading the files
    MeasureStart(options.runs);
    MeasureMemory(options.root);
    MeasureSizes(options.windowsProgram);
    return 0;
}
