/*
 * Opens data files for the plug-in by guessing the kind from the first line, reading the file into
 * a new slot and building a plot over it. The installed opener reports unreadable files through
 * the message sink and returns null, while on success the caller receives a new plot to own.
 * Adding that plot to the monitor's list is left to the caller.
 */
#include "opener.h"

#include <errors.h>
#include <ktffile.h>
#include <messagesink.h>
#include <plot.h>
#include <qtzpapp.h>
#include <zp2dplugin.h>

#include <QFile>
#include <QTextStream>

#include <algorithm>

namespace Zp2dTest {

namespace {

// The plot type that shows a data type, as the opener makes it.
int plotTypeOf(int dataType)
{
    switch (dataType) {
    case 1: case 3: case 6: case 8: case 9: return Zp2d::PlotTypeMesh;
    case 2: case 5: return Zp2d::PlotTypeXY;
    case 4: return Zp2d::PlotTypeXSection;
    case 10: return Zp2d::PlotTypeStats;
    case 12: return Zp2d::PlotTypeRsm;
    case 13: return Zp2d::PlotTypeHrx;
    // Data types without a plot of their own fall through to no type.
    default: return Zp2d::PlotTypeNone;
    }
}

} // namespace

int standInFileKind(const QString& fileName)
{
    QFile file(fileName);
    // Zero means the file could not be opened; an empty but readable file ends up as user data.
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QString first = QString::fromUtf8(file.readLine(4096)).trimmed();
    if (first.startsWith(QLatin1String("korvane.file")) || first.startsWith(QLatin1String("v "), Qt::CaseInsensitive))
        return KTFLoadStructure;
    if (first.startsWith(QLatin1String("STATFILE")))
        return KTFLoadStatistics;
    if (first.startsWith(QLatin1String("RSM")))
        return KTFLoadResponseSurface;
    if (first.contains(QLatin1Char(','))) {
        bool number = false;
        // The first field tells a heading from data: depth,1.2 is taken as Hrx, while 0.5,1.2 is
        // user data.
        first.section(QLatin1Char(','), 0, 0).trimmed().toDouble(&number);
        if (!number)
            return KTFLoadHrx;
    }
    return KTFLoadUserData;
}

void installStandInOpener()
{
    Zp2d::PluginServices& services = Zp2d::pluginServices();
    services.openFile = [](Zp2d::QtZpApp* monitor, std::vector<Zp2d::Plot*>*, const QString& fileName, int,
                           bool* failed, Zp2d::Plot*) -> Zp2d::Plot* {
        *failed = true;
        // The failure flag is already raised here, so the early returns below need not touch it;
        // only the end clears it.
        const int kind = standInFileKind(fileName);
        if (kind == 0) {
            Zp2d::reportError(Zp5d::Errors::cannotReadFile(fileName));
            return nullptr;
        }
        const int slot = ktf_newslot();
        KTFStructure* data = ktf_slot(slot);
        if (!data)
            return nullptr;
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly) || !Zp2d::QtZpApp::readFileOfKind(kind, data, file)) {
            // Gives the slot back, so a failed read leaves no half-filled structure behind.
            ktf_freeslot(slot);
            Zp2d::reportError(Zp5d::Errors::cannotReadFile(fileName));
            return nullptr;
        }
        data->fileName = fileName;
        data->loadType = kind;
        if (monitor)
            monitor->watch(slot);
        auto* plot = new Zp2d::Plot();
        // Asked only after the data is read and its load type set.
        const int type = plotTypeOf(ktf_getdatatype(data));
        plot->setType(type);
        // A table of XY data is one level each.
        const int levels = type == Zp2d::PlotTypeXY ? std::max(int(data->tables.size()), 1) : 1;
        for (int i = 0; i < levels; ++i)
            plot->levels[size_t(plot->addLevel(slot, QString()))].biasSet = i;
        // Comes after the type and the levels are set, so the defaults can draw on both.
        plot->setDefaultDisplay();
        *failed = false;
        return plot;
    };
}

} // namespace Zp2dTest
