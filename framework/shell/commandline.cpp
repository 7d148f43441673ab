/*
 * Turns the program's words into one options record and a list of per-file requests, and ends the
 * process on help or bad input. parse() decodes argv and calls parseWords(), which drops ignored
 * words, settles whether somebody can answer a dialog, and lets a parser object walk the rest.
 * Word order matters: a per-file option applies to the request opened by the latest file word, and
 * that request joins the list when the next file or the end of the words closes it. The walk
 * returns an outcome, and parse() acts on it. The look-ahead functions run the same walk on
 * throwaway records.
 */
#include <framework/shell/commandline.h>

#include <framework/errors/errors.h>
#include <framework/errors/readablefile.h>
#include <framework/shell/fileopening.h>
#include <framework/errors/reporter.h>
#include <framework/shell/textbrowserdlg.h>
#include <framework/views/viewrun.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace Zp5d {

namespace {

// The run's record: null before create() and after destroy(), so callers of instance() must expect
// null.
CommandLineOptions* g_options = nullptr;

// Views may hold request pointers until the process ends, past the record.
CommandLineRequest* newRequest()
{
    // The pool never shrinks: requests from throwaway records and failed parses stay in it too.
    // Holding them by unique_ptr keeps each request's address fixed when the vector grows. There
    // is no lock, so two threads must not parse at the same time.
    static std::vector<std::unique_ptr<CommandLineRequest>> pool;
    pool.push_back(std::make_unique<CommandLineRequest>());
    return pool.back().get();
}

// Compares the whole word without regard to case: "-PNG" matches "-png", "-pngx" does not.
bool is(const QString& word, const char* option)
{
    return word.compare(QLatin1String(option), Qt::CaseInsensitive) == 0;
}

// For options that carry their value in the same word, such as "-start=0.5".
bool hasPrefix(const QString& word, const char* prefix)
{
    return word.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// A link that loops or leads nowhere is there: its open names the reason.
bool fileExists(const QString& path) { return !fileIsMissing(path); }

// A NaN or infinite cut-plane value would only break the cut later.
bool readDouble(const QString& text, double* value)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// Completes an image name so that its ending fits the chosen format. With -png, "plot" and "plot."
// both become "plot.png", and "plot.jpg" becomes "plot.jpg.png". With -jpg, "plot.JPEG" stays as
// it is.
QString imageName(QString name, const char* extension, const char* otherExtension)
{
    const QString ext = QLatin1String(extension);
    if (name.endsWith(QLatin1Char('.')))
        return name + ext;
    // The dot is part of the comparison, so a file called "myjpg" still gets its ending:
    // "myjpg.jpg".
    const bool accepted = name.endsWith(QLatin1Char('.') + ext, Qt::CaseInsensitive)
        || (otherExtension
            && name.endsWith(QLatin1Char('.') + QLatin1String(otherExtension), Qt::CaseInsensitive));
    return accepted ? name : name + QLatin1Char('.') + ext;
}

} // namespace

// Walks the words once; the first failing check ends the walk.
class CommandLineParser {
public:
    // Both arguments are kept as references, so the record and the word list must outlive the
    // parser.
    CommandLineParser(CommandLineOptions& options, const QStringList& words)
        : m_o(options), m_words(words)
    {
    }

    CommandLineOutcome run()
    {
        // word() moves m_i past the arguments it takes, so the loop's own step always lands on the
        // next word not yet used.
        for (m_i = 0; m_i < m_words.size(); ++m_i) {
            // Leaving here skips finishCurrent(): requests closed earlier stay in the record, the
            // one still open is not listed.
            if (!word(m_words[m_i]))
                return m_outcome;
        }
        finishCurrent();
        // Tested after the walk because -noexit may follow -png or -cut. hasCutRequest() looks
        // through the listed requests, so the last one has to be closed first.
        if (!m_o.m_noExit && (m_o.hasImageFile() || m_o.hasCutRequest())) {
            m_o.m_showSplash = false;
            m_o.interactive = false;
        }
        return m_outcome;
    }

private:
    // Returns false so that a caller can record the error and end the walk in one return
    // statement. The text goes into the error as given and may say more than the option's name, as
    // -cut does.
    bool badArgument(const char* option)
    {
        m_outcome.kind = CommandLineOutcome::Error;
        m_outcome.error = Errors::badArgument(QString::fromLatin1(option));
        return false;
    }

