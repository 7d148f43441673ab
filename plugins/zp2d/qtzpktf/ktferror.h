#pragma once
// The one way the 2D data layer reports a data error: a bad line in a file, a
// lookup that finds nothing, a full table, a bad index. One line on standard
// error; the caller decides how to go on.

#include <QString>

// Report categories; any other value prints as "General".
enum KTFErrorCategory : int {
    KTFErrorFileFormat = 2,
    KTFErrorLookup = 3,
    KTFErrorOverflow = 4,
    KTFErrorParameter = 5,
    KTFErrorUnknown = 6,
    KTFErrorSameData = 7,
    KTFErrorFile = 8,
    KTFErrorSource = 9,
    KTFErrorDestination = 10,
};

// "Structure error (<word>, line <n>) : <message>" when line > 0, else
// "Structure error (<word>) : <message>"; in the local 8-bit encoding,
// through the readers' warning limiter (dw_warnings.h) to standard error.
void ktf_error(int category, const QString& message, int line);

// The report line without its line end (what ktf_error writes).
QString ktf_errortext(int category, const QString& message, int line);

// The message of the last ktf_error since ktf_clearlasterror (empty when
// none): what a loader that failed said, for the box that tells the user.
QString ktf_lasterror();
void ktf_clearlasterror();
