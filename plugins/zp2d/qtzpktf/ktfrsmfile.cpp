// Response-surface files: a header line, a header section (output, inputs,
// data points, measured value, process) up to the MODEL line, and the model
// section. The model has fixed tables of 64 inputs and coefficients; every
// index a file gives is bounded by them.

#include <zp2d/qtzpktf/ktffile.h>

#include <zp2d/qtzpktf/ktflines.h>
#include <zp2d/qtzpktf/ktftechnology.h>

#include <utility/dw_warnings.h>

#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRsmPackage = 95;
// The keyword "RSMFILE".
constexpr int kRsmHeaderLength = 7;
// A model keeps at most this many INFO lines.
constexpr int kMaxInfoLines = 64;

bool skipped(const QString& line)
{
    if (line.isEmpty())
        return true;
    const QChar first = line[0];
    return first == QLatin1Char('#') || first == QLatin1Char('\r') || first == QLatin1Char('\n');
}

bool startsWith(const QString& text, const char* keyword)
{
    return text.startsWith(QLatin1String(keyword), Qt::CaseInsensitive);
}

QString after(const QString& text, const char* keyword)
{
    return text.mid(int(qstrlen(keyword))).simplified();
}

QStringList values(const QString& text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s"));
    return text.isEmpty() ? QStringList() : text.split(whiteSpace);
}

QString withoutLineEnd(QString line)
{
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

void badLine(const QString& line)
{
    ktf_error(KTFErrorFileFormat, QStringLiteral("ktfrsm: bad line in file: %1").arg(withoutLineEnd(line)), 0);
}

// Fills coefficients[i] from the line's values, for i below the inputs.
void fillTerms(double* coefficients, const QString& rest, int inputs)
{
    const QStringList v = values(rest.simplified());
    for (int i = 0; i < std::min(int(v.size()), inputs); ++i)
        coefficients[i] = ktf_todouble(v[i]);
}

} // namespace

