// rawtool: the raw waveform library from the shell.
//   rawtool write [options] --vectors LIST FILE   builds a plot and writes it
//   rawtool sort [--scale NAME] NAME...           natural name order
//   rawtool offset FILE                           byte offset of the values
//   rawtool formats | types                       the library's tables
//   rawtool demo                                  a small plot in two layouts
// LIST gives vectors as name[@type]:value,value;... (the first is the scale
// unless --scale names another; a value re/im makes the vector complex).

#include <rawlib/raw_message.h>
#include <rawlib/raw_plot.h>
#include <rawlib/raw_write.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Returns the exit status 2 itself, so that a caller can end with "return usage()".
int usage()
{
    std::fprintf(stderr,
                 "usage: rawtool write [--format NAME] [--append] [--sort] [--scale NAME] [--title T]\n"
                 "                     [--date D] [--plotname P] [--type T] [--deck F] [--temperature X]\n"
                 "                     [--sweepmode N] --vectors 'name[@type]:v,v;...' FILE\n"
                 "       rawtool sort [--scale NAME] NAME...\n"
                 "       rawtool offset FILE\n"
                 "       rawtool formats\n"
                 "       rawtool types\n"
                 "       rawtool demo\n");
    return 2;
}

void showWarning(const char* text) { std::fprintf(stderr, "raw_warning: %s\n", text); }

// Empty parts in the middle are kept, but a separator at the very end adds none: "1,,2" gives
// three parts, "1,2," gives two and an empty text gives none.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

// The whole text must be a number: "1.5" passes, "1.5x" does not. The output is written even on
// failure, so look at the result first.
bool parseNumber(const std::string& text, double* out)
{
    char* end = nullptr;
    *out = std::strtod(text.c_str(), &end);
    // The test for empty text is needed: strtod stops at once on it, and the end check alone would
    // accept it as 0.
    return !text.empty() && end && *end == '\0';
}

// Gives the type number for a vector without a usable @type: "v(out)" gives 5, "i(r1)" gives 6 and
// an unknown name 0. "time" and "frequency" must match in full.
int guessType(const std::string& name)
{
    if (name == "time")
        return 1;
    if (name == "frequency")
        return 3;
    // compare cuts the range at the end of the name, so a name shorter than two characters simply
    // does not match.
    if (name.compare(0, 2, "v(") == 0 || name.compare(0, 2, "V(") == 0)
        return 5;
    if (name.compare(0, 2, "i(") == 0 || name.compare(0, 2, "I(") == 0)
        return 6;
    return 0;
}

// Accepts a type's number or its exact name from the library's table. A fraction is dropped, so
// "2.9" gives 2. Unknown text gives -1, which parseVector takes as no type given.
int parseType(const std::string& text)
{
    double index = 0;
    if (parseNumber(text, &index))
        return int(index);
    for (int t = 0; t < RAW_TYPE_COUNT; ++t)
        if (text == raw_typeName(t))
            return t;
    return -1;
}

