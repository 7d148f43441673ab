#pragma once
// How the failure and yield analyses hand their results to the statistics
// machinery: a statistics result file written to a private temporary file,
// loaded back through the 2D file loader as a new data set and plot, and the
// plot shown in a new 2D view beside the production window's view.

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

#include <memory>
#include <vector>

class QIODevice;

namespace Zp2d {

class CView;
class Plot;

// One column of a result file: its name and its values, already formatted.
struct ResultColumn {
    QString name;
    std::vector<QByteArray> values;
};

// A yield data line is continued after this many values; 0 never splits.
constexpr int kYieldValuesPerLine = 20;
// The output models an analysis gathers from the selected views at most.
constexpr int kAnalysisSlots = 64;

// A value with six significant digits in the shorter of fixed and exponent
// notation (printf "%g").
QByteArray analysisNumber(double value);
// Text as one byte per character in Latin-1; others become '?' (0x3F).
QByteArray analysisLatin1(const QString& text);

// The whole statistics result file: "STATFILE 0 0", one column line per
// column, one data line per column, each value followed by a blank; a data
// line is continued after every splitEvery-th value (0: never) by a
// backslash in place of that value's blank.
QByteArray statsResultText(const std::vector<ResultColumn>& columns, int splitEvery);

// The temporary file of one writing: made and opened read-write in the
// system's temporary directory; removed when released.
class AnalysisResultFile {
public:
    AnalysisResultFile();
    ~AnalysisResultFile();
    AnalysisResultFile(const AnalysisResultFile&) = delete;
    AnalysisResultFile& operator=(const AnalysisResultFile&) = delete;

    bool isOpen() const { return m_open; }
    QString fileName() const { return m_fileName; }
    // Writes the text and closes the file; what fails part-way is left as
    // it reached the disk.
    void writeAndClose(const QByteArray& text);
    // A new data set and statistics plot from the file, or none (the loader
    // has reported why).
    Plot* load() const;

private:
    std::unique_ptr<QTemporaryFile> m_file;
    QString m_fileName;
    bool m_open = false;
};

// The data-table slots of the models of the response-surface plots of the
// selected 2D views of the view's manager, each once, in the order found,
// at most kAnalysisSlots.
std::vector<int> selectedResponseSlots(CView* view);

// Device points, a new view from the 2D plug-in holding the plot, the plot
// appended to the plot list, the view added and recording undo steps, the
// dialog's view current and selected again. The new view, or none (the plot
// is then deleted).
CView* showAnalysisResult(Plot* plot, CView* dialogView, std::vector<Plot*>* plotList);

// A redraw request for the dialog's view; nothing while it is being
// destroyed.
void redrawAnalysisView(CView* view);

// The 2D plug-in's plot list, or none.
std::vector<Plot*>* analysisPlotList();

} // namespace Zp2d
