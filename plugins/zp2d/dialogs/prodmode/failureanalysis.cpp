/*
 * Sweeps each chosen input over its controller's range, measures how near the output models come
 * to their failed values, and publishes the ranking as a histogram with labels. run() copies the
 * request into info, analyse() fills two arrays in the order of info.inputs, and writeResults()
 * turns them into a result file, a plot and its labels. The sweep processes events so that a stop
 * request can arrive, which also lets run() be called again in the middle; m_running turns such
 * calls away. Each way out of analyse() leaves info.inputCount at zero.
 */
#include <zp2d/dialogs/prodmode/failureanalysis.h>

#include <zp2d/dialogs/prodmode/analysisfiles.h>
#include <zp2d/dialogs/prodmode/prodmodedialog.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfstructure.h>
#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/graphics/plot.h>
#include <framework/settings/viewprefs.h>
#include <zp2d/graphics/transform.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace Zp2d {

namespace {

// Labels of the result: the label dialog's "Large", direction "Right".
constexpr int kFaLabelScale = 2;
constexpr int kFaLabelAlign = 1;
// The show-X-axis bit of the first flag word ("show_xaxis").
constexpr int kShowXAxis = 0x400;
// Labels stack one twentieth of the plot height apart.
constexpr int kFaLabelSpacing = 20;

QColor foregroundColour()
{
    Zp5d::Settings::CProperties* properties = Zp5d::Settings::CProperties::instance();
    return properties ? properties->foregroundColor().value() : QColor(Qt::black);
}

} // namespace

int compareFaEntries(const void* a, const void* b)
{
    const double x = static_cast<const FaEntry*>(a)->index;
    const double y = static_cast<const FaEntry*>(b)->index;
    if (x > y)
        return -1;
    if (x < y)
        return 1;
    return 0;
}

// Either the flag in info or the dialog's first stop request ends the run; without a dialog only
// the flag counts.
bool ProdFa::stopRequested() const
{
    return info.stop || (dialog && dialog->stopRequests[0].first);
}

void ProdFa::report(int code)
{
    if (dialog)
        dialog->updateStatus(ProdModeDlg::FailureAnalysis, code);
}

void ProdFa::run(ProdControllerWidget* const* controllers, int count, int order)
{
    // analyse() processes events, so a click can lead back here while a run is under way; that
    // call is dropped before it can overwrite info.
    if (m_running || count < 0)
        return;
    count = std::min(count, kFaMaxEntries);
    info.inputCount = count;
    for (int i = 0; i < count; ++i)
        info.inputs[i] = controllers[i];

    info.outputCount = 0;
    for (int slot : selectedResponseSlots(view))
        info.outputSlots[info.outputCount++] = slot;

    info.order = order;
    info.stop = false;
    // A request left from an earlier run would otherwise end this one at its first sweep point.
    if (dialog)
        dialog->stopRequests[0] = {};
    m_running = true;
    analyse();
    m_running = false;
}

void ProdFa::analyse()
{
    KTFTechnology* technology = ktf_technology();
    const int n = info.inputCount;
    const int m = info.outputCount;
    std::vector<double> distance(static_cast<size_t>(n), 0.0);
    std::vector<double> best(static_cast<size_t>(n), 0.0);
    std::vector<double> index(static_cast<size_t>(n), 0.0);

    // The input swept in the previous round still stands at its last sweep point, so the nominal
    // values are set again for each round.
    for (int i = 0; i < n; ++i) {
        ProdControllerWidget* ci = info.inputs[i];
        for (int k = 0; k < n; ++k) {
            if (k == i)
                continue;
            bool ok = false;
            const double nominal = technology ? technology->getInputNominal(info.inputs[k]->inputName(), &ok) : 0.0;
            if (!ok) {
                info.inputCount = 0;
                return;
            }
            info.inputs[k]->setValue(nominal);
        }
        const double min = ci->minimum();
        const double range = ci->maximum() - ci->minimum();
        for (int j = 0; j < kFaSweepSteps; ++j) {
            // For a range of 10 to 20 the points are 10, 10.1 and so on up to 19.9.
            const double x = min + j * range / kFaSweepSteps;
            // Events come first so that a stop clicked during the last point is seen by the test
            // that follows.
            QCoreApplication::processEvents();
            if (stopRequested()) {
                info.inputCount = 0;
                return;
            }
            ci->setValue(x);
            double sum = 0.0;
            for (int s = 0; s < m; ++s) {
                const KTFStructure* data = ktf_slot(info.outputSlots[s]);
                const KTFRsm* model = data ? data->rsm.get() : nullptr;
                if (!model)
                    continue;
                bool ok = false;
                const double failed = technology ? technology->getOutputFailed(model->outputName, &ok) : 0.0;
                if (!ok) {
                    info.inputCount = 0;
                    return;
                }
                // Dividing by the output's range makes outputs of different units comparable. A
                // zero range counts as 1, so that distance stays in the output's own unit.
                double r = model->outputHigh - model->outputLow;
                if (r == 0.0) {
                    std::cerr << "Failure analysis: " << model->outputName.toStdString() << " range is zero"
                              << std::endl;
                    r = 1.0;
                }
                const int p = model->inputIndex(ci->inputName());
                if (p < 0)
                    continue;
                double y = 0.0;
                if (model->model == KTFRsmPoly)
                    y = ktfrsm_evalpoly(*model, p, x) * model->outputRange + model->outputLow;
                else if (model->model == KTFRsmGeneric)
                    y = ktfrsm_evalgeneric(*model, p, x);
                // With failed 5, y 3.5, a shift of 0.5 and r 10 this adds |5 - 4| / 10 = 0.1.
                sum += std::fabs(failed - (y + model->measuredShift)) / r;
            }
            // The first point seeds the minimum; the strict comparison keeps the lowest x among
            // equal distances.
            if (j == 0 || sum < distance[size_t(i)]) {
                distance[size_t(i)] = sum;
                best[size_t(i)] = x;
            }
        }
    }

    double largest = 0.0;
    for (int i = 0; i < n; ++i)
        if (i == 0 || distance[size_t(i)] > largest)
            largest = distance[size_t(i)];
    // Distances 0.2 and 0.4 with order 2 give 1 - 0.5^2 = 0.75 and 1 - 1 = 0, so the farthest
    // input ends at 0. If all distances are 0 the quotient is not a number, which writeResults()
    // allows for.
    if (n >= 2) {
        for (int i = 0; i < n; ++i)
            index[size_t(i)] = 1.0 - std::pow(distance[size_t(i)] / largest, double(info.order));
    } else if (n == 1) {
        // Measured against itself a single input would get 0, so it is given the full index.
        index[0] = 1.0;
    }

    report(-1);
    QCoreApplication::processEvents();
    writeResults(best.data(), index.data());
    redrawAnalysisView(view);
    info.inputCount = 0;
    report(0);
    QCoreApplication::processEvents();
}

