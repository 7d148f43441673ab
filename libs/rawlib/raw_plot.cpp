// The raw library's tables and the operations on plots in memory: building,
// name resolution, ordering and freeing.
#include <rawlib/raw_plot.h>

#include <rawlib/raw_message.h>
#include <rawlib/raw_sweep.h>

#include <platform/dw_files.h>
#include <ml/mldynarray.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Fixed tables translate type and format codes, and the rest builds, orders and frees singly
// linked lists of plots and vectors. A reader creates a plot, pushes vectors at the head of its
// list and then calls raw_read once, which restores creation order and resolves scales. Sorting
// and moving the scale only relink the same records. Texts and data arrays come from malloc or
// calloc and go back through free, while the records themselves use new and delete, so the two
// must not be mixed.
struct TypeRow {
    const char* name;
    const char* units;
};

// Index = type code; the same names recur with other units (squared and
// root spectra), so lookups go by index only.
const TypeRow kTypes[RAW_TYPE_COUNT] = {
    {"notype", nullptr},
    {"time", "s"},
    {"time_env", "s"},
    {"frequency", "Hz"},
    {"angular-frequency", "rad"},
    {"voltage", "V"},
    {"current", "A"},
    {"power", "W"},
    {"correlation", "V^2"},
    {"onoise-spectrum", "V^2/Hz"},
    {"onoise-integrated", "V^2"},
    {"inoise-spectrum-v", "V^2/Hz"},
    {"inoise-spectrum-i", "A^2/Hz"},
    {"inoise-integrated-v", "V^2"},
    {"inoise-integrated-i", "A^2"},
    {"inoise-integrated", nullptr},
    {"onoise-spectrum", "V/sqrt(Hz)"},
    {"onoise-integrated", "V"},
    {"inoise-spectrum-v", "V/sqrt(Hz)"},
    {"inoise-spectrum-i", "A/sqrt(Hz)"},
    {"inoise-integrated-v", "V"},
    {"inoise-integrated-i", "A"},
    {"inoise-integrated", nullptr},
    {"spectrum", "dBc/Hz"},
    {"jitter", "s"},
    {"ISF", nullptr},
    {"pole", nullptr},
    {"zero", nullptr},
    {"BMAG", nullptr},
    {"HMAG", nullptr},
    {"s-param", nullptr},
    {"z-param", nullptr},
    {"y-param", nullptr},
    {"h-param", nullptr},
    {"temp", "degC"},
    {"parameter", nullptr},
};

struct FormatRow {
    int code;
    const char* name;
    const char* description;
};

// Searched in this order.
const FormatRow kFormats[] = {
    {RAW_FORMAT_ASCII, "ascii", "ASCII"},
    {RAW_FORMAT_BINARY, "binary", "Binary"},
    {RAW_FORMAT_BINARY_FLOAT, "binary_float", "Binary (Single Precision)"},
    {RAW_FORMAT_BINARY_XDR, "binary_xdr", "Binary [XDR]"},
    {RAW_FORMAT_BINARY_FLOAT_XDR, "binary_float_xdr", "Binary [XDR] (Single Precision)"},
    {RAW_FORMAT_BINARY_FAST, "binary_fast", "Transpose Binary"},
    {RAW_FORMAT_BINARY_FAST_FLOAT, "binary_fast_float", "Transpose Binary (Single Precision)"},
    {RAW_FORMAT_BINARY_FAST_XDR, "binary_fast_xdr", "Transpose Binary [XDR]"},
    {RAW_FORMAT_BINARY_FAST_FLOAT_XDR, "binary_fast_float_xdr", "Transpose Binary [XDR] (Single Precision)"},
    {RAW_FORMAT_EXCEL, "excel", "Excel"},
    {RAW_FORMAT_CSDF, "csdf", "CSDF"},
    {RAW_FORMAT_HSPICE_BINARY, "hspice_binary", "HSPICE Binary Format"},
    {RAW_FORMAT_HSPICE_ASCII, "hspice_ascii", "HSPICE ASCII Format"},
    {RAW_FORMAT_KSF, "ksf", "Korvane Standard Structure File"},
    {RAW_FORMAT_DATA, "data", "Korvane Data Format"},
    {RAW_FORMAT_TABULAR, "tabular", "Tabular Format"},
};

// Scans the table because its rows are not ordered by code, so a code cannot serve as an index.
const FormatRow* formatRow(int code)
{
    for (const FormatRow& row : kFormats)
        if (row.code == code)
            return &row;
    return nullptr;
}

// A null result has two meanings, absent text or no memory, and only ok tells them apart.
char* copyText(const char* text, bool* ok)
{
    *ok = true;
    if (!text)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (!copy) {
        *ok = false;
        return nullptr;
    }
    std::memcpy(copy, text, n);
    return copy;
}

