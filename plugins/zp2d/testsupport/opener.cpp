#include "opener.h"

#include <errors.h>
#include <ktffile.h>
#include <messagesink.h>
#include <plot.h>
#include <qtzpapp.h>
#include <zp2dplugin.h>

#include <QFile>
#include <QTextStream>

namespace Zp2dTest {

namespace {

// The plot type that shows a file kind, and the producer the loaders give it.
struct KindInfo {
    int plotType;
    int packageId;
};

KindInfo infoOf(int kind)
{
    switch (kind) {
    case KTFLoadStructure: return {Zp2d::PlotTypeMesh, -1};
    case KTFLoadStatistics: return {Zp2d::PlotTypeStats, 96};
    case KTFLoadResponseSurface: return {Zp2d::PlotTypeRsm, 95};
    case KTFLoadHrx: return {Zp2d::PlotTypeHrx, 98};
    default: return {Zp2d::PlotTypeXY, 97};
    }
}

} // namespace

int standInFileKind(const QString& fileName)
{
    QFile file(fileName);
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
        first.section(QLatin1Char(','), 0, 0).trimmed().toDouble(&number);
        if (!number)
            return KTFLoadHrx;
    }
    return KTFLoadUserData;
}

void installStandInOpener()
{
    Zp2d::PluginServices& services = Zp2d::pluginServices();
    if (!services.fileKind)
        services.fileKind = standInFileKind;
    services.openFile = [](Zp2d::QtZpApp* monitor, std::vector<Zp2d::Plot*>*, const QString& fileName, int,
                           bool* failed, Zp2d::Plot*) -> Zp2d::Plot* {
        *failed = true;
        const int kind = standInFileKind(fileName);
        if (kind == 0) {
            Zp2d::reportError(Zp5d::Errors::cannotReadFile(fileName));
            return nullptr;
        }
        const int slot = ktf_newslot();
        KTFStructure* data = ktf_slot(slot);
        if (!data)
            return nullptr;
        data->fileName = fileName;
        data->loadType = kind;
        data->packageId = infoOf(kind).packageId;
        data->loadState = 2;
        const Zp2d::PluginServices& current = Zp2d::pluginServices();
        if (current.readFile) {
            QFile file(fileName);
            if (!file.open(QIODevice::ReadOnly) || current.readFile(kind, data, file) != 0) {
                ktf_freeslot(slot);
                Zp2d::reportError(Zp5d::Errors::cannotReadFile(fileName));
                return nullptr;
            }
        }
        if (monitor)
            monitor->watch(slot);
        auto* plot = new Zp2d::Plot();
        plot->setType(infoOf(kind).plotType);
        plot->addLevel(slot, QString());
        plot->setDefaultDisplay();
        *failed = false;
        return plot;
    };
}

} // namespace Zp2dTest