    bool fileNotFound(const QString& file)
    {
        m_outcome.kind = CommandLineOutcome::Error;
        m_outcome.error = Errors::fileNotFound(file);
        return false;
    }

    bool help()
    {
        m_outcome.kind = CommandLineOutcome::Help;
        return false;
    }

    // The next word when it exists and does not begin with "-"; the index
    // moves past it.
    bool takeArgument(QString* argument)
    {
        // Because a leading "-" marks an option, a negative number must be written into the
        // option's own word: "-start=-5" is read, while "-start -5" is a bad argument. A refused
        // word is not consumed.
        if (m_i + 1 >= m_words.size() || m_words[m_i + 1].startsWith(QLatin1Char('-')))
            return false;
        *argument = m_words[++m_i];
        return true;
    }

    // Does nothing when no request is open. Clearing the pointer keeps the same request from being
    // listed twice.
    void finishCurrent()
    {
        if (m_current)
            m_o.requests.push_back(m_current);
        m_current = nullptr;
    }

    // Closing the previous request first keeps the list in the order of the files on the command
    // line.
    void startRequest(const QString& file)
    {
        finishCurrent();
        m_current = newRequest();
        m_current->file = file;
    }

    // The number is checked even when no request is open, so a bad one fails wherever it stands; a
    // good one is then dropped. The member pointers let start, stop and step share this code, each
    // with its own given flag.
    bool cutValue(const QString& text, const char* option, double CommandLineRequest::*value,
                  bool CommandLineRequest::*given)
    {
        double v = 0.0;
        if (!readDouble(text, &v))
            return badArgument(option);
        if (m_current) {
            m_current->*value = v;
            m_current->*given = true;
        }
        return true;
    }

    // Accepts both spellings, "-start=0.5" and "-start 0.5". The return value counts as a result
    // when *handled is true; otherwise the word is some other option and the caller goes on
    // testing.
    bool cutOption(const QString& w, const char* prefix, const char* option,
                   double CommandLineRequest::*value, bool CommandLineRequest::*given, bool* handled)
    {
        *handled = true;
        // "-start=" with nothing behind it leaves an empty text, which readDouble() refuses, so it
        // ends as a bad argument.
        if (hasPrefix(w, prefix))
            return cutValue(w.mid(int(qstrlen(prefix))), option, value, given);
        if (is(w, option)) {
            QString argument;
            if (!takeArgument(&argument))
                return badArgument(option);
            return cutValue(argument, option, value, given);
        }
        *handled = false;
        return true;
    }

    bool image(const char* option, const char* extension, const char* otherExtension)
    {
        QString argument;
        if (!takeArgument(&argument))
            return badArgument(option);
        // The image name belongs to the record and not to a request, so a later image option
        // replaces an earlier one.
        m_o.imageFile = imageName(argument, extension, otherExtension);
        return true;
    }

    bool level(const char* option, int CommandLineRequest::*field)
    {
        QString argument;
        bool ok = false;
        int value = 0;
        if (takeArgument(&argument))
            value = argument.toInt(&ok, 10);
        // ok stays false when the argument is missing as well as when it is no decimal integer, so
        // one test covers both.
        if (!ok)
            return badArgument(option);
        if (m_current)
            m_current->*field = value;
        return true;
    }