// Does not unlink the vector, so a caller walking a list must fetch next beforehand. Only realdata
// can be borrowed; compdata is always freed.
void freeVector(dvec* v)
{
    std::free(v->name);
    if (!v->borrowed)
        std::free(v->realdata);
    std::free(v->compdata);
    delete v;
}

// Unlike std::isdigit, this accepts a negative char without a cast.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Compares the digit runs starting at a and b by value (leading zeros do not
// count, so runs of any length compare without overflow) and moves both past
// their runs.
int compareDigitRuns(const char*& a, const char*& b)
{
    // Looking one character ahead keeps the last digit: "007" shrinks to "7", and "000" to "0"
    // instead of to nothing.
    while (*a == '0' && isDigit(a[1]))
        ++a;
    while (*b == '0' && isDigit(b[1]))
        ++b;
    const char* endA = a;
    const char* endB = b;
    while (isDigit(*endA))
        ++endA;
    while (isDigit(*endB))
        ++endB;
    int result = 0;
    // With leading zeros gone, the longer run is the larger number, so 9 comes before 10. Runs of
    // equal length are decided by their first differing digit, as in 123 before 129.
    if (endA - a != endB - b)
        result = endA - a < endB - b ? -1 : 1;
    else
        for (const char *p = a, *q = b; p < endA && !result; ++p, ++q)
            result = *p < *q ? -1 : *p > *q ? 1 : 0;
    // The callers' pointers move on even when the runs are equal, so that raw_compareNames can
    // continue with the text behind them.
    a = endA;
    b = endB;
    return result;
}

} // namespace

const char* raw_typeName(int type) { return type >= 0 && type < RAW_TYPE_COUNT ? kTypes[type].name : nullptr; }
const char* raw_typeUnits(int type) { return type >= 0 && type < RAW_TYPE_COUNT ? kTypes[type].units : nullptr; }

int raw_formatCode(const char* name, int fallback)
{
    if (!name)
        return fallback;
    for (const FormatRow& row : kFormats)
        if (std::strcmp(row.name, name) == 0)
            return row.code;
    return fallback;
}

const char* raw_formatName(int code)
{
    const FormatRow* row = formatRow(code);
    return row ? row->name : nullptr;
}

const char* raw_formatDescription(int code)
{
    const FormatRow* row = formatRow(code);
    return row ? row->description : nullptr;
}

bool raw_setText(char** field, const char* text)
{
    bool ok = true;
    // The copy is made before the old text is freed, which keeps the field intact on failure and
    // lets text point into the field itself.
    char* copy = copyText(text, &ok);
    if (!ok)
        return false;
    std::free(*field);
    *field = copy;
    return true;
}

RawPlot* raw_newPlot(const char* title, const char* date, const char* plotName, const char* typeName,
                     const char* deckName)
{
    RawPlot* plot = new (std::nothrow) RawPlot;
    if (plot && raw_setText(&plot->title, title) && raw_setText(&plot->date, date) &&
        raw_setText(&plot->plotName, plotName) && raw_setText(&plot->typeName, typeName) &&
        raw_setText(&plot->deckName, deckName))
        return plot;
    // Reached with a null plot or a partly filled one; both can be freed, as fields not yet set
    // are null.
    raw_freePlots(plot);
    raw_message("Error: ", "%s", RAW_MSG_NO_MEMORY);
    return nullptr;
}

dvec* raw_newVector(const char* name, int type, uint16_t flags, int length)
{
    // A negative length would turn into a huge size in the conversion to size_t below.
    if (length < 0)
        length = 0;
    dvec* v = new (std::nothrow) dvec;
    bool ok = v != nullptr;
    if (ok) {
        v->name = copyText(name, &ok);
        v->type = type;
        v->flags = flags;
        v->length = length;
        v->loaded = true;
    }
    if (ok && length > 0) {
        // VF_COMPLEX alone decides, so flags with both bits set give a complex array. A vector of
        // length 0 gets no array at all.
        if (flags & VF_COMPLEX) {
            v->compdata = static_cast<RawComplex*>(std::calloc(size_t(length), sizeof(RawComplex)));
            ok = v->compdata != nullptr;
        } else {
            v->realdata = static_cast<double*>(std::calloc(size_t(length), sizeof(double)));
            ok = v->realdata != nullptr;
        }
    }
    if (ok)
        return v;
    if (v)
        freeVector(v);
    raw_message("Error: ", "%s", RAW_MSG_NO_MEMORY);
    return nullptr;
}

