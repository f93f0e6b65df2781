/*
 * Picks step counts at which to cut runs short, either as a random spread over the range or as the
 * middle of the widest untried gap.
 */
#include "ProgressTargets.h"

std::vector<int> StepsSpreadOver(int total, int count, std::mt19937& random)
{
    std::vector<int> steps;
    std::uniform_real_distribution<double> within(0, 1);
    // There are total + 1 counts, 0 included: total 9 and count 5 give a stride of 2, and the last
    // pick is 8 or 9.
    const double stride = (total + 1.0) / count;
    for (int i = 0; i < count; ++i)
        steps.push_back(static_cast<int>((i + within(random)) * stride));
    return steps;
}

int StepsInWidestGap(const std::set<int>& tried, int total)
{
    int widestStart = 0, widestEnd = 0;
    // -1 and total + 1 act as tried ends: with only 4 tried of 0..9, the widest gap is 4 to 10,
    // giving 7.
    int previous = -1;
    auto consider = [&](int next) {
        if (next - previous > widestEnd - widestStart) {
            widestStart = previous;
            widestEnd = next;
        }
        previous = next;
    };
    for (const int steps : tried)
        consider(steps);
    consider(total + 1);
    // Ends that are 1 apart have no count between them.
    if (widestEnd - widestStart < 2) return -1;
    return widestStart + (widestEnd - widestStart) / 2;
}