    // Handles one word together with its arguments. True lets the walk go on; false ends it, with
    // m_outcome already filled. A word counts as a file name after all option tests and the test
    // for a leading "-" have failed.
    bool word(const QString& w)
    {
        QString argument;
        if (is(w, "-help") || is(w, "-h"))
            return help();
        if (is(w, "-production")) {
            m_o.production = true;
            return true;
        }
        if (is(w, "-nosplash")) {
            m_o.m_showSplash = false;
            return true;
        }
        if (is(w, "-nokipc")) {
            m_o.m_ipcEnabled = false;
            return true;
        }
        if (is(w, "-glinfo")) {
            m_o.glInfo = true;
            return true;
        }
        if (is(w, "-ccd")) {
            m_o.ccd = true;
            return true;
        }
        if (is(w, "-KIPC_PARENT")) {
            if (!takeArgument(&argument))
                return badArgument("-KIPC_PARENT");
            // Removes every double quote in the argument, not just an enclosing pair.
            m_o.parentReference = argument.remove(QLatin1Char('"'));
            return true;
        }
        if (is(w, "-geom")) {
            if (!takeArgument(&argument))
                return badArgument("-geom");
            const QStringList parts = argument.split(QLatin1Char('x'), Qt::KeepEmptyParts);
            // "800x600" splits into 800 and 600. Both sizes start at -1, so a first -geom without
            // exactly one lower-case "x", such as "800", leaves them negative and is refused
            // below.
            if (parts.size() == 2) {
                m_o.width = parts[0].toInt(nullptr, 10);
                m_o.height = parts[1].toInt(nullptr, 10);
            }
            if (m_o.width < 0 || m_o.height < 0)
                return badArgument("-geom");
            return true;
        }
        if (is(w, "-noexit")) {
            m_o.m_noExit = true;
            return true;
        }
        if (is(w, "-set") || is(w, "-s")) {
            if (!takeArgument(&argument))
                return badArgument("-set");
            // A set file behind a file word joins that request and must exist. One without an open
            // request is listed at once, unchecked, and does not become the open request, so
            // options after it do not attach to it.
            if (m_current) {
                if (!fileExists(argument))
                    return fileNotFound(argument);
                m_current->setFile = argument;
            } else {
                // A set file alone: the request runner reads it as a list of files.
                CommandLineRequest* alone = newRequest();
                alone->setFile = argument;
                m_o.requests.push_back(alone);
            }
            return true;
        }
        if (is(w, "-cut")) {
            if (!takeArgument(&argument))
                return badArgument("-cut");
            // Most per-file options are dropped when no request is open, but -cut is refused, so
            // the input file has to come before it.
            if (!m_current)
                return badArgument("-cut without input structure file");
            m_current->cutFile = argument;
            return true;
        }
        if (is(w, "-plane")) {
            // -1 stands for both a missing argument and an unknown name. The values 0, 1 and 2 are
            // the indexes describe() uses for its plane names.
            int plane = -1;
            if (takeArgument(&argument)) {
                if (is(argument, "XY"))
                    plane = 0;
                else if (is(argument, "XZ"))
                    plane = 1;
                else if (is(argument, "YZ"))
                    plane = 2;
            }
            if (plane < 0)
                return badArgument("-plane");
            if (m_current) {
                m_current->plane = plane;
                m_current->planeGiven = true;
            }
            return true;
        }
        if (is(w, "-project_vectors")) {
            // Three states: 1 and 0 for the two accepted answers, -1 for a missing or unknown one.
            int value = -1;
            if (takeArgument(&argument)) {
                if (is(argument, "TRUE") || argument == QLatin1String("1"))
                    value = 1;
                else if (is(argument, "FALSE") || argument == QLatin1String("0"))
                    value = 0;
            }
            if (value < 0)
                return badArgument("-project_vectors");
            if (m_current) {
                m_current->projectVectors = value == 1;
                m_current->projectVectorsGiven = true;
            }
            return true;
        }
        // Each call is made when the ones before it did not recognise the word. Once one has, its
        // result is returned even if false, since that means its value was bad.
        bool handled = false;
        bool ok = cutOption(w, "-start=", "-start", &CommandLineRequest::start,
                            &CommandLineRequest::startGiven, &handled);
        if (!handled)
            ok = cutOption(w, "-stop=", "-stop", &CommandLineRequest::stop,
                           &CommandLineRequest::stopGiven, &handled);
        if (!handled)
            ok = cutOption(w, "-step=", "-step", &CommandLineRequest::step,
                           &CommandLineRequest::stepGiven, &handled);
        if (handled)
            return ok;
        // Each JPEG option also accepts the other's ending, so "-jpg a.jpeg" keeps its name; just
        // the ending added to a bare name differs.
        if (is(w, "-jpg"))
            return image("-jpg", "jpg", "jpeg");
        if (is(w, "-jpeg"))
            return image("-jpeg", "jpeg", "jpg");
        if (is(w, "-png"))
            return image("-png", "png", nullptr);
        if (is(w, "-mtitle") || is(w, "-ttitle")) {
            // Does not use takeArgument(): a title may begin with "-". A missing title is no
            // error.
            if (m_i + 1 < m_words.size()) {
                // The word is consumed even without an open request; otherwise the title would
                // next be looked up as a file.
                const QString& title = m_words[++m_i];
                if (m_current)
                    (is(w, "-mtitle") ? m_current->mainTitle : m_current->subTitle) = title;
            }
            return true;
        }
        if (is(w, "-cuboid_level"))
            return level("-cuboid_level", &CommandLineRequest::cuboidLevel);
        if (is(w, "-resolution_level"))
            return level("-resolution_level", &CommandLineRequest::resolutionLevel);
        if (is(w, "-resolution_style"))
            return level("-resolution_style", &CommandLineRequest::resolutionStyle);
        if (is(w, "-measured")) {
            if (!takeArgument(&argument))
                return badArgument("-measured");
            // Whether the measured file exists is not checked here.
            if (m_current)
                m_current->measuredFile = argument;
            return true;
        }
        if (is(w, "-overlay")) {
            // Collects the following words up to an option or a name that does not exist. The
            // stopping word is not consumed, so the main walk meets it next and reports a missing
            // file there.
            QStringList files;
            while (m_i + 1 < m_words.size() && !m_words[m_i + 1].startsWith(QLatin1Char('-'))
                   && fileExists(m_words[m_i + 1]))
                files << m_words[++m_i];
            if (m_current) {
                m_current->overlays = files;
            } else if (!files.isEmpty()) {
                // With no open request the first file becomes the base: "-overlay a b c" opens a
                // with b and c over it. takeFirst() removes it from the list, so it is not laid
                // over itself.
                startRequest(files.takeFirst());
                m_current->overlays = files;
            }
            return true;
        }
        if (hasPrefix(w, "-lang=") || is(w, "-nohw"))
            return true; // read by the application object and the controller
        if (w.startsWith(QLatin1Char('-'))) {
            // The word is stored so that parse() can tell a mistyped option from a request for
            // help, which leaves it empty.
            m_outcome.unknownOption = w;
            return help();
        }
        if (!fileExists(w))
            return fileNotFound(w);
        startRequest(w);
        return true;
    }