void raw_pushVector(RawPlot* plot, dvec* vector)
{
    if (!plot || !vector)
        return;
    // From here on raw_freePlots frees the vector along with the plot. It must not be in another
    // list, because its next link is overwritten.
    vector->plot = plot;
    vector->next = plot->vectors;
    plot->vectors = vector;
}

void raw_read(RawPlot* plot)
{
    if (!plot)
        return;
    // Each vector is moved to the front of a new list, so C, B, A becomes A, B, C. A second call
    // would turn the order round again.
    dvec* reversed = nullptr;
    for (dvec* v = plot->vectors; v;) {
        dvec* next = v->next;
        v->next = reversed;
        reversed = v;
        v = next;
    }
    plot->vectors = reversed;

    for (dvec* v = plot->vectors; v; v = v->next) {
        if (!v->scale)
            continue;
        // The name is read from the record the reference points to now, so that record must still
        // exist. The first vector of this plot with that name replaces it; plot->scale is not
        // touched.
        const char* wanted = v->scale->name;
        dvec* found = nullptr;
        for (dvec* w = plot->vectors; w && !found; w = w->next)
            if (DW_strcasecmp(w->name, wanted) == 0)
                found = w;
        if (!found)
            std::fprintf(stderr, "raw_read: no such vector as %s\n", wanted ? wanted : "");
        v->scale = found;
    }
}

int raw_compareNames(const char* a, const char* b)
{
    // A null name sorts before any other, and two null names are equal.
    if (!a || !b)
        return a == b ? 0 : a ? 1 : -1;
    for (;;) {
        // Equal digits are not skipped here, since a run has to be compared as a whole from its
        // start.
        if (*a == *b && !isDigit(*a)) {
            if (!*a)
                return 0;
            ++a;
            ++b;
            continue;
        }
        if (isDigit(*a) && isDigit(*b)) {
            const int byValue = compareDigitRuns(a, b);
            if (byValue)
                return byValue;
            // Equal runs have been passed, so the loop goes on behind them; "out02" and "out2" end
            // up equal.
            continue;
        }
        // The terminating zero makes a name sort before its own extensions. The comparison is
        // case-sensitive, and the casts put bytes above 127 after ASCII whatever the sign of char.
        return (unsigned char)*a - (unsigned char)*b;
    }
}

dvec* raw_sortVectors(dvec* first)
{
    if (!first || !first->next)
        return first;
    // The list collected into the ML library's array, ordered and relinked;
    // it grows by 64 pointers at a time, enough for most plots in one step.
    MLDynArray<dvec*> list(64 * int(sizeof(dvec*)));
    for (dvec* v = first; v; v = v->next)
        *list.append() = v;
    dvec** begin = &list[0];
    dvec** end = begin + list.count();
    // Stability matters because names can compare equal, such as repeated names or "out2" and
    // "out02"; these keep their list order.
    std::stable_sort(begin, end, [](const dvec* x, const dvec* y) { return raw_compareNames(x->name, y->name) < 0; });
    for (int i = 0; i + 1 < list.count(); ++i)
        list[i]->next = list[i + 1];
    // The vector now last may still point to its old successor, which would close the list into a
    // ring.
    list[list.count() - 1]->next = nullptr;
    return list[0];
}

void raw_scaleFirst(RawPlot* plot)
{
    if (!plot || !plot->scale || plot->vectors == plot->scale)
        return;
    for (dvec* v = plot->vectors; v; v = v->next) {
        // The list has no back links, so the scale's predecessor is searched for. With S as scale,
        // A, B, S, C becomes S, A, B, C. The gap must be closed first, because the next line
        // overwrites the link to C. If the scale is not in the list, nothing changes.
        if (v->next == plot->scale) {
            v->next = plot->scale->next;
            plot->scale->next = plot->vectors;
            plot->vectors = plot->scale;
            return;
        }
    }
}

void raw_freePlots(RawPlot* first)
{
    while (first) {
        // The link is saved now, since the record holding it is deleted before the loop moves on.
        RawPlot* next = first->next;
        std::free(first->title);
        std::free(first->date);
        std::free(first->plotName);
        std::free(first->typeName);
        std::free(first->deckName);
        if (first->fileInfo) {
            std::free(first->fileInfo->fileName);
            delete first->fileInfo;
        }
        for (dvec* v = first->vectors; v;) {
            dvec* following = v->next;
            freeVector(v);
            v = following;
        }
        raw_freeSweeps(first->sweeps);
        delete first;
        first = next;
    }
}

int raw_hostByteOrder()
{
    const uint16_t probe = 1;
    unsigned char low = 0;
    // The byte at the lowest address is 1 on a little-endian host and 0 on a big-endian one.
    std::memcpy(&low, &probe, 1);
    return low == 1 ? RAW_BYTEORDER_LITTLE : RAW_BYTEORDER_BIG;
}
