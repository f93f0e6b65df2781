// The figures of every benchmark go into one Markdown table, a row per measure:
//   | Measure | On | Figure | Baseline | Ratio | Goal | Met |
// Each program prints the header before its rows; scripts/bench keeps the first one only.
// Progress and remarks go to stderr, so that stdout is the table alone.
#pragma once

#include <string>
#include <vector>

double Median(std::vector<double> values);

std::string Microseconds(double seconds);
std::string Milliseconds(double seconds);
std::string KiB(double kib);
std::string Times(double ratio);  // "1.07x"
std::string Count(long n);        // "100,000"

struct Row {
    std::string measure;
    std::string on;        // where: a file system, a binary, a build
    std::string figure;
    std::string baseline;  // what the figure is set against, with its own figure
    std::string ratio;
    std::string goal;      // empty when the row has none
    bool met = true;
};

void PrintHeader();
void PrintRow(const Row& row);
