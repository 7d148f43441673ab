// Bias sets: column lookups by electrical name, and whole-column changes by
// the graph-function evaluator.

#include <zp2d/qtzpktf/biasset.h>

#include <zp2d/qtzpktf/quantityinfo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// One vector serves every BiasSet, so a caller that needs two columns at once has to copy the
// first before asking for the second.
std::vector<double>& valuesBuffer()
{
    static std::vector<double> buffer;
    return buffer;
}

} // namespace

double BiasSet::value(int id, int step) const
{
    const QString wanted = electricalName(id);
    for (int c = 0; c < columnCount && c < int(columnIds.size()); ++c) {
        if (electricalName(columnIds[size_t(c)]) != wanted)
            continue;
        // The first column with the name decides: if it lacks the step, the answer is 0.0 and
        // later columns are not tried.
        if (size_t(c) >= columns.size() || step < 0 || step >= rowCount || size_t(step) >= columns[size_t(c)].size())
            return 0.0;
        return columns[size_t(c)][size_t(step)];
    }
    return 0.0;
}

const std::vector<double>& BiasSet::valuesOf(int id) const
{
    std::vector<double>& buffer = valuesBuffer();
    buffer.clear();
    // The shortest of the three lengths, since a set without rows may have ids but no columns.
    const int n = std::min(columnCount, int(std::min(columnIds.size(), columns.size())));
    const QString wanted = electricalName(id);
    for (int c = 0; c < n; ++c)
        if (electricalName(columnIds[size_t(c)]) == wanted) {
            buffer = columns[size_t(c)];
            break;
        }
    // Runs after the name search and overwrites its result, so an exact id wins. If ids 12 and 40
    // share a name and stand in that order, valuesOf(40) gives the second column, while value(40,
    // step) reads the first.
    for (int c = 0; c < n; ++c)
        if (columnIds[size_t(c)] == id) {
            buffer = columns[size_t(c)];
            break;
        }
    return buffer;
}

void BiasSet::setValues(int id, const std::vector<double>& values, int count)
{
    if (count != rowCount || count < 0 || size_t(count) > values.size()) {
        std::printf("%s line %d: no. of values is different\n", "plugins\\zp2d\\qtzpktf\\biasset", __LINE__);
        std::fflush(stdout);
        std::abort();
    }
    // A set that held no rows may hold no columns either: each gets its own.
    if (columns.size() < columnIds.size())
        columns.resize(columnIds.size());
    for (size_t c = 0; c < columnIds.size() && c < columns.size(); ++c) {
        if (columnIds[c] != id)
            continue;
        std::vector<double>& column = columns[c];
        // A column grows to count but is not shortened.
        if (column.size() < size_t(count))
            column.resize(size_t(count), 0.0);
        std::copy(values.begin(), values.begin() + count, column.begin());
        return;
    }
    columnIds.push_back(id);
    columns.emplace_back(values.begin(), values.begin() + count);
    ++columnCount;
}

void BiasSet::removeColumn(int id)
{
    for (size_t c = 0; c < columnIds.size(); ++c) {
        if (columnIds[c] != id)
            continue;
        columnIds.erase(columnIds.begin() + long(c));
        // A set without rows may have no column to go with the id.
        if (c < columns.size())
            columns.erase(columns.begin() + long(c));
        --columnCount;
        return;
    }
}
