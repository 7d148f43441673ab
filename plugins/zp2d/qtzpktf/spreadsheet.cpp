// Spreadsheet conversion into the HRX table form. The output carries no
// directory: the file opener loads it from the working directory. A file of
// the output's name that the conversion did not write is never truncated:
// the output then takes a numbered name.

#include <zp2d/qtzpktf/spreadsheet.h>

#include <zp2d/qtzpktf/ktflines.h>

#include <framework/errors/savefile.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <map>

namespace {

// Numbered alternatives tried for the output when its plain name is taken by
// a file the conversion must not overwrite.
constexpr int kMaxOutputAlternatives = 1000;
// Bytes of a line looked at to tell a conversion output by its tag line.
constexpr qint64 kMaxTagLine = 4096;

QString tr(const char* text)
{
    return QCoreApplication::translate("QtZpFileLoad", text);
}

QStringList commaCells(const QString& line)
{
    return ktf_splitkeep(line, QLatin1Char(','));
}

QString number(double v)
{
    return QString::asprintf("%g", v);
}

void print(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

// The outputs written in this process, each with the input it came from: a
// watched output of one input must not be overwritten by another's.
std::map<QString, QString>& writtenOutputs()
{
    static std::map<QString, QString> outputs;
    return outputs;
}

// A file in the output form: its second line is the tag line.
bool isConversionOutput(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    file.readLine(kMaxTagLine);
    return QString::fromUtf8(file.readLine(kMaxTagLine)).simplified().startsWith(QLatin1String("input:D,"));
}

// "<base>.spr.csv", or "<base>_<n>.spr.csv" when that name holds a file the
// conversion may not replace (the user's own, or another input's output of
// this run); empty when every alternative is taken.
QString outputNameFor(const QString& inputName)
{
    const QString base = QFileInfo(inputName).fileName().section(QLatin1Char('.'), 0, 0);
    const QString input = QFileInfo(inputName).absoluteFilePath();
    for (int n = 0; n <= kMaxOutputAlternatives; ++n) {
        const QString name = n == 0 ? base + QStringLiteral(".spr.csv") : QStringLiteral("%1_%2.spr.csv").arg(base).arg(n);
        const QFileInfo info(name);
        if (!info.exists())
            return name;
        const auto written = writtenOutputs().find(info.absoluteFilePath());
        if (written != writtenOutputs().end()) {
            if (written->second == input)
                return name;
            continue;
        }
        if (info.isFile() && isConversionOutput(name))
            return name;
    }
    return QString();
}

} // namespace

QString nextNonBlankLine(QTextStream& in, int* lineNumber)
{
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (lineNumber)
            ++*lineNumber;
        const QString simplified = line.simplified();
        if (!simplified.isEmpty())
            return simplified;
    }
    return QString();
}

void readSpreadsheetHeader(QTextStream& in, const QString& inputName, int* lineNumber, SpreadsheetHeader* header,
                           QString* error)
{
    *header = SpreadsheetHeader();
    error->clear();
    nextNonBlankLine(in, lineNumber); // the "#spreadsheet" line
    const QString line = nextNonBlankLine(in, lineNumber);
    if (line.isEmpty())
        return;
    QStringList cells = commaCells(line);
    if (cells.size() != 2) {
        *error = tr("Error in line %1 of %2, expecting 2 tokens").arg(*lineNumber).arg(inputName);
        return;
    }
    if (!line.startsWith(QLatin1String("#columns"))) {
        header->axis1 = cells[0].simplified();
        header->output = cells[1].simplified();
        return;
    }
    header->axis2 = cells[1].simplified();
    const QString counts = nextNonBlankLine(in, lineNumber);
    if (counts.isEmpty())
        return;
    cells = commaCells(counts);
    if (cells.size() < 2) {
        *error = tr("Error in line %1 of %2, expecting 2 or more tokens").arg(*lineNumber).arg(inputName);
        return;
    }
    bool ok = false;
    const int n = cells[0].trimmed().toInt(&ok, 10);
    if (!ok) {
        *error = tr("Error in line %1 of %2, expecting integer value").arg(*lineNumber).arg(inputName);
        return;
    }
    for (int k = 1; k < cells.size(); ++k) {
        const double v = ktf_todouble(cells[k], &ok);
        if (!ok) {
            *error = tr("Error in line %1 of %2, expecting floating point value").arg(*lineNumber).arg(inputName);
            return;
        }
        header->axis2Values.push_back(v);
    }
    if (int(header->axis2Values.size()) != n) {
        *error = tr("Error in file %1, expecting %2 floating point values, only %3 were read from file")
                     .arg(inputName)
                     .arg(n)
                     .arg(header->axis2Values.size());
        return;
    }
    const QString names = nextNonBlankLine(in, lineNumber);
    if (names.isEmpty())
        return;
    cells = commaCells(names);
    if (cells.size() != 2) {
        *error = tr("Error in line %1 of %2, expecting 2 tokens").arg(*lineNumber).arg(inputName);
        return;
    }
    header->axis1 = cells[0].simplified();
    header->output = cells[1].simplified();
}

