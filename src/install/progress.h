#pragma once

#include <QString>
#include <functional>

namespace ravk::admin
{

// How far a long installer operation is: a percentage from 0 to 100 and what it is doing now,
// for a progress bar or a line on a terminal. Called on the thread that does the work.
using Progress = std::function<void(int percent, const QString& stage)>;

// The part [from, to] of an outer progress that an inner step of the work fills with its own
// 0 to 100.
inline Progress progressPart(const Progress& outer, int from, int to)
{
    if (!outer)
        return {};
    return [outer, from, to](int percent, const QString& stage) {
        outer(from + (to - from) * percent / 100, stage);
    };
}

inline void report(const Progress& progress, int percent, const QString& stage)
{
    if (progress)
        progress(percent, stage);
}

} // namespace ravk::admin