// One vector of the --vectors text, or null with a message.
dvec* parseVector(const std::string& item)
{
    // The last colon divides name from values, so the name itself may hold colons: "v(a:b):1,2" is
    // the vector "v(a:b)" with two values.
    const size_t colon = item.rfind(':');
    if (colon == std::string::npos) {
        std::fprintf(stderr, "rawtool: vector '%s' has no ':'\n", item.c_str());
        return nullptr;
    }
    std::string name = item.substr(0, colon);
    int type = -1;
    const size_t at = name.rfind('@');
    if (at != std::string::npos) {
        type = parseType(name.substr(at + 1));
        name.erase(at);
    }
    // Covers both a missing @type and one that parseType did not know; the latter is not reported.
    if (type < 0)
        type = guessType(name);
    std::vector<std::string> values;
    // An item such as "v(x):" is accepted and makes a vector of length 0.
    if (colon + 1 < item.size())
        values = split(item.substr(colon + 1), ',');
    // One value with a slash makes the whole vector complex: "1,2/3" becomes 1+0i and 2+3i.
    bool complex = false;
    for (const std::string& v : values)
        complex = complex || v.find('/') != std::string::npos;
    // The length is the number of values, which keeps the index in the loop below within the
    // vector's data.
    dvec* vector = raw_newVector(name.c_str(), type, complex ? VF_COMPLEX : VF_REAL, int(values.size()));
    if (!vector)
        return nullptr;
    for (size_t i = 0; i < values.size(); ++i) {
        const size_t slash = values[i].find('/');
        double re = 0, im = 0;
        const bool ok = slash == std::string::npos
                            ? parseNumber(values[i], &re)
                            : parseNumber(values[i].substr(0, slash), &re) && parseNumber(values[i].substr(slash + 1), &im);
        if (!ok) {
            std::fprintf(stderr, "rawtool: '%s' is not a number\n", values[i].c_str());
            // The vector belongs to no plot yet. Pushing it onto an otherwise empty one lets
            // raw_freePlots release both together.
            RawPlot* holder = raw_newPlot(nullptr, nullptr, nullptr, nullptr, nullptr);
            raw_pushVector(holder, vector);
            raw_freePlots(holder);
            return nullptr;
        }
        // The array filled here must agree with the flag given to raw_newVector, so both follow
        // from the same complex variable.
        if (complex)
            vector->compdata[i] = {re, im};
        else
            vector->realdata[i] = re;
    }
    return vector;
}

std::string now()
{
    const std::time_t t = std::time(nullptr);
    char text[64];
    std::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y", std::localtime(&t));
    return text;
}

// Returns the first vector whose name matches exactly, case included, or null.
dvec* findVector(RawPlot* plot, const std::string& name)
{
    for (dvec* v = plot->vectors; v; v = v->next)
        if (name == v->name)
            return v;
    return nullptr;
}

// Reads the options, builds the plot, settles vector order and scale, then writes. The exit status
// is 0 when written, 2 for bad arguments and 1 when the plot cannot be made or written. Once the
// plot exists, every way out has to free it.
int writePlot(int argc, char** argv)
{
    std::string format = "ascii", title = "rawtool plot", date = now(), plotName = "rawtool", type = "transient0";
    std::string vectors, scale, deck, path;
    bool deckGiven = false, append = false, sort = false;
    double temperature = 0;
    int sweepMode = -1;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that lacks its value fails its own test, falls through to the last branch and
        // ends in the usage text.
        const bool hasValue = i + 1 < argc;
        if (arg == "--append")
            append = true;
        else if (arg == "--sort")
            sort = true;
        else if (arg == "--format" && hasValue)
            format = argv[++i];
        else if (arg == "--title" && hasValue)
            title = argv[++i];
        else if (arg == "--date" && hasValue)
            date = argv[++i];
        else if (arg == "--plotname" && hasValue)
            plotName = argv[++i];
        else if (arg == "--type" && hasValue)
            type = argv[++i];
        else if (arg == "--deck" && hasValue) {
            deck = argv[++i];
            // Keeps an empty deck text apart from no deck at all: without the option raw_newPlot
            // gets null.
            deckGiven = true;
        } else if (arg == "--temperature" && hasValue)
            temperature = std::atof(argv[++i]);
        else if (arg == "--sweepmode" && hasValue)
            sweepMode = std::atoi(argv[++i]);
        else if (arg == "--vectors" && hasValue)
            vectors = argv[++i];
        else if (arg == "--scale" && hasValue)
            scale = argv[++i];
        else if (arg.compare(0, 2, "--") != 0 && path.empty())
            path = arg;
        else
            return usage();
    }
    if (path.empty())
        return usage();
    // The fallback -1 marks an unknown name. Checking here, before the plot is made, means nothing
    // has to be freed.
    if (raw_formatCode(format.c_str(), -1) < 0) {
        std::fprintf(stderr, "rawtool: unknown format '%s' (see rawtool formats)\n", format.c_str());
        return 2;
    }

    RawPlot* plot = raw_newPlot(title.c_str(), date.c_str(), plotName.c_str(), type.c_str(),
                                deckGiven ? deck.c_str() : nullptr);
    if (!plot)
        return 1;
    plot->temperature = temperature;
    plot->sweepMode = sweepMode;
    // Empty items are skipped, so a doubled semicolon does no harm. Without --vectors the loop
    // does not run and the plot has no vectors.
    for (const std::string& item : split(vectors, ';')) {
        if (item.empty())
            continue;
        dvec* v = parseVector(item);
        if (!v) {
            // parseVector has already released the failed vector; this frees the plot with the
            // vectors pushed before it.
            raw_freePlots(plot);
            return 2;
        }
        raw_pushVector(plot, v);
    }
    // Brings the vectors into creation order. It has to come before the scale is chosen, since the
    // default scale is the head of this list.
    raw_read(plot);
    plot->scale = scale.empty() ? plot->vectors : findVector(plot, scale);
    if (!scale.empty() && !plot->scale)
        std::fprintf(stderr, "rawtool: no vector '%s'; the plot has no scale\n", scale.c_str());
    // Sorting follows the choice of scale; the other way round, the default would be the first
    // name in sort order instead of the first vector given. raw_scaleFirst then moves the scale
    // back to the front.
    if (sort) {
        plot->vectors = raw_sortVectors(plot->vectors);
        raw_scaleFirst(plot);
    }

    // The format is a setting of the library, not of the plot, so it must be set before the write
    // and before raw_effectiveFormat is asked.
    raw_setFormatName(format.c_str());
    const bool ok = raw_writeFile(path.c_str(), plot, append);
    std::printf("%s: %s, format %s (%d)\n", path.c_str(), ok ? "written" : "FAILED", format.c_str(),
                raw_effectiveFormat(plot));
    if (!ok && *raw_lastError())
        std::fprintf(stderr, "rawtool: %s\n", raw_lastError());
    raw_freePlots(plot);
    return ok ? 0 : 1;
}

