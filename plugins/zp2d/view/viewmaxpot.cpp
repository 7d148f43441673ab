// The context menu's "Maximum Potential...": an extracted X/Y path read from
// a data file becomes a maximum-potential line of the mesh plot's data set.

#include <zp2d/view/view2d.h>

#include <zp2d/qtzpktf/biasset.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfstructure.h>
#include <zp2d/graphics/render/meshdraw.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <framework/errors/readablefile.h>
#include <framework/views/viewrun.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <framework/views/toolkitdialogs.h>

namespace Zp2d {

namespace {

// The kind of line record a maximum-potential path is.
constexpr int kMaximumPotentialLine = 2;

QString& startPath()
{
    static QString path = QStringLiteral(".");
    return path;
}

QString& selectedFilter()
{
    static QString filter;
    return filter;
}

void inform(const QString& text)
{
    messageBox(BoxInformation, QCoreApplication::translate("View", "Zephrane Information"), text);
}

// The path of the slot's first table as a line record; false without both an
// "X" and a "Y" column (the last of each name counts).
bool extractPath(const KTFStructure& data, KTFLine* line)
{
    if (data.tables.empty() || !data.tables.front())
        return false;
    const BiasSet& set = *data.tables.front();
    int xId = -1;
    int yId = -1;
    for (int id : set.columnIds) {
        ElectricalInfo info;
        info.id = id;
        info.resolve(ById);
        if (info.name == QLatin1String("X"))
            xId = id;
        else if (info.name == QLatin1String("Y"))
            yId = id;
    }
    if (xId < 0 || yId < 0)
        return false;
    line->kind = kMaximumPotentialLine;
    line->value = 0.0;
    line->points.clear();
    for (int r = 0; r < set.rowCount; ++r)
        line->points.push_back(KTFPoint{set.value(xId, r), set.value(yId, r)});
    line->pointCount = int(line->points.size());
    return true;
}

} // namespace

void View::extractMaximumPotential()
{
    const QString filter = QCoreApplication::translate("File Dialog", "Extract Files") + QStringLiteral(" (*.dat);;") +
                           QCoreApplication::translate("File Dialog", "All Files") + QStringLiteral(" (*)");
    const QString caption = QCoreApplication::translate("View", "Zephrane: Maximum Potential");
    const ViewShell& shell = viewShell();
    QWidget* parent = shell.mainWidget ? shell.mainWidget() : nullptr;
    QString fileName;
    // A close of the view served in the chooser's event loop ends the command.
    if (!Zp5d::runOverView(this, [&] {
            fileName = Zp5d::chooseFileToOpen(this, parent, caption, startPath(), filter, &selectedFilter());
        }) || fileName.isEmpty())
        return;
    startPath() = fileName;
    Plot* p = plot();
    if (!p || p->type != PlotTypeMesh || p->levels.empty()) {
        inform(QCoreApplication::translate(
            "View", "There is no Mesh2D plot selected.\nPlease select the plot which is to load the data"));
        return;
    }
    QFile file(fileName);
    QString problem;
    if (!Zp5d::openRegularFile(file, QIODevice::ReadOnly, &problem)) {
        inform(QCoreApplication::translate("View", "Unable to open file:\n%1\nCheck path and permissions to file")
                   .arg(fileName) +
               QLatin1Char('\n') + problem);
        return;
    }
    // No free slot: the data layer has said so, and there is nothing to read.
    const int slot = ktf_newslot();
    if (slot < 0)
        return;
    ktf_load_user(ktf_slot(slot), &file);
    file.close();
    KTFLine line;
    KTFStructure* target = ktf_slot(p->levels.front().slot);
    if (ktf_slot(slot) && extractPath(*ktf_slot(slot), &line)) {
        if (target)
            target->lines.push_back(std::move(line));
    } else {
        inform(QCoreApplication::translate("View", "Data file does not contain compatible data:\nData must come from "
                                                   "appropriate \"extract\" command...\nCheck file contents for X and "
                                                   "Y columns."));
    }
    ktf_freeslot(slot);
    p->setFlagBits(1, MeshShowLineRecords, true);
    refresh();
}

QString View::maximumPotentialStartPath()
{
    return startPath();
}

} // namespace Zp2d
