/*
 * Formats figures as the cells of a Markdown table on stdout. PrintHeader has to run before the
 * first PrintRow; both flush, so a finished row gets through a pipe at once.
 */
#include "BenchTable.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Printed(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string Microseconds(double seconds)
{
    const double us = seconds * 1e6;
    // The range is chosen before rounding, so 9.996 prints as "10.00 us".
    return Printed(us < 10 ? "%.2f us" : us < 100 ? "%.1f us" : "%.0f us", us);
}

std::string Milliseconds(double seconds)
{
    const double ms = seconds * 1e3;
    return Printed(ms < 10 ? "%.2f ms" : ms < 100 ? "%.1f ms" : "%.0f ms", ms);
}

std::string KiB(double kib) { return Printed("%.0f KiB", kib); }

std::string Times(double ratio) { return Printed("%.2fx", ratio); }

std::string Count(long n)
{
    std::string digits = std::to_string(n);
    // Goes from the right, so an insertion leaves the places still to come alone: 1234567 gets a
    // comma at 4, then at 1.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

void PrintHeader()
{
    std::printf("| Measure | On | Figure | Baseline | Ratio | Goal | Met |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
}

void PrintRow(const Row& row)
{
    // Without a goal the cell stays blank, whatever row.met holds.
    const char* met = row.goal.empty() ? "" : row.met ? "yes" : "**no**";
    std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", row.measure.c_str(), row.on.c_str(),
                row.figure.c_str(), row.baseline.c_str(), row.ratio.c_str(), row.goal.c_str(), met);
    std::fflush(stdout);
}
