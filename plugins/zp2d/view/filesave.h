#pragma once
// The export of a 2D plot's data after the Save As dialog: cross-section and
// XY plots written as structure text, column data, statistics, neural-net,
// comma-separated or raw waveform files. Every writer but the raw one writes
// one file per plot level ("run1.str", "run2.str"); questions and failures go
// through the plug-in's message sink.

#include <QString>

class QFile;

namespace Zp2d {

class Plot;

class FileSave {
public:
    // Writer statuses; the dispatcher turns a non-zero one into one box.
    enum Status : int {
        Done = 0,
        NotOpened = 1,   // "Save failed: Couldn't open file."
        RefusedType = 2, // "Save failed: Cannot save this plot type."
        UnknownType = 3, // "Save failed: Trying to save an unknown plot type."
        NotWritten = 4,  // a file was opened but not written completely
    };

    // The entry: writes the plot in the format (a Save As format code) under
    // the chosen name with the format's extension appended, also when the
    // name already ends with it; shows at most one "Save failed" box.
    static void savePlot(QFile& file, Plot& plot, int format, bool displayedOnly, const QString& fileName);
    // The status savePlot shows, without the box.
    static int save(QFile& file, Plot& plot, int format, bool displayedOnly, const QString& fileName);

    // Each writer takes the name with its extension appended.
    static int writeCrossSectionStructure(QFile& file, Plot& plot, bool displayedOnly, const QString& fileName);
    static int writeCrossSectionData(QFile& file, Plot& plot, bool displayedOnly, const QString& fileName);
    static int writeXyStructure(QFile& file, Plot& plot, bool displayedOnly, const QString& fileName);
    static int writeXyData(QFile& file, Plot& plot, bool displayedOnly, const QString& fileName);
    static int writeStatsData(QFile& file, Plot& plot, bool displayedOnly, const QString& fileName);
    static int writeNeuralNetData(QFile& file, Plot& plot, bool displayedOnly, const QString& fileName);
    static int writeCsv(QFile& file, Plot& plot, bool displayedOnly, const QString& fileName);
    static int writeRawFile(QFile& file, Plot& plot, bool displayedOnly, const QString& fileName);

    // The overwrite question for one target, which is then written through a
    // save file; false when the user declines.
    static bool openTarget(QFile& file, const QString& fileName);

    // The file of level n (from 1): "<dir>/<complete base name><n>.<suffix>".
    static QString levelFileName(const QString& fileName, int level);
    // A quantity computed by a user function (impurity functions, graph
    // functions, and registered columns that came from them).
    static bool isFunctionQuantity(int id);
    // The text of a non-zero status.
    static QString statusText(int status);
    // The system's reason for the last failed save of save() ("" if none).
    static QString lastErrorText();
    // The status text followed by that reason on its own line.
    static QString failureText(int status);
};

} // namespace Zp2d
