// The levels of a plot: one per overlaid data set, each naming a data slot.
// Adding, naming and deleting levels, and filling a cross-section plot with
// cuts through the levels of a mesh plot.

#include "plot.h"

#include "plotservices.h"

#include <ktffile.h>

#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace Zp2d {

namespace {

// The file-name part of a path, without its directories.
QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

int Plot::addLevel(int slot, const QString& levelName)
{
    PlotLevel level;
    level.slot = slot;
    level.name = levelName.isNull() ? QString(QLatin1String("")) : levelName;
    levels.push_back(std::move(level));
    levelCount = int(levels.size());
    return levelCount - 1;
}

void Plot::setLevelName(int level, const QString& levelName)
{
    if (level < 0 || size_t(level) >= levels.size())
        return;
    levels[size_t(level)].name = levelName.isNull() ? QString(QLatin1String("")) : levelName;
}

QString Plot::levelName(int level) const
{
    if (level < 0 || size_t(level) >= levels.size())
        return QString();
    const PlotLevel& l = levels[size_t(level)];
    if (!l.name.isEmpty())
        return l.name;
    const QString title = ktf_title(l.slot);
    if (!title.isEmpty())
        return title;
    return fileNameOf(ktf_filename(l.slot));
}

void Plot::deleteLevel(int n)
{
    if (levelCount < 2) {
        std::fprintf(stderr, "deleteLevel: less than 2 levels ... use delete\n");
        std::fflush(stderr);
        return;
    }
    if (n < 0 || n >= levelCount || size_t(n) >= levels.size()) {
        std::fprintf(stderr, "deleteLevel: no level %d ... nothing removed\n", n);
        std::fflush(stderr);
        return;
    }
    levels.erase(levels.begin() + n);
    levelCount = int(levels.size());
}

bool Plot::addCutLevels(Plot& source, int count, const std::vector<std::vector<QPointF>>& lines)
{
    const int sourceLevels = std::min(source.levelCount, int(source.levels.size()));
    const PlotServices& services = plotServices();
    if (sourceLevels < 1 || !services.cutline)
        return true;
    const int cuts = std::min(count, int(lines.size()));
    bool added = false;
    for (int i = 0; i < cuts; ++i) {
        const std::vector<QPointF>& line = lines[size_t(i)];
        if (line.size() < 2)
            continue;
        const int from = source.levels[size_t(std::min(i, sourceLevels - 1))].slot;
        const int cut = services.cutline(from, line);
        KTFStructure* made = ktf_slot(cut);
        if (!made)
            continue;
        made->fileName = ktf_filename(from);
        if (const KTFStructure* original = ktf_slot(from))
            made->packageId = original->packageId;
        made->dataType = 0;
        ktf_getdatatype(made);
        addLevel(cut, QString());
        added = true;
    }
    return !added;
}

} // namespace Zp2d