int ktfrsm_load(KTFStructure* s, QIODevice* device)
{
    if (s->loadState != 0) {
        ktf_error(KTFErrorSource, QStringLiteral("ktfrsm_load: structure not empty"), 0);
        std::abort();
    }
    // A line read up to a NUL byte would lose its terms, evaluated as zeros.
    if (const QString problem = ktf_textproblem(device); !problem.isEmpty()) {
        ktf_error(KTFErrorFileFormat, problem, 0);
        return 2;
    }
    *s->rsm = KTFRsm();
    KTFRsm& m = *s->rsm;
    KTFTechnology* technology = ktf_technology();

    // Counting pass: the INPUT and DATAPOINT lines of the header section.
    int inputLines = 0;
    int dataLines = 0;
    bool modelLine = false;
    for (bool first = true;; first = false) {
        const QByteArray raw = ktf_rawline(device);
        if (raw.isEmpty())
            break;
        const QString text = ktf_decodeline(raw);
        if (first || skipped(text))
            continue;
        const QString line = text.simplified();
        if (startsWith(line, "MODEL ")) {
            modelLine = true;
            break;
        }
        if (startsWith(line, "INPUT "))
            ++inputLines;
        else if (startsWith(line, "DATAPOINT"))
            ++dataLines;
    }
    ktf_rewind(device);
    // The header section ends with the MODEL line: a file that ends before
    // it was cut short, and is refused before its inputs are registered.
    if (!modelLine) {
        ktf_error(KTFErrorFileFormat, QStringLiteral("The file ends before its MODEL line"), 0);
        return 2;
    }
    // The model holds 64 inputs: data rows are as wide as the inputs it keeps.
    const int rowInputs = std::min(inputLines, kMaxRsmInputs);
    m.dataCount = dataLines;
    m.data.assign(size_t(dataLines), std::vector<double>(size_t(rowInputs) + 1, 0.0));

    m.title = ktf_readline(device).mid(kRsmHeaderLength).simplified().remove(QLatin1Char('"'));
    QString outputName = QStringLiteral("None");
    double outputLow = 0.0;
    double outputHigh = 0.0;
    bool hasMeasured = false;
    double measured = 0.0;
    int dataRow = 0;
    bool inputsReported = false;

    for (;;) {
        const QByteArray raw = ktf_rawline(device);
        if (raw.isEmpty())
            break;
        const QString text = ktf_decodeline(raw);
        if (skipped(text))
            continue;
        const QString line = text.simplified();
        if (startsWith(line, "OUTPUT ")) {
            const QStringList t = ktf_tokenize(after(line, "OUTPUT "));
            if (t.size() == 0 || t.size() == 2)
                ktf_error(KTFErrorFileFormat, QStringLiteral("Bad OUTPUT syntax"), 0);
            if (!t.isEmpty())
                outputName = t[0];
            outputLow = t.size() >= 3 ? ktf_todouble(t[1]) : 0.0;
            outputHigh = t.size() >= 3 ? ktf_todouble(t[2]) : 1.0;
        } else if (startsWith(line, "PROCESS ")) {
            const QString process = after(line, "PROCESS ").remove(QLatin1Char('"'));
            if (technology && !technology->title.isEmpty() && technology->title != process) {
                DW_warn("ktf: warning: " + m.title.toLocal8Bit().toStdString() + " is from wrong process.");
            }
        } else if (startsWith(line, "FUDGE ")) {
            continue;
        } else if (startsWith(line, "MODEL ")) {
            const QString word = after(line, "MODEL ");
            if (startsWith(word, "POLY"))
                m.model = KTFRsmPoly;
            else if (startsWith(word, "NN"))
                m.model = KTFRsmNN;
            else if (startsWith(word, "RBF"))
                m.model = KTFRsmRBF;
            else if (startsWith(word, "GENERIC")) {
                m.model = KTFRsmGeneric;
                m.expression = after(word, "GENERIC");
            }
            break;
        } else if (startsWith(line, "INPUT ")) {
            const QStringList t = ktf_tokenize(after(line, "INPUT "));
            if (m.inputCount >= kMaxRsmInputs) {
                if (!inputsReported)
                    ktf_error(KTFErrorOverflow,
                              QStringLiteral("RSM %1: more than %2 inputs, the rest are ignored.").arg(m.title).arg(kMaxRsmInputs),
                              0);
                inputsReported = true;
                continue;
            }
            // Values a line lacks read as 0, like words that are no numbers.
            const QString name = t.value(0);
            double low = ktf_todouble(t.value(1));
            double high = ktf_todouble(t.value(2));
            if (low == high) {
                ktf_error(KTFErrorParameter, QStringLiteral("Input %1: low equals high.").arg(name), 0);
                if (low > 0) {
                    low = 0.0;
                    high = 2 * high;
                } else {
                    low = 2 * low;
                    high = 0.0;
                }
            }
            if (technology)
                technology->addInput(name, low, high);
            if (t.size() >= 4 && technology)
                technology->setInputNominal(name, ktf_todouble(t[3]));
            KTFRsmInput& input = m.inputs[m.inputCount];
            input.name = name;
            input.transform = t.size() >= 5 ? ktf_toint(t[4]) : 0;
            const KTFRsmInput transform = input;
            input.low = (transform.transform >= 1 && transform.transform <= 5) ? ktfrsm_transform(transform, low) : low;
            input.high = (transform.transform >= 1 && transform.transform <= 5) ? ktfrsm_transform(transform, high) : high;
            if (input.low > input.high)
                std::swap(input.low, input.high);
            ++m.inputCount;
        } else if (startsWith(line, "DATAPOINT")) {
            const QStringList v = values(after(line, "DATAPOINT"));
            if (dataRow >= m.dataCount)
                continue;
            std::vector<double>& row = m.data[size_t(dataRow++)];
            for (int i = 0; i < rowInputs && i + 1 < v.size(); ++i)
                row[size_t(i)] = ktf_todouble(v[i + 1]);
            if (!v.isEmpty())
                row[size_t(rowInputs)] = ktf_todouble(v[0]);
        } else if (startsWith(line, "MEASURED ")) {
            measured = ktf_todouble(after(line, "MEASURED "));
            hasMeasured = true;
        } else {
            ktf_error(KTFErrorFileFormat, QStringLiteral("Bad line in RSM file: %1").arg(line), 0);
        }
    }

    if (technology && technology->findOutput(outputName) >= 0) {
        QString renamed;
        for (int k = 0;; ++k) {
            renamed = outputName + QLatin1Char('.') + QString::number(k);
            if (technology->findOutput(renamed) < 0)
                break;
        }
        ktf_error(KTFErrorSameData, QStringLiteral("RSM %1 already loaded, renamed to %2").arg(outputName, renamed), 0);
        outputName = renamed;
    }
    m.outputName = outputName;
    m.outputLow = outputLow;
    m.outputHigh = outputHigh;
    m.outputRange = outputHigh - outputLow;
    if (technology) {
        technology->addOutput(outputName);
        if (hasMeasured)
            technology->setExperimentalResult(outputName, measured);
    }

    bool info = false;
    if (m.model == KTFRsmPoly || m.model == KTFRsmGeneric) {
        int interaction2Rows = 0;
        int interactionRows = 0;
        for (;;) {
            const QByteArray raw = ktf_rawline(device);
            if (raw.isEmpty())
                break;
            const QString line = ktf_decodeline(raw);
            if (skipped(line))
                continue;
            if (startsWith(line, "INFO")) {
                info = true;
                break;
            }
            if (m.model == KTFRsmGeneric) {
                if (!startsWith(line, "COEFFICIENT ")) {
                    badLine(line);
                    continue;
                }
                const QStringList t = ktf_tokenize(after(line, "COEFFICIENT "));
                if (m.coefficientCount >= kMaxRsmCoefficients || t.isEmpty())
                    continue;
                m.coefficientNames[m.coefficientCount] = t[0];
                m.coefficientValues[m.coefficientCount] = ktf_todouble(t.value(1));
                ++m.coefficientCount;
            } else if (startsWith(line, "CONSTANT ")) {
                m.constant = ktf_todouble(after(line, "CONSTANT "));
            } else if (startsWith(line, "LINEAR")) {
                fillTerms(m.linear, after(line, "LINEAR"), m.inputCount);
                m.polyTerms = 0;
            } else if (startsWith(line, "QUADRATIC")) {
                fillTerms(m.quadratic, after(line, "QUADRATIC"), m.inputCount);
                m.polyTerms = 1;
            } else if (startsWith(line, "CUBIC")) {
                fillTerms(m.cubic, after(line, "CUBIC"), m.inputCount);
                m.polyTerms = 3;
            } else if (startsWith(line, "INTERACTIVE2")) {
                const int k = interaction2Rows++;
                if (k >= kMaxRsmInputs)
                    continue;
                const QStringList v = values(after(line, "INTERACTIVE2"));
                for (int l = 0; l < std::min(int(v.size()), kMaxRsmInputs); ++l)
                    if (l != k)
                        m.interaction2[k][l] = ktf_todouble(v[l]);
            } else if (startsWith(line, "INTERACTIVE")) {
                const int f = interactionRows++;
                if (f >= kMaxRsmInputs)
                    continue;
                const QStringList v = values(after(line, "INTERACTIVE"));
                for (int l = 0; l < v.size() && f + 1 + l < std::min(m.inputCount, kMaxRsmInputs); ++l) {
                    const double x = ktf_todouble(v[l]);
                    m.interaction[f][f + 1 + l] = x;
                    m.interaction[f + 1 + l][f] = x;
                }
            } else {
                badLine(line);
            }
        }
    } else {
        ktf_error(KTFErrorFileFormat, QStringLiteral("Unknown or missing model"), 0);
        std::fprintf(stderr, "Write me! plugins\\zp2d\\qtzpktf\\ktffile, %d\n", __LINE__);
        std::fflush(stderr);
    }

    if (info) {
        m.info.resize(size_t(m.infoCount) + 1);
        while (m.infoCount < kMaxInfoLines) {
            const QByteArray raw = ktf_rawline(device);
            if (raw.isEmpty())
                break;
            m.info[size_t(m.infoCount++)] = ktf_decodeline(raw);
            m.info.resize(size_t(m.infoCount) + 1);
        }
    }

    s->loadState = 2;
    s->packageId = kRsmPackage;
    double experiment = 0.0;
    if (technology && technology->hasExperimentalResult(m.outputName, &experiment))
        m.measuredShift = experiment - ktfrsm_evalnominal(m);
    return 0;
}

int ktf_findrsm(const QString& name)
{
    // Every slot: a model in a higher slot stays findable after a lower one
    // was freed.
    for (int i = 0; i < kKTFSlotCount; ++i) {
        KTFStructure* s = ktf_slot(i);
        if (!s)
            continue;
        if (s->dataType == 0)
            ktf_getdatatype(s);
        if (s->dataType == 12 && s->rsm && s->rsm->outputName == name)
            return i;
    }
    return -1;
}