void ProdFa::writeResults(const double* best, const double* indexes)
{
    PlotDisplaySet set;
    AnalysisResultFile file;
    if (!file.isOpen())
        return;
    const int n = info.inputCount;

    // Only this copy is sorted; info.inputs and best keep their common order, which the labels
    // below rely on.
    std::vector<FaEntry> table(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        table[size_t(i)].name = info.inputs[i]->inputName();
        table[size_t(i)].index = indexes[i];
    }
    // An insertion sort with the qsort order: at most 64 rows, and it stays
    // within the table whatever the indexes (not-a-number compares equal).
    for (int r = 1; r < n; ++r)
        for (int q = r; q > 0 && compareFaEntries(&table[size_t(q)], &table[size_t(q - 1)]) < 0; --q)
            std::swap(table[size_t(q)], table[size_t(q - 1)]);

    // Column r repeats the number r once per percent of its index, so the bar's height is the
    // percentage: 0.75 gives 75 copies. At least one copy keeps an input with index 0 in the
    // histogram.
    std::vector<ResultColumn> columns(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        const double cfi = table[size_t(r)].index;
        // Truncation toward zero; an index that is not a number gives one.
        const int copies = std::isnan(cfi) ? 1 : std::max(1, int(std::trunc(100.0 * cfi)));
        columns[size_t(r)].name = table[size_t(r)].name;
        columns[size_t(r)].values.assign(size_t(copies), QByteArray::number(r));
    }
    file.writeAndClose(statsResultText(columns, 0));

    Plot* plot = file.load();
    if (!plot)
        return;

    StatsDisplay& stats = set.stats;
    stats.chart = 0;
    for (int r = 0; r < n && r < kMaxStatsColumns; ++r)
        stats.columns[size_t(r)] = table[size_t(r)].name;
    stats.columnCount = std::min(n, kMaxStatsColumns);
    stats.yColumnCount = 0;
    stats.bins.assign(size_t(n + 1), StatBin());
    for (int r = 0; r <= n; ++r)
        stats.bins[size_t(r)].edge = r;
    stats.binCount = n + 1;
    stats.sortBins = 2;
    stats.types.bar.orientation = 0;
    stats.types.bar.fit = 0;
    stats.types.bar.cumulative = false;
    plot->setDisplay(set, 0x80);
    plot->setFlagBits(0, kShowXAxis, false);
    plot->setUserAxisLabel(1, QStringLiteral("Comparative Failure Index (%)"));
    plot->setSubTitle(QStringLiteral("Results from Failure Analysis"));

    if (!showAnalysisResult(plot, view, plotList))
        return;

    const QColor colour = foregroundColour();
    for (int i = 0; i < n; ++i) {
        ZPLabel label;
        char value[64];
        std::snprintf(value, sizeof value, "%g", best[i]);
        label.text = QStringLiteral("%1: %2").arg(info.inputs[i]->inputName(), QString::fromLatin1(value));
        label.colour = colour;
        label.scale = kFaLabelScale;
        label.rotation = 0;
        label.arrow = false;
        label.flag = false;
        label.visible = true;
        label.align = kFaLabelAlign;
        label.link = 0;
        const Plot::Area area = plot->plotArea();
        // In an area with top 0 and bottom 399 a step is 20, so with no labels yet the first sits
        // at 399 - 20 + 1 = 380 and the next at 360.
        const int stacked = plot->labelCount;
        const QPoint device(area.left + (area.right - area.left + 1) / kFaLabelSpacing,
                            area.bottom - ((area.bottom - area.top + 1) / kFaLabelSpacing) * (stacked + 1) + 1);
        QPointF world;
        grf_deviceToWorld(device, &world, *plot, 2, 0, false);
        label.fromX = label.toX = world.x();
        label.fromY = label.toY = world.y();
        plot->addLabel(label);
    }
}

} // namespace Zp2d
