// make_sample3d FOLDER [-density D]: writes the 3D sample device (a FinFET,
// finfet3d.str) and the set file that opens it (finfet3d.setx) into FOLDER.
// The build runs it into its samples folder.
#include <tools/sample3d/finfet3d.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <cstdlib>

// Parses the command line into a folder and options, hands both to writeFinFetSample, and reports
// on the result. Exit code 2 means a refused command line, 1 a failed write, 0 success.
int main(int argc, char** argv)
{
    Sample3D::FinFetOptions options;
    QString folder;
    for (int i = 1; i < argc; ++i) {
        const QByteArray word(argv[i]);
        // As the last word, -density has no value to read, so it falls to the final branch and
        // ends in the usage message.
        if (word == "-density" && i + 1 < argc) {
            char* end = nullptr;
            options.density = std::strtod(argv[++i], &end);
            // The parse must reach the end of the word, so "0.4x" is refused; the negated range
            // test also refuses NaN, whose comparisons are false.
            if (!end || *end || !(options.density >= Sample3D::kMinDensity && options.density <= Sample3D::kMaxDensity)) {
                std::fprintf(stderr, "make_sample3d: -density takes a number from %g to %g\n", Sample3D::kMinDensity,
                             Sample3D::kMaxDensity);
                return 2;
            }
        } else if (folder.isEmpty() && !word.startsWith('-')) {
            folder = QString::fromLocal8Bit(word);
        } else {
            // A second folder or an unknown option discards the folder already taken, so the check
            // after the loop prints the usage.
            folder.clear();
            break;
        }
    }
    if (folder.isEmpty()) {
        std::fprintf(stderr, "usage: make_sample3d FOLDER [-density D]\n");
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    QString error;
    int32_t tetrahedra = 0;
    if (!Sample3D::writeFinFetSample(folder, options, &error, &tetrahedra)) {
        std::fprintf(stderr, "make_sample3d: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("make_sample3d: %s and %s, %d tetrahedra, %lld ms\n", Sample3D::kStructureFileName,
                Sample3D::kSetFileName, int(tetrahedra), static_cast<long long>(clock.elapsed()));
    return 0;
}