// Turns each name into a vector without values, so the names go through the same sort as the
// vectors of a plot. A given scale is moved to the front afterwards.
int sortNames(int argc, char** argv)
{
    std::string scale;
    RawPlot* plot = raw_newPlot(nullptr, nullptr, nullptr, nullptr, nullptr);
    for (int i = 2; i < argc; ++i) {
        // A "--scale" at the very end has no value and is taken as a name to sort.
        if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
            scale = argv[++i];
            continue;
        }
        raw_pushVector(plot, raw_newVector(argv[i], 0, VF_REAL, 0));
    }
    raw_read(plot);
    plot->vectors = raw_sortVectors(plot->vectors);
    if (!scale.empty()) {
        plot->scale = findVector(plot, scale);
        raw_scaleFirst(plot);
    }
    for (const dvec* v = plot->vectors; v; v = v->next)
        std::printf("%s\n", v->name);
    raw_freePlots(plot);
    return 0;
}

// The offset just past the line that introduces the values.
int offset(const char* path)
{
    // Binary mode keeps line ends untranslated, so the lengths added up below are true byte
    // counts.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "rawtool: cannot read %s\n", path);
        return 1;
    }
    std::string line;
    long long at = 0;
    while (std::getline(in, line)) {
        // The 1 is for the newline that getline removes; a carriage return stays in the line and
        // is already counted. "Title: x" and "Values:", each ending in a newline, give 9 and then
        // 17.
        at += (long long)line.size() + 1;
        // Only the start of the line is compared, so a format mark after the keyword, as in
        // "Binary: [XDR]", still matches.
        if (line.compare(0, 7, "Values:") == 0 || line.compare(0, 7, "Binary:") == 0) {
            std::printf("%lld\n", at);
            return 0;
        }
    }
    std::fprintf(stderr, "rawtool: no Values: or Binary: line in %s\n", path);
    return 1;
}

