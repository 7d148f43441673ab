#pragma once
// One table of XY data inside a loaded data set: electrical quantities (the
// columns) sampled at a common sequence of bias steps (the rows). Columns are
// matched by their electrical name, so a user file and a structure table that
// carry one quantity under different ids still share it.

#include <QString>

#include <vector>

class BiasSet {
public:
    std::vector<int> columnIds;              // electrical quantity id of each column
    int columnCount = 0;                     // length of columnIds (and of columns but where empty)
    std::vector<QString> rowTags;            // one text per row of tagged user data
    // columns[c][r]; empty for a set without rows (a structure's table of
    // no rows keeps its column ids alone), where every column is empty.
    std::vector<std::vector<double>> columns;
    int rowCount = 0;
    std::vector<double> columnMin;           // per column as loaded; later columns get none
    std::vector<double> columnMax;
    int colour = -1;                         // palette index from a user file, -1 none
    QString title;                           // its block's title in a user file; empty elsewhere

    // The value of the first column whose electrical name is the name of id;
    // 0.0 when no column matches or the step is outside the rows.
    double value(int id, int step) const;
    // All values of the column of id itself, else of the first column with its
    // name. The result is one process-wide buffer, overwritten by every call.
    const std::vector<double>& valuesOf(int id) const;
    // Replaces the column of id (matched by id alone) or appends it. A count
    // other than rowCount is a programming error and stops the process.
    void setValues(int id, const std::vector<double>& values, int count);
    // Removes the first column of id (by id alone); rowCount stays.
    void removeColumn(int id);
};
