// Where to cut an update short, by its progress rather than by time: after so many of its steps,
// so that the points reached do not move with the machine's speed or load.
#pragma once

#include <random>
#include <set>
#include <vector>

// count step counts over 0..total, one at a random place within each of count equal strides, in
// ascending order: the whole update is covered, and every run covers it a little differently.
std::vector<int> StepsSpreadOver(int total, int count, std::mt19937& random);

// The step count halfway across the widest run of counts in 0..total not yet tried;
// -1 when no gap is left.
int StepsInWidestGap(const std::set<int>& tried, int total);
