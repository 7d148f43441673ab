#pragma once
// The parsed command line: one options record for the run and one request per
// file to open. Parsed once at start-up; everything later only reads it.

#include <errorstatus/status.h>

#include <QString>
#include <QStringList>

#include <vector>

namespace Zp5d {

struct StructureOpenOptions;
// How a structure that is already read is to be shown (a request from a
// peer or from another view, not from the command line): an optional
// contour part, an optional vector part, the display style and the region
// colouring.
struct StructureContourRequest {
    QString quantity;
    bool autoMin = true;
    double minimum = 0.0;
    bool autoMax = true;
    double maximum = 0.0;
    int levelMode = 0; // 0 fifty levels, 1 levelCount
    int levelCount = 0;
    int scaleMode = 2; // 0 linear, 1 logarithmic, 2 unchanged
    int colourMode = 0; // 0..6
    // The material codes whose regions are contoured; empty: all.
    std::vector<int> materials;
};

struct StructureVectorRequest {
    QString baseName;
    int plane = 0; // 0 XY, 1 XZ, 2 YZ
    QStringList regions; // region numbers (1-based) as decimal texts
    int gridX = 0;
    int gridY = 0;
    int colourMode = 0; // 0..7
};

struct StructureDisplayRequest {
    bool hasContours = false;
    StructureContourRequest contours;
    bool hasVectors = false;
    StructureVectorRequest vectors;
    int style = 0; // 0 solid, 1 meshed, 2 edges, 3 solid and meshed, 4 point cloud
    int regionColour = 0; // 1 by region, else by material
};

// One file to open and what to do with it once it is shown.
struct CommandLineRequest {
    QString file;
    QString mainTitle;
    QString subTitle;
    QString cutFile;
    QString setFile;
    QString measuredFile;
    QStringList overlays;
    double start = 0.0;
    double stop = 1.0;
    double step = 0.0;
    int plane = 1; // 0 XY, 1 XZ, 2 YZ
    int cuboidLevel = 0;
    int resolutionLevel = 0;
    int resolutionStyle = 0;
    bool projectVectors = true;
    bool startGiven = false;
    bool stopGiven = false;
    bool stepGiven = false;
    bool planeGiven = false;
    bool projectVectorsGiven = false;
    // Display settings taken over from another view, for a structure opened
    // from that view's data; null otherwise. Not owned.
    const StructureOpenOptions* openOptions = nullptr;
    // Set only on the open-structure path; never parsed from the words.
    bool displayGiven = false;
    StructureDisplayRequest display;
};

// What a parse of the words came to, before anything is shown or ended.
struct CommandLineOutcome {
    enum Kind { Valid, Help, Error };
    Kind kind = Valid;
    QKor::Error::Status error; // set for Error
    // For Help: the unknown option that asked for it; empty for "-help".
    QString unknownOption;
};

// How an unattended run ends on a command line it cannot use: a missing
// input file ends with kCommandLineErrorExitCode, an unknown option or a bad
// value with kUsageExitCode after the usage on standard error (the common
// convention for usage errors, so scripts can tell them apart).
constexpr int kCommandLineErrorExitCode = 1;
constexpr int kUsageExitCode = 2;

class CommandLineOptions {
public:
    static CommandLineOptions* create();
    static CommandLineOptions* instance();
    static void destroy();

    // Fills the record from argv. Returns only for a valid command line that
    // asks for no help. Who is there is decided before the first word is
    // looked at (see isUnattendedCommandLine; a run without a display is
    // unattended too). Interactive: help ends the process with 0 once its
    // dialog closes, an error is shown in a box and ends it with 1.
    // Unattended: nothing waits for a person; help goes to standard output
    // (exit 0), errors to standard error, a usage error with the usage and
    // kUsageExitCode, a missing file with kCommandLineErrorExitCode.
    void parse(int argc, char** argv);
    // The same checks on words already converted (argv[0] excluded), without
    // showing or ending anything. The record holds what was parsed up to an
    // error or help; its interactive flag is settled before the first word.
    CommandLineOutcome parseWords(const QStringList& words);
    // The first request's file when the words parse to a valid command line
    // that writes an image or a cut and then ends on its own; empty
    // otherwise. Parses a record of its own, so it can run before anything
    // else exists.
    static QString firstFileOfUnattendedRun(const QStringList& words);
    // Whether the words end the process at the parser (help, the usage, a
    // command-line error) before any window could open. Parses a record of
    // its own, so it can run before anything else exists.
    static bool endsAtParsing(const QStringList& words);

    bool showSplash() const { return m_showSplash; }
    bool ipcEnabled() const { return m_ipcEnabled; }
    bool noExit() const { return m_noExit; }
    bool hasImageFile() const { return !imageFile.isEmpty(); }
    bool hasCutRequest() const;
    // Width and height both at least 0.
    bool hasValidGeometry() const { return width >= 0 && height >= 0; }
    // Every field of the record and its requests, one per line, for drivers
    // and logs.
    QString describe() const;

    int width = -1;
    int height = -1;
    QString parentReference;
    QString imageFile;
    // Owned by a process-wide pool: views may keep pointers to them for the
    // rest of the run, so they outlive this record.
    std::vector<CommandLineRequest*> requests;
    bool interactive = true;
    bool glInfo = false;
    bool ccd = false;
    bool production = false;

    CommandLineOptions(const CommandLineOptions&) = delete;
    CommandLineOptions& operator=(const CommandLineOptions&) = delete;

private:
    friend class CommandLineParser;
    CommandLineOptions() = default;
    ~CommandLineOptions() = default;

    bool m_showSplash = true;
    bool m_ipcEnabled = true;
    bool m_noExit = false;
};

// Whether a word is one of the launcher's own, which the parser drops.
bool isSkippedWord(const QString& word);

// Whether the words ask for output that is written before the program ends
// on its own ("-png", "-jpg", "-jpeg", "-cut", "-glinfo") without "-noexit":
// nobody is there to answer a box. Decided from the words alone, before any
// of them is checked, so that even the first bad word is reported right.
bool isUnattendedCommandLine(const QStringList& words);

// Whether the program has a display a person can see (false for the
// off-screen and minimal platforms).
bool hasVisibleDisplay();

// Whether the environment names no display and no platform at all: the
// toolkit's default platform would then end the process before the parser
// could answer.
bool lacksAnyDisplay();

// The 25 lines of the options list, built once per process.
const QString& commandLineHelpText();
// The same as rich text: escaped, line ends as <br>, blanks as &nbsp;, in <tt>.
QString commandLineHelpHtml();
// The "Options" dialog with the help text, run modally.
void showCommandLineHelp();

} // namespace Zp5d
