#include <zp2d/dialogs/prodmode/analysisfiles.h>

#include <zp2d/main/fileload.h>
#include <framework/journal/journal.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <framework/views/viewmanager.h>
#include <zp2d/main/zp2dplugin.h>
#include <zp2d/graphics/zp2dview.h>

#include <framework/errors/savefailure.h>
#include <framework/errors/savefile.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace Zp2d {

namespace {

// The number kept with every column of a result file.
constexpr int kResultColumnTag = 4;

QtZpApp* monitor()
{
    CZP2DPlugin* plugin = CZP2DPlugin::instance();
    return plugin ? plugin->monitor() : nullptr;
}

} // namespace

QByteArray analysisNumber(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return QByteArray(buffer);
}

QByteArray analysisLatin1(const QString& text)
{
    return text.toLatin1();
}

QByteArray statsResultText(const std::vector<ResultColumn>& columns, int splitEvery)
{
    QByteArray out("STATFILE 0 0\n");
    for (const ResultColumn& column : columns)
        out += "C 0 " + QByteArray::number(kResultColumnTag) + " R " + analysisLatin1(column.name) + '\n';
    for (const ResultColumn& column : columns) {
        int onLine = 0;
        for (const QByteArray& value : column.values) {
            out += value;
            // The statistics reader joins a continued line with a blank of
            // its own and reads a second blank as one more value (0), so the
            // backslash follows the value directly.
            if (splitEvery > 0 && ++onLine == splitEvery) {
                out += "\\\n";
                onLine = 0;
            } else {
                out += ' ';
            }
        }
        out += '\n';
    }
    return out;
}

AnalysisResultFile::AnalysisResultFile()
    : m_file(std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/zp2dresult_XXXXXX.sta")))
{
    m_open = m_file->open();
    if (m_open)
        m_fileName = m_file->fileName();
}

AnalysisResultFile::~AnalysisResultFile()
{
    m_file.reset();
    // The temporary file removes itself; a name the loader left behind
    // under that name goes as well.
    if (!m_fileName.isEmpty() && QFile::exists(m_fileName))
        QFile::remove(m_fileName);
}

void AnalysisResultFile::writeAndClose(const QByteArray& text)
{
    if (!m_open)
        return;
    // The reserved name is replaced by the whole text: a full disk leaves
    // nothing for the loader to take for a damaged result.
    m_file->close();
    QString cause;
    if (!Zp5d::saveFileContents(m_fileName, text, &cause)) {
        m_open = false;
        reportError(Zp5d::cannotWriteFileBecause(m_fileName, cause));
    }
}

Plot* AnalysisResultFile::load() const
{
    if (!m_open)
        return nullptr;
    QtZpApp* app = monitor();
    QtZpFileLoad loader(app, app ? &app->plots : nullptr);
    bool failed = false;
    Plot* plot = loader.open(m_fileName, 0, &failed, nullptr);
    // The file goes when the analysis ends: watching it would report the
    // vanished file as a changed one and try to read it again.
    if (plot && app)
        for (const PlotLevel& level : plot->levels)
            app->unwatch(level.slot);
    return plot;
}

std::vector<int> selectedResponseSlots(CView* view)
{
    std::vector<int> slots;
    Zp5d::CAbstractViewManager* manager = view ? view->viewManager() : nullptr;
    if (!manager)
        return slots;
    std::vector<Zp5d::CView*> selected;
    manager->selectedViews(selected, Zp5d::ViewType2D);
    for (Zp5d::CView* each : selected) {
        auto* view2d = dynamic_cast<CView*>(each);
        const Plot* plot = view2d ? view2d->plot() : nullptr;
        if (!plot || plot->type != PlotTypeRsm)
            continue;
        for (const PlotLevel& level : plot->levels) {
            if (int(slots.size()) >= kAnalysisSlots)
                return slots;
            if (std::find(slots.begin(), slots.end(), level.slot) == slots.end())
                slots.push_back(level.slot);
        }
    }
    return slots;
}

CView* showAnalysisResult(Plot* plot, CView* dialogView, std::vector<Plot*>* plotList)
{
    if (!plot)
        return nullptr;
    plot->transformData();
    Zp5d::CAbstractViewManager* manager = dialogView ? dialogView->viewManager() : nullptr;
    CZP2DPlugin* plugin = CZP2DPlugin::instance();
    auto* view = dynamic_cast<CView*>(plugin && manager ? plugin->createView(manager, 0, 0) : nullptr);
    if (!view) {
        delete plot;
        return nullptr;
    }
    view->setPlot(plot);
    plot->view = view;
    if (plotList)
        plotList->push_back(plot);
    manager->addView(view);
    if (view->journal())
        view->journal()->startRecording();
    if (auto* concrete = dynamic_cast<Zp5d::CViewManager*>(manager))
        concrete->selectView(dialogView);
    return view;
}

void redrawAnalysisView(CView* view)
{
    if (view)
        view->requestRedraw();
}

std::vector<Plot*>* analysisPlotList()
{
    QtZpApp* app = monitor();
    return app ? &app->plots : nullptr;
}

} // namespace Zp2d
