// Data error reports of the 2D data layer.

#include <zp2d/qtzpktf/ktferror.h>

#include <utility/dw_warnings.h>

namespace {

// Holds one text for the whole process. Being a function static, it is built on first use, so a
// report made during static initialisation finds it ready.
QString& lastError()
{
    static QString text;
    return text;
}

const char* categoryWord(int category)
{
    switch (category) {
    case KTFErrorFileFormat: return "File format";
    case KTFErrorLookup: return "Lookup";
    case KTFErrorOverflow: return "Overflow";
    case KTFErrorParameter: return "Parameter";
    case KTFErrorUnknown: return "Unknown";
    case KTFErrorSameData: return "Same data";
    case KTFErrorFile: return "File";
    case KTFErrorSource: return "Source";
    case KTFErrorDestination: return "Destination";
    default: return "General";
    }
}

} // namespace

// A line number of zero or less means that no line is known and is left out of the text.
QString ktf_errortext(int category, const QString& message, int line)
{
    QString text = QStringLiteral("Structure error (") + QLatin1String(categoryWord(category));
    if (line > 0)
        text += QStringLiteral(", line ") + QString::number(line);
    return text + QStringLiteral(") : ") + message;
}

void ktf_error(int category, const QString& message, int line)
{
    lastError() = line > 0 ? QStringLiteral("%1 (line %2)").arg(message).arg(line) : message;
    // Through the readers' limiter: a broken file reports a bad line per line.
    DW_warn(ktf_errortext(category, message, line).toLocal8Bit().toStdString());
}

QString ktf_lasterror()
{
    return lastError();
}

void ktf_clearlasterror()
{
    lastError().clear();
}
