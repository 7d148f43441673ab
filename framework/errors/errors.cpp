/*
 * Builds the application's status reports from fixed kinds, codes and English source texts. Most
 * functions hand their literals to entry(), which translates title and text, fills the
 * placeholders and passes the result to make(), where the status is constructed. Events whose
 * wording comes from the caller go to make() directly and so skip translation and filling of that
 * wording. Nothing is stored between calls, so a report uses the translators installed at the time
 * it is made.
 */
#include <framework/errors/errors.h>

#include <QCoreApplication>
#include <QStringList>

namespace Zp5d {
namespace Errors {

namespace {

// Passed to every status as its module, next to the kind and code.
const char kModule[] = "Zephrane";
const int kError = 3;
const int kWarning = 4;
const int kInformation = 6;
const int kSuccess = 8;

// Looks the source up at run time and returns it unchanged when no translation is installed. The
// context must match the one in the QT_TRANSLATE_NOOP marks below, or the lookup misses.
QString tr(const char* source) { return QCoreApplication::translate("Error Messages", source); }

// Fills all placeholders in one pass: the i-th argument replaces the i-th
// lowest-numbered placeholder, and inserted argument text is never rescanned
// (a file name holding "%2" stays as it is).
QString fill(const QString& pattern, const QStringList& args)
{
    // The multi-argument form of arg() is what makes this a single pass; chained arg() calls would
    // replace a "%2" brought in by the first argument.
    switch (args.size()) {
    // A pattern without arguments is returned untouched, so a percent sign in it needs no care.
    case 0: return pattern;
    case 1: return pattern.arg(args[0]);
    case 2: return pattern.arg(args[0], args[1]);
    // Takes exactly the first three arguments. A text with four placeholders needs a new case
    // here, since a fourth argument would be dropped silently.
    default: return pattern.arg(args[0], args[1], args[2]);
    }
}

QKor::Error::Status make(int kind, int code, const QString& title, const QString& text)
{
    // Title and text travel as UTF-8, so readers must decode them with fromUtf8. The temporary
    // byte arrays live until the end of this statement, long enough for the constructor call.
    return QKor::Error::Status(kind, kModule, code, title.toUtf8().constData(), text.toUtf8().constData());
}

// Title and text are untranslated source literals. The arguments fill the text only; a placeholder
// in a title would stay visible.
QKor::Error::Status entry(int kind, int code, const char* title, const char* text,
                          const QStringList& args = QStringList())
{
    // Translation comes before filling, because the catalogue is keyed by the pattern with its
    // "%1"; a text already holding a file name would match no entry. It also lets a translation
    // move the placeholders about.
    return make(kind, code, tr(title), fill(tr(text), args));
}

} // namespace

// QT_TRANSLATE_NOOP leaves the literal as it is and only marks it for the translation tools, which
// is why it stands at each call while the lookup happens in entry(). Code 0 is used by this report
// alone.
QKor::Error::Status success() { return entry(kSuccess, 0, QT_TRANSLATE_NOOP("Error Messages", "OK"), QT_TRANSLATE_NOOP("Error Messages", "Success")); }

QKor::Error::Status badArgument(const QString& option)
{
    // For the option "-x" the untranslated text ends in "for the option '-x'".
    return entry(kError, 1, QT_TRANSLATE_NOOP("Error Messages", "Bad Argument"),
                 QT_TRANSLATE_NOOP("Error Messages", "Bad or missing argument on the command line for the option '%1'"), {option});
}

QKor::Error::Status cannotGrabOpenGLBuffer()
{
    return entry(kError, 4, QT_TRANSLATE_NOOP("Error Messages", "Can Not Grab OpenGL Buffer"),
                 QT_TRANSLATE_NOOP("Error Messages", "Unable to grab the OpenGL frame buffer.\nOperation aborted."));
}

QKor::Error::Status unableToOpenViewer(const QString& file)
{
    return entry(kError, 5, QT_TRANSLATE_NOOP("Error Messages", "Unable To Open A Viewer"),
                 QT_TRANSLATE_NOOP("Error Messages", "Unable to open a viewer for the file\n\"%1\".\n"), {file});
}

QKor::Error::Status cannotReadFile(const QString& file)
{
    return entry(kError, 6, QT_TRANSLATE_NOOP("Error Messages", "Can Not Read File"),
                 QT_TRANSLATE_NOOP("Error Messages", "Unable to read the file\n\"%1\".\n"), {file});
}

QKor::Error::Status cannotWriteFile(const QString& file)
{
    return entry(kError, 8, QT_TRANSLATE_NOOP("Error Messages", "Can Not Write File"),
                 QT_TRANSLATE_NOOP("Error Messages", "Unable to write to the file\n\"%1\"."), {file});
}

QKor::Error::Status cannotOverwriteSetFile()
{
    // Shares its title with code 8 above, so only the code and the text tell the two apart.
    return entry(kError, 9, QT_TRANSLATE_NOOP("Error Messages", "Can Not Write File"),
                 QT_TRANSLATE_NOOP("Error Messages", "Unable to overwrite selected set file.\n\nPlease check the file's permissions."));
}

QKor::Error::Status empty3DStructure(const QString& file)
{
    return entry(kError, 13, QT_TRANSLATE_NOOP("Error Messages", "Empty 3D Structure"),
                 QT_TRANSLATE_NOOP("Error Messages", "The file \"%1\"\ndoesn't contain any elements or faces\n"), {file});
}

QKor::Error::Status invalidImpurityValue()
{
    return entry(kError, 15, QT_TRANSLATE_NOOP("Error Messages", "Input structure file has invalid impurity value"),
                 QT_TRANSLATE_NOOP("Error Messages", "Unable to plot Infinity/NaN impurity value. Please correct the file and load again."));
}

QKor::Error::Status fileNotFound(const QString& file)
{
    return entry(kError, 16, QT_TRANSLATE_NOOP("Error Messages", "File Not Found"),
                 QT_TRANSLATE_NOOP("Error Messages", "File does not exist\n\n\"%1\"\n"), {file});
}

// The caller's words are used as they are: not translated, and a "%1" in them stays literal. A
// caller that wants a translated message must translate it first.
QKor::Error::Status customError(const QString& title, const QString& text) { return make(kError, 17, title, text); }

QKor::Error::Status internalError(const QString& text)
{
    // Only the title is translated; the text goes through unchanged, placeholders included.
    return make(kError, 19, tr(QT_TRANSLATE_NOOP("Error Messages", "Internal Error")), text);
}

QKor::Error::Status invalidImpurityIndex(int index)
{
    // The index is turned into text first, because the arguments are strings; -1 is shown as "-1".
    return entry(kError, 21, QT_TRANSLATE_NOOP("Error Messages", "Invalid Impurity Index"),
                 QT_TRANSLATE_NOOP("Error Messages", "Unable to find the impurity with index %1\nin the current structure."),
                 {QString::number(index)});
}

QKor::Error::Status invalidNumberOfSamples(unsigned a, unsigned b, unsigned c)
{
    // The three counts fill the placeholders in parameter order: 4, 0 and 2 give "(4,0,2)".
    return entry(kError, 22, QT_TRANSLATE_NOOP("Error Messages", "Invalid Number of Samples"),
                 QT_TRANSLATE_NOOP("Error Messages", "Cannot extract vectors due to invalid number of samples (%1,%2,%3)."),
                 {QString::number(a), QString::number(b), QString::number(c)});
}

QKor::Error::Status notA3DStructure(const QString& file)
{
    return entry(kError, 24, QT_TRANSLATE_NOOP("Error Messages", "Not A 3D Structure"),
                 QT_TRANSLATE_NOOP("Error Messages", "The file \"%1\"\ndoesn't contain a 3D structure\n"), {file});
}

QKor::Error::Status structureWithNoRegion(const QString& file)
{
    return entry(kError, 25, QT_TRANSLATE_NOOP("Error Messages", "Structure with no region"),
                 QT_TRANSLATE_NOOP("Error Messages", "The file \"%1\"\ndoesn't contain any regions\n"), {file});
}

QKor::Error::Status emptyView()
{
    return entry(kError, 27, QT_TRANSLATE_NOOP("Error Messages", "Empty View"),
                 QT_TRANSLATE_NOOP("Error Messages", "Cannot perform this operation, a structure file must be loaded."));
}

QKor::Error::Status preferencesExportAccessError()
{
    // Has the same title as the import's access error, code 31; the format errors 30 and 32 share
    // a title likewise. Code and text tell export from import.
    return entry(kError, 29, QT_TRANSLATE_NOOP("Error Messages", "Access Error"),
                 QT_TRANSLATE_NOOP("Error Messages", "Access error.\n\nPreferences cannot be exported."));
}

QKor::Error::Status preferencesExportFormatError()
{
    return entry(kError, 30, QT_TRANSLATE_NOOP("Error Messages", "Format Error"),
                 QT_TRANSLATE_NOOP("Error Messages", "Wrong file format.\n\nPreferences cannot be exported."));
}

QKor::Error::Status preferencesImportAccessError()
{
    return entry(kError, 31, QT_TRANSLATE_NOOP("Error Messages", "Access Error"),
                 QT_TRANSLATE_NOOP("Error Messages", "Access error.\n\nPreferences cannot be imported."));
}

QKor::Error::Status preferencesImportFormatError()
{
    return entry(kError, 32, QT_TRANSLATE_NOOP("Error Messages", "Format Error"),
                 QT_TRANSLATE_NOOP("Error Messages", "Wrong file format.\n\nPreferences cannot be imported."));
}

QKor::Error::Status cannotReadSetFile(const QString& file, const QString& reason)
{
    // The reason goes on a line of its own after the file name, and an empty one leaves that line
    // blank. Because of the single pass, a file name holding "%2" does not swallow the reason.
    return entry(kError, 33, QT_TRANSLATE_NOOP("Error Messages", "Can Not Read Set File"),
                 QT_TRANSLATE_NOOP("Error Messages", "Unable to read Set File\n\"%1\"\n%2"), {file, reason});
}

QKor::Error::Status interProcessCommunicationsError()
{
    return entry(kError, 35, QT_TRANSLATE_NOOP("Error Messages", "Inter-process Communications Error"),
                 QT_TRANSLATE_NOOP("Error Messages", "An error occurred while establishing the inter-process communications.\nInter-process communications disabled."));
}

QKor::Error::Status threePointsCollinear()
{
    return entry(kError, 36, QT_TRANSLATE_NOOP("Error Messages", "Three Points Are Collinear"),
                 QT_TRANSLATE_NOOP("Error Messages", "Please select three non-collinear points and try again."));
}

// The counterpart of customError with the information kind; the text is likewise neither
// translated nor filled.
QKor::Error::Status customNotice(const QString& title, const QString& text) { return make(kInformation, 18, title, text); }

QKor::Error::Status emptyPlanarStructure()
{
    // Warnings draw their codes from the same sequence as errors: 11, 12, 14 and 37 are used by no
    // other kind here. A new report of whatever kind needs a number that is still free.
    return entry(kWarning, 11, QT_TRANSLATE_NOOP("Error Messages", "Empty Planar Structure"),
                 QT_TRANSLATE_NOOP("Error Messages", "The 3D Planar Structure is empty"));
}

QKor::Error::Status emptyScene()
{
    return entry(kWarning, 12, QT_TRANSLATE_NOOP("Error Messages", "Empty Scene"),
                 QT_TRANSLATE_NOOP("Error Messages", "The Scene doesn't contain any Structures"));
}

QKor::Error::Status noVectorsExtracted()
{
    return entry(kWarning, 14, QT_TRANSLATE_NOOP("Error Messages", "No Vectors Extracted"),
                 QT_TRANSLATE_NOOP("Error Messages", "All vector samples have zero magnitude."));
}

QKor::Error::Status undefinedEnvironmentVariable(const char* name)
{
    // A null name is shown as an empty one, so the text ends in \"\" instead of passing null on.
    return entry(kWarning, 37, QT_TRANSLATE_NOOP("Error Messages", "Undefined Environment Variable"),
                 QT_TRANSLATE_NOOP("Error Messages", "The following environment variable is not set: \"%1\"\n"),
                 {QString::fromUtf8(name ? name : "")});
}

} // namespace Errors
} // namespace Zp5d