void readSpreadsheetRow(QTextStream& in, int* lineNumber, const QString& inputName, std::vector<double>* values,
                        QString* error, bool* atEnd)
{
    values->clear();
    error->clear();
    *atEnd = false;
    const QString line = nextNonBlankLine(in, lineNumber);
    if (line.isEmpty()) {
        *atEnd = true;
        return;
    }
    for (const QString& cell : commaCells(line)) {
        bool ok = false;
        const double v = ktf_todouble(cell, &ok);
        if (!ok) {
            *error = tr("Illegal line %1 in file %2").arg(*lineNumber).arg(inputName);
            return;
        }
        values->push_back(v);
    }
}

QString spreadsheetToCsv(const QString& inputName, QString* error)
{
    error->clear();
    QFile input(inputName);
    if (!input.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = tr("Cannot open input file %1 for reading").arg(inputName);
        return inputName;
    }
    QString outputName = outputNameFor(inputName);
    if (outputName.isEmpty()) {
        outputName = QFileInfo(inputName).fileName().section(QLatin1Char('.'), 0, 0) + QStringLiteral(".spr.csv");
        *error = tr("Cannot open output file %1 for writing").arg(outputName);
        return outputName;
    }
    print(QStringLiteral("converting spreadsheet ") + inputName + QStringLiteral(" to CSV ") + outputName +
          QLatin1Char('\n'));
    // The output replaces a file of its name only once written whole: a
    // full disk leaves the old file, never a cut-short table.
    Zp5d::SaveFile output(outputName);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Text)) {
        *error = tr("Cannot open output file %1 for writing").arg(outputName) + QLatin1Char('\n') + output.cause();
        return outputName;
    }
    QTextStream in(&input);
    in.setCodec("UTF-8");
    QTextStream out(&output);
    out.setCodec("UTF-8");
    // What was converted stays also when the input stopped the conversion;
    // an output that did not reach the disk leaves nothing to load.
    auto finish = [&]() -> QString {
        out.flush();
        if (!output.commit()) {
            *error = tr("Cannot write output file %1").arg(outputName) + QLatin1Char('\n') + output.cause();
            return QString();
        }
        writtenOutputs()[QFileInfo(outputName).absoluteFilePath()] = QFileInfo(inputName).absoluteFilePath();
        return outputName;
    };

    int lineNumber = 0;
    SpreadsheetHeader head;
    readSpreadsheetHeader(in, inputName, &lineNumber, &head, error);
    if (!error->isEmpty()) {
        const QString inputError = *error;
        const QString name = finish();
        if (!name.isEmpty())
            *error = inputError;
        return name;
    }
    const bool twoInputs = !head.axis2.isEmpty();
    QString description = QStringLiteral("%1D file,axis1:%2").arg(twoInputs ? 2 : 1).arg(head.axis1);
    if (twoInputs)
        description += QStringLiteral(",axis2:") + head.axis2;
    description += QStringLiteral(",output:") + head.output;
    if (!head.axis2Values.empty())
        description += QStringLiteral(",%1 columns").arg(head.axis2Values.size());
    print(QStringLiteral("spreadsheet header:") + description + QLatin1Char('\n'));

    out << head.axis1 << ',';
    if (twoInputs)
        out << head.axis2 << ',';
    out << head.output << '\n';
    out << "input:D,";
    if (twoInputs)
        out << "input:D,";
    out << "output\n";

    const size_t expected = twoInputs ? head.axis2Values.size() + 1 : 2;
    std::vector<double> values;
    for (;;) {
        bool atEnd = false;
        readSpreadsheetRow(in, &lineNumber, inputName, &values, error, &atEnd);
        if (atEnd || !error->isEmpty())
            break;
        if (values.size() != expected) {
            *error = tr("Illegal number of values (%1) in line %2 of file %3")
                         .arg(values.size())
                         .arg(lineNumber)
                         .arg(inputName);
            break;
        }
        for (size_t i = 1; i < values.size(); ++i) {
            out << number(values[0]) << ',';
            if (!head.axis2Values.empty() && i - 1 < head.axis2Values.size())
                out << number(head.axis2Values[i - 1]) << ',';
            out << number(values[i]) << '\n';
        }
    }
    const QString inputError = *error;
    const QString name = finish();
    if (!name.isEmpty())
        *error = inputError;
    return name;
}