    CommandLineOptions& m_o;
    const QStringList& m_words;
    // Index of the last word consumed; takeArgument(), the titles and -overlay move it forward.
    int m_i = 0;
    // The open request, not yet in the record's list. The pool owns it.
    CommandLineRequest* m_current = nullptr;
    CommandLineOutcome m_outcome;
};

// Repeated calls return the same record without resetting it; a fresh one needs destroy() first.
CommandLineOptions* CommandLineOptions::create()
{
    if (!g_options)
        g_options = new CommandLineOptions;
    return g_options;
}

CommandLineOptions* CommandLineOptions::instance() { return g_options; }

// The requests live in the pool, so pointers to them stay valid after this. Calling it without a
// record does no harm.
void CommandLineOptions::destroy()
{
    delete g_options;
    g_options = nullptr;
}

bool CommandLineOptions::hasCutRequest() const
{
    for (const CommandLineRequest* r : requests) {
        if (!r->cutFile.isEmpty())
            return true;
    }
    return false;
}

QString CommandLineOptions::describe() const
{
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    QString out;
    out += QStringLiteral("geometry: %1 x %2\n").arg(width).arg(height);
    out += QStringLiteral("parentReference: \"%1\"\n").arg(parentReference);
    out += QStringLiteral("imageFile: \"%1\"\n").arg(imageFile);
    out += QStringLiteral("showSplash: %1  interactive: %2  ipcEnabled: %3  noExit: %4\n")
               .arg(flag(m_showSplash), flag(interactive), flag(m_ipcEnabled), flag(m_noExit));
    out += QStringLiteral("glInfo: %1  ccd: %2  production: %3\n")
               .arg(flag(glInfo), flag(ccd), flag(production));
    out += QStringLiteral("requests: %1\n").arg(requests.size());
    int n = 0;
    for (const CommandLineRequest* r : requests) {
        // The file name is filled in last, so a "%1" inside it is not taken for a placeholder.
        out += QStringLiteral("request %1: file \"%2\"\n").arg(++n).arg(r->file);
        // Leaves out empty texts, so a missing line means that the value was not set.
        const auto text = [&out](const char* name, const QString& value) {
            if (!value.isEmpty())
                out += QStringLiteral("  %1: \"%2\"\n").arg(QLatin1String(name), value);
        };
        text("mainTitle", r->mainTitle);
        text("subTitle", r->subTitle);
        text("cutFile", r->cutFile);
        text("setFile", r->setFile);
        text("measuredFile", r->measuredFile);
        if (!r->overlays.isEmpty())
            out += QStringLiteral("  overlays: \"%1\"\n").arg(r->overlays.join(QStringLiteral("\", \"")));
        // Marks values that no option set, so that a typed "-stop 1" can be told from the default
        // 1.
        const auto given = [](bool g) { return g ? QString() : QStringLiteral(" (default)"); };
        out += QStringLiteral("  start: %1%2  stop: %3%4  step: %5%6\n")
                   .arg(r->start).arg(given(r->startGiven))
                   .arg(r->stop).arg(given(r->stopGiven))
                   .arg(r->step).arg(given(r->stepGiven));
        static const char* const planes[] = {"XY", "XZ", "YZ"};
        // The range test guards the array index; a plane outside 0 to 2 prints as "?".
        out += QStringLiteral("  plane: %1%2  projectVectors: %3%4\n")
                   .arg(QLatin1String(r->plane >= 0 && r->plane <= 2 ? planes[r->plane] : "?"))
                   .arg(given(r->planeGiven), flag(r->projectVectors), given(r->projectVectorsGiven));
        out += QStringLiteral("  cuboidLevel: %1  resolutionLevel: %2  resolutionStyle: %3\n")
                   .arg(r->cuboidLevel).arg(r->resolutionLevel).arg(r->resolutionStyle);
    }
    return out;
}

CommandLineOutcome CommandLineOptions::parseWords(const QStringList& words)
{
    QStringList kept;
    // Ignored words go before options are paired with their arguments, wherever they stand in the
    // line.
    for (const QString& w : words) {
        if (!isSkippedWord(w))
            kept << w;
    }
    // This can turn the flags off but not on again, so the decision parse() took for a run without
    // a display survives.
    if (isUnattendedCommandLine(kept)) {
        m_showSplash = false;
        interactive = false;
    }
    return CommandLineParser(*this, kept).run();
}

// For "a.str -png out", with a.str present, the result is "a.str"; for "a.str" alone it is empty,
// as that run stays open. The shared record is not touched.
QString CommandLineOptions::firstFileOfUnattendedRun(const QStringList& words)
{
    // The destructor is private, so the default deleter could not call it; a lambda written inside
    // a member function can.
    const std::unique_ptr<CommandLineOptions, void (*)(CommandLineOptions*)> options(
        new CommandLineOptions, [](CommandLineOptions* o) { delete o; });
    // The outcome is tested first because a failed parse leaves the record half filled. front()
    // needs the test for an empty list before it.
    if (options->parseWords(words).kind != CommandLineOutcome::Valid || options->noExit() || options->glInfo
        || !(options->hasImageFile() || options->hasCutRequest()) || options->requests.empty())
        return QString();
    return options->requests.front()->file;
}

bool CommandLineOptions::endsAtParsing(const QStringList& words)
{
    const std::unique_ptr<CommandLineOptions, void (*)(CommandLineOptions*)> options(
        new CommandLineOptions, [](CommandLineOptions* o) { delete o; });
    return options->parseWords(words).kind != CommandLineOutcome::Valid;
}

namespace {

// The line naming the problem (when not already reported), then the usage.
void printUsage(const QString& problem)
{
    if (!problem.isEmpty())
        std::fprintf(stderr, "Zephrane: %s\n", problem.toLocal8Bit().constData());
    std::fprintf(stderr, "%s\n", commandLineHelpText().toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

void CommandLineOptions::parse(int argc, char** argv)
{
    QStringList words;
    // Decodes the arguments as file names, the counterpart of the encoding QFile applies when it
    // opens them.
    for (int i = 1; i < argc; ++i)
        words << QFile::decodeName(argv[i]);
    // Has to come before parseWords(), and needs the application object, without which the
    // platform name is empty.
    if (!hasVisibleDisplay()) {
        m_showSplash = false;
        interactive = false;
    }
    const CommandLineOutcome outcome = parseWords(words);
    // Every way but the valid one ends the process: not with a read running.
    if (outcome.kind != CommandLineOutcome::Valid)
        EarlyStructureRead::discard();
    switch (outcome.kind) {
    case CommandLineOutcome::Valid:
        return;
    case CommandLineOutcome::Help:
        // With somebody there, an unknown option and a request for help end alike: the dialog,
        // then exit code 0.
        if (interactive) {
            showCommandLineHelp();
            std::exit(0);
        }
        // Requested help is a normal result and goes to standard output, where it can be piped;
        // the usage after an unknown option goes to standard error.
        if (outcome.unknownOption.isEmpty()) {
            std::fprintf(stdout, "%s\n", commandLineHelpText().toLocal8Bit().constData());
            std::fflush(stdout);
            std::exit(0);
        }
        printUsage(QStringLiteral("Unknown option '%1'").arg(outcome.unknownOption));
        std::exit(kUsageExitCode);
    case CommandLineOutcome::Error:
        reportError(outcome.error);
        // A throwaway error supplies the code to compare with. Unattended, a bad argument goes on
        // to the usage below, while another error, such as a missing file, exits here.
        if (interactive || outcome.error.code() != Errors::badArgument(QString()).code())
            std::exit(kCommandLineErrorExitCode);
        // No problem text, since reportError() has already named it.
        printUsage(QString());
        std::exit(kUsageExitCode);
    }
}

bool isUnattendedCommandLine(const QStringList& words)
{
    bool writesAndEnds = false;
    for (int i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        // The title options take the next word whatever it is.
        if (is(w, "-mtitle") || is(w, "-ttitle")) {
            // Without this skip, a title spelled "-png" would make the run count as unattended.
            // Stepping past the end just finishes the loop.
            ++i;
            continue;
        }
        // Wins wherever it stands, even after an output option already seen.
        if (is(w, "-noexit"))
            return false;
        if (is(w, "-png") || is(w, "-jpg") || is(w, "-jpeg") || is(w, "-cut") || is(w, "-glinfo"))
            writesAndEnds = true;
    }
    return writesAndEnds;
}

// An empty name, as before the application object exists, counts as no display.
bool hasVisibleDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return !platform.isEmpty() && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// Reads just the environment, so it can be asked before an application object exists. A variable
// set to an empty text counts as not set.
bool lacksAnyDisplay()
{
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
           && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool isSkippedWord(const QString& word)
{
    // Compared as whole words, so "-stats" is not dropped and ends as an unknown option. "--" is
    // merely ignored; it does not mark the end of the options.
    static const char* const skipped[] = {"--",  "-add", "-bin", "-da",  "-db",
                                          "-nokipcnameserver", "-rsm", "-st", "-stat"};
    for (const char* s : skipped) {
        if (is(word, s))
            return true;
    }
    return false;
}

const QString& commandLineHelpText()
{
    // Built on the first call and shared afterwards. The join leaves no line end after the last
    // line, so printing code adds its own.
    static const QString text = QStringList{
        QStringLiteral("Valid options are:"),
        QStringLiteral("  -nosplash                      disable splash screen at application start"),
        QStringLiteral("  -nokipc                        disable inter-process communication"),
        QStringLiteral("  -nohw                          disable 3D hardware acceleration"),
        QStringLiteral("  -overlay                       overlay following files when loading"),
        QStringLiteral("  -set <file>                    load set file <file>"),
        QStringLiteral("  -measured <file>               load measured data from <file>"),
        QStringLiteral("  -mtitle <title>                use <title> as plot main title"),
        QStringLiteral("  -ttitle <title>                use <title> as plot sub title"),
        QStringLiteral("  -jpg <file>                    render plots to <file> in JPEG format"),
        QStringLiteral("  -png <file>                    render plots to <file> in PNG format"),
        QStringLiteral("  -geom <widthxheight>           set the plot area geometry"),
        QStringLiteral("  -noexit                        do not exit after rendering a jpg or png"),
        QStringLiteral("  -glinfo                        display info about the OpenGL graphics context"),
        QStringLiteral("  -cut <file>                    export a cutplane to <file>"),
        QStringLiteral("  -plane [XY|XZ|YZ]              set the cutplane to specified coordinate plane"),
        QStringLiteral("  -start <value>                 set the cutplane start value"),
        QStringLiteral("  -stop <value>                  set the cutplane stop value"),
        QStringLiteral("  -step <value>                  set the cutplane step value"),
        QStringLiteral("  -project_vectors [true|false]  project the cutplane vector quantities"),
        QStringLiteral("  -cuboid_level <level>          plot mesh boxes for the specified level"),
        QStringLiteral("  -resolution_level <level>      plot the Cartesian mesh inside the mesh boxes"),
        QStringLiteral("  -resolution_style [1|2|4]      set the mesh boxes line style"),
        QStringLiteral("  -ccd                           enable special CCD features"),
        QStringLiteral("  -help                          print this help list"),
    }.join(QLatin1Char('\n'));
    return text;
}

QString commandLineHelpHtml()
{
    // Escaped first: the <file> and <value> placeholders would read as tags.
    QString html = commandLineHelpText().toHtmlEscaped();
    // Both replacements must follow the escaping, which would otherwise turn the new tags and
    // entities into visible text.
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    // Rich text folds runs of blanks into one, which would ruin the columns; the fixed-width tag
    // below keeps them aligned.
    html.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    return QStringLiteral("<tt>%1</tt>").arg(html);
}

// Needs a running GUI application. The dialog is a local object that must stay until the modal run
// returns; parse() ends the process after that.
void showCommandLineHelp()
{
    CTextBrowserDlg dialog;
    dialog.setWindowTitle(QCoreApplication::translate("Zephrane", "Options"));
    dialog.m_pTextEdit->setHtml(commandLineHelpHtml());
    runDialogOverNoView(&dialog);
}

} // namespace Zp5d
