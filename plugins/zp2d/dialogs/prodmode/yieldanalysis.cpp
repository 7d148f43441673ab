/*
 * Runs a random batch over the chosen inputs, evaluates the selected response models for each
 * sample and shows every output as a histogram. analyse() keeps a second run out and calls run(),
 * which sizes the tables and draws the input samples; sampleAndCollate() steps through them,
 * computes the outputs and passes them to writeResults() and, on request, writeSamplesFile(). The
 * steps share info, whose counts tell how many sample arrays exist, so freeSamples() has to run
 * before the counts change. Progress and stop requests go through one dialog, which may be absent.
 */
#include <zp2d/dialogs/prodmode/yieldanalysis.h>

#include <zp2d/dialogs/prodmode/analysisfiles.h>
#include <zp2d/dialogs/prodmode/prodmodedialog.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/dialogs/optimise/ktfstat_distribution.h>
#include <zp2d/qtzpktf/ktfstructure.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/utils.h>

#include <framework/errors/savefailure.h>
#include <framework/errors/savefile.h>

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <new>

namespace Zp2d {

namespace {

// The box style of histogram bars, a bit of the second flag word.
constexpr int kBoxBars = 0x4;

// Not owned here, and null while no dialog is registered; the code that uses it checks for that.
ProdModeDialog* g_reportDialog = nullptr;

} // namespace

ProdModeDialog* ProdYa::reportDialog()
{
    return g_reportDialog;
}

void ProdYa::setReportDialog(ProdModeDialog* dialog)
{
    g_reportDialog = dialog;
}

ProdYa::~ProdYa()
{
    freeSamples();
}

// A stop can come from info or from the dialog. Entry 3 of the dialog's requests is the one run()
// clears at the start.
bool ProdYa::stopRequested() const
{
    const ProdModeDialog* dialog = reportDialog();
    return info.stop || (dialog && dialog->stopRequests[3].first);
}

void ProdYa::report(int code)
{
    if (ProdModeDialog* dialog = reportDialog())
        dialog->updateStatus(ProdModeDlg::YieldAnalysis, code);
}

void ProdYa::analyse(ProdControllerWidget* const* controllers, int count, int samples, bool sliderUpdate,
                     bool samplesFile)
{
    // sampleAndCollate() handles events, so a click can lead back here in the middle of a run. A
    // nested run would free the arrays the outer one is reading.
    if (m_running)
        return;
    try {
        run(controllers, count, samples, sliderUpdate, samplesFile);
    } catch (const std::bad_alloc&) {
        // The samples did not fit: the run ends as a stop does, and the caller says why.
        freeSamples();
        // The exception skips the reset at the end of run(), and a flag left set would block later
        // runs.
        m_running = false;
        throw;
    }
}

void ProdYa::run(ProdControllerWidget* const* controllers, int count, int samples, bool sliderUpdate,
                 bool samplesFile)
{
    KTFTechnology* technology = ktf_technology();
    if (!technology)
        return;
    // Comes before the new counts, since the old ones say how many arrays there are to delete.
    freeSamples();
    // A negative count becomes 0, and controllers beyond kYaMaxEntries are left out of the batch.
    count = std::max(0, std::min(count, kYaMaxEntries));
    info.inputCount = count;
    for (int i = 0; i < count; ++i)
        info.inputs[i] = controllers[i];

    info.outputCount = 0;
    for (int slot : selectedResponseSlots(view))
        info.outputSlots[info.outputCount++] = slot;

    std::srand(unsigned(std::time(nullptr)));

    info.sampleCount = std::max(0, samples);
    // The trailing parentheses set the pointers to null, so freeSamples() also works on a table
    // that was only partly filled when the run ended early.
    info.inputSamples = new double*[size_t(info.inputCount)]();
    info.outputSamples = new double*[size_t(info.outputCount)]();
    info.flags = (sliderUpdate ? YaSliderUpdate : 0) | (samplesFile ? YaSamplesFile : 0);
    info.stop = false;
    if (ProdModeDialog* dialog = reportDialog())
        dialog->stopRequests[3] = {};
    samplesFileName.clear();

    for (int i = 0; i < info.inputCount; ++i) {
        const QString name = info.inputs[i]->inputName();
        const int at = technology->findInput(name);
        if (at < 0) {
            std::cerr << "KTFTechnology::getInputRange: no such input: " << name.toStdString() << std::endl;
            freeSamples();
            return;
        }
        KTFInput& input = technology->inputs[at];
        KTFDistribution d{input.distribution, input.mean, input.sdev};
        ktfstat_checkexponential(d);
        // The check may alter the mean: an exponential with mean 3 and spread 5 gets mean 5. The
        // change is written to the technology itself, not just used for this batch.
        input.mean = d.mean;
        // A flat input does not vary: each sample holds the nominal value.
        if (d.kind == KTFDistributionFlat) {
            info.inputSamples[i] = new double[size_t(info.sampleCount)];
            std::fill(info.inputSamples[i], info.inputSamples[i] + info.sampleCount, input.nominal);
        } else {
            info.inputSamples[i] = ktfstat_getdistribution(d, info.sampleCount);
            // The sampler gives nothing for an empty batch.
            if (!info.inputSamples[i])
                info.inputSamples[i] = new double[size_t(info.sampleCount)]();
        }
    }

    // Set only around this call, the part of the run in which events are handled.
    m_running = true;
    sampleAndCollate();
    m_running = false;
}

void ProdYa::sampleAndCollate()
{
    // With moving sliders each step is shown and reported; otherwise only every kYaReportEvery-th
    // sample is.
    const bool moving = info.flags & YaSliderUpdate;
    for (int s = 0; s < info.sampleCount; ++s) {
        for (int i = 0; i < info.inputCount; ++i) {
            if (moving) {
                info.inputs[i]->setValue(info.inputSamples[i][s]);
                report(s + 1);
            } else if ((s + 1) % kYaReportEvery == 0) {
                report(s + 1);
            }
            // Lets a click on Stop arrive. A stop drops the whole batch, so no partial results are
            // written.
            QCoreApplication::processEvents();
            if (stopRequested()) {
                freeSamples();
                return;
            }
        }
    }

    // Looked up again, since the events handled above may have changed it.
    const KTFTechnology* technology = ktf_technology();
    std::vector<double> values;
    for (int k = 0; k < info.outputCount; ++k) {
        const KTFStructure* data = ktf_slot(info.outputSlots[k]);
        const KTFRsm* model = data ? data->rsm.get() : nullptr;
        if (!model || !technology) {
            // The data set went away while the samples were stepped.
            freeSamples();
            return;
        }
        info.outputSamples[k] = new double[size_t(info.sampleCount)];
        // Per model input: the chosen controller of that name, or -1 and the
        // technology's current value for the whole batch.
        std::vector<int> chosen(size_t(model->inputCount), -1);
        // For a model with inputs L and W of which only W is chosen, as controller 0, chosen
        // becomes {-1, 0}: values[0] stays at the technology's value for L, and values[1] changes
        // with each sample.
        values.assign(size_t(model->inputCount), 0.0);
        for (int p = 0; p < model->inputCount; ++p) {
            const QString& name = model->inputs[p].name;
            for (int i = 0; i < info.inputCount; ++i) {
                if (info.inputs[i]->inputName() == name) {
                    chosen[size_t(p)] = i;
                    break;
                }
            }
            if (chosen[size_t(p)] < 0) {
                bool ok = false;
                values[size_t(p)] = technology->getInputRValue(name, &ok);
                if (!ok) {
                    freeSamples();
                    return;
                }
            }
        }
        for (int s = 0; s < info.sampleCount; ++s) {
            for (int p = 0; p < model->inputCount; ++p)
                if (chosen[size_t(p)] >= 0)
                    values[size_t(p)] = info.inputSamples[chosen[size_t(p)]][s];
            // The shift is the model's measured offset: with a modelled 0.5 and a shift of 0.1 the
            // sample is 0.6.
            info.outputSamples[k][s] = ktfrsm_evaluate(*model, values.data()) + model->measuredShift;
        }
    }

    report(-1);
    QCoreApplication::processEvents();
    writeResults();
    redrawAnalysisView(view);
    if (info.flags & YaSamplesFile)
        writeSamplesFile();
    freeSamples();
    report(0);
    QCoreApplication::processEvents();
}

void ProdYa::writeResults()
{
    PlotDisplaySet set;
    AnalysisResultFile file;
    if (!file.isOpen())
        return;

    std::vector<ResultColumn> columns;
    columns.reserve(size_t(info.inputCount + info.outputCount));
    auto column = [&](const QString& name, const double* values) {
        ResultColumn c;
        c.name = name;
        c.values.reserve(size_t(info.sampleCount));
        for (int s = 0; s < info.sampleCount; ++s)
            c.values.push_back(analysisNumber(values[s]));
        columns.push_back(std::move(c));
    };
    for (int i = 0; i < info.inputCount; ++i)
        column(info.inputs[i]->inputName(), info.inputSamples[i]);
    std::vector<QString> outputNames(size_t(info.outputCount));
    for (int k = 0; k < info.outputCount; ++k) {
        const KTFStructure* data = ktf_slot(info.outputSlots[k]);
        // A data set that is gone gives an empty name, but its column stays, so names and values
        // keep the same index.
        outputNames[size_t(k)] = data && data->rsm ? data->rsm->outputName : QString();
        column(outputNames[size_t(k)], info.outputSamples[k]);
    }
    // Written once, before the loop, because each output loads this same file into a plot of its
    // own.
    file.writeAndClose(statsResultText(columns, kYieldValuesPerLine));

    for (int k = 0; k < info.outputCount; ++k) {
        Plot* plot = file.load();
        if (!plot)
            continue;
        StatsDisplay& stats = set.stats;
        stats.chart = 0;
        stats.columns[0] = outputNames[size_t(k)];
        stats.columnCount = 1;
        stats.yColumnCount = 0;
        stats.binCount = 0;
        stats.sortBins = 0;
        stats.types.bar.orientation = 0;
        stats.types.bar.fit = 0;
        stats.types.bar.cumulative = false;
        plot->setFlagBits(1, kBoxBars, true);
        plot->setDisplay(set, 0x80);
        plot->setSubTitle(QStringLiteral("Results from Yield Analysis"));
        showAnalysisResult(plot, view, plotList);
    }
}

void ProdYa::writeSamplesFile()
{
    const QString name = firstFreeNumberedName(QStringLiteral("yield.nn"));
    Zp5d::SaveFile file(name);
    // A new file only: a name that appeared meanwhile is never overwritten.
    file.setNewOnly(true);
    if (!file.open())
        return;
    QByteArray text;
    // The header quotes each name and puts an asterisk before outputs, as in "L" "W" *"y1"; the
    // rows below follow the same order.
    for (int i = 0; i < info.inputCount; ++i)
        text += '"' + analysisLatin1(info.inputs[i]->inputName()) + "\" ";
    for (int k = 0; k < info.outputCount; ++k) {
        const KTFStructure* data = ktf_slot(info.outputSlots[k]);
        text += "*\"" + analysisLatin1(data && data->rsm ? data->rsm->outputName : QString()) + "\" ";
    }
    text += '\n';
    for (int s = 0; s < info.sampleCount; ++s) {
        for (int i = 0; i < info.inputCount; ++i)
            text += analysisNumber(info.inputSamples[i][s]) + ' ';
        for (int k = 0; k < info.outputCount; ++k)
            text += analysisNumber(info.outputSamples[k][s]) + ' ';
        text += '\n';
    }
    // A full disk leaves no cut-short file, and says so.
    if (file.write(text) != text.size() || !file.commit()) {
        reportError(Zp5d::cannotWriteFileBecause(name, file.cause()));
        return;
    }
    // Set only after the commit. run() cleared the name at the start, so it stays empty when no
    // file was written.
    samplesFileName = name;
}

// Can be called again at once: the pointers are null and the counts 0 afterwards, and a null entry
// in a table is skipped by delete[].
void ProdYa::freeSamples()
{
    if (info.inputSamples) {
        for (int i = 0; i < info.inputCount; ++i)
            delete[] info.inputSamples[i];
        delete[] info.inputSamples;
    }
    if (info.outputSamples) {
        for (int k = 0; k < info.outputCount; ++k)
            delete[] info.outputSamples[k];
        delete[] info.outputSamples;
    }
    info.inputSamples = nullptr;
    info.outputSamples = nullptr;
    info.inputCount = 0;
    info.outputCount = 0;
    info.sampleCount = 0;
}

} // namespace Zp2d