RawPlot* demoPlot()
{
    // The date is fixed rather than taken from now(), which keeps the demo's header the same on
    // each run.
    RawPlot* plot = raw_newPlot("rawtool demo", "Thu Jan  1 00:00:00 2026", "Demo", "transient0", nullptr);
    raw_pushVector(plot, parseVector("time:0,1,2"));
    // One value fewer than time has, so the writer meets vectors of unequal length.
    raw_pushVector(plot, parseVector("v(out):0.5,0.25"));
    raw_read(plot); // creation order; the natural order would put time last
    // The scale is taken while time still heads the list; after the sort the head would be another
    // vector.
    plot->scale = plot->vectors;
    plot->vectors = raw_sortVectors(plot->vectors);
    raw_scaleFirst(plot);
    return plot;
}

int demo()
{
    // mkstemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char path[] = "/tmp/rawtool_demo_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return 1;
    // Only the name is needed, since raw_writeFile opens the file by its path.
    close(fd);
    RawPlot* plot = demoPlot();
    // No format has been set at this point, so this write uses the one the library starts with.
    const bool ascii = raw_writeFile(path, plot, false);
    std::printf("ASCII raw file (tab ^I, carriage return ^M, line end $), %s:\n", ascii ? "written" : "FAILED");
    std::ifstream in(path, std::ios::binary);
    // The int lets EOF be told apart from every byte value, including 0xff.
    for (int c; (c = in.get()) != EOF;)
        std::fputs(c == '\t' ? "^I" : c == '\r' ? "^M" : c == '\n' ? "$\n" : std::string(1, char(c)).c_str(), stdout);
    in.close();
    raw_setFormatName("binary_xdr");
    const bool xdr = raw_writeFile(path, plot, false);
    std::printf("binary_xdr values of the same plot, %s:", xdr ? "written" : "FAILED");
    std::ifstream bin(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(bin)), std::istreambuf_iterator<char>());
    const char* keyword = "Binary: [XDR] \t\r\n";
    // Points just past the keyword line, at the first byte of the values.
    const size_t start = all.find(keyword) + std::strlen(keyword);
    // Shows at most 48 bytes, 16 to a line: offsets 0, 16 and 32 start a new one. The cast to
    // unsigned char keeps a byte such as 0x80 from printing as ffffff80.
    for (size_t k = start; k < all.size() && k < start + 48; ++k)
        std::printf("%s%02x", (k - start) % 16 ? " " : "\n ", (unsigned char)all[k]);
    std::printf("\n");
    raw_setFormatName("ascii");
    raw_freePlots(plot);
    std::remove(path);
    return ascii && xdr ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Installed before any command runs, so library warnings from all of them reach stderr.
    raw_setWarningHook(showWarning);
    if (argc < 2)
        return usage();
    const std::string cmd = argv[1];
    if (cmd == "write")
        return writePlot(argc, argv);
    if (cmd == "sort")
        return sortNames(argc, argv);
    // Commands with a fixed form check the argument count here and otherwise end in the usage
    // text; write and sort read their own arguments from argv[2] on.
    if (cmd == "demo" && argc == 2)
        return demo();
    if (cmd == "offset" && argc == 3)
        return offset(argv[2]);
    if (cmd == "formats" && argc == 2) {
        // Format codes start at 1 and include the last one, while the types below start at 0 and
        // stop before their count.
        for (int code = 1; code <= RAW_FORMAT_TABULAR; ++code)
            std::printf("%2d %-22s %s\n", code, raw_formatName(code), raw_formatDescription(code));
        return 0;
    }
    if (cmd == "types" && argc == 2) {
        // A type without units yields null, which must not reach %s, so a dash is printed instead.
        for (int t = 0; t < RAW_TYPE_COUNT; ++t)
            std::printf("%2d %-20s %s\n", t, raw_typeName(t), raw_typeUnits(t) ? raw_typeUnits(t) : "-");
        return 0;
    }
    return usage();
}
