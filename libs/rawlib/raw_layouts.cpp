// The raw library's other output forms: point-major and transposed binary
// values (double or single precision, host order or XDR), tab rows, and the
// structure, data and tabular text forms. Other programs read these files,
// so every byte follows the layout exactly.
#include <rawlib/raw_layouts.h>

#include <rawlib/raw_message.h>
#include <rawlib/raw_textout.h>
#include <rawlib/raw_write.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace RawLayouts {

const char* const kLineEnd = " \t\r\n";

namespace {

// The largest and the smallest normal single-precision magnitudes.
const double kFloatMax = 3.4028234663852886e38;
const double kFloatMin = 1.1754943508222875e-38;

// The ids of the structure form's "p" line: "time" has its own; voltages and
// currents count up from these, real and complex pairs side by side.
const int kTimeId = 61;
const int kVoltageId = 1201;
const int kCurrentId = 1301;
// Each complex vector takes one id from each half of the pair, so the first complex voltage gets
// 2301 and 2401.
const int kComplexVoltageIds[2] = {2301, 2401};
const int kComplexCurrentIds[2] = {2501, 2701};

bool isComplex(const dvec* v) { return (v->flags & VF_COMPLEX) != 0; }

// Decides the width of each number: four bytes for these formats, eight for the others.
bool isSingleFormat(int format)
{
    return format == RAW_FORMAT_BINARY_FLOAT || format == RAW_FORMAT_BINARY_FLOAT_XDR ||
           format == RAW_FORMAT_BINARY_FAST_FLOAT || format == RAW_FORMAT_BINARY_FAST_FLOAT_XDR;
}

bool isXdrFormat(int format)
{
    return format == RAW_FORMAT_BINARY_XDR || format == RAW_FORMAT_BINARY_FLOAT_XDR ||
           format == RAW_FORMAT_BINARY_FAST_XDR || format == RAW_FORMAT_BINARY_FAST_FLOAT_XDR;
}

// Gathers encoded numbers and writes them out in blocks.
class NumberBuffer {
public:
    // Uses the heap only when more numbers are asked for than the built-in array holds. If that
    // allocation fails, the message is given and writing goes on with the small array, so memory
    // shortage costs extra writes but no data. A zero or negative capacity also ends up with the
    // small array.
    NumberBuffer(FILE* file, bool single, bool xdr, int capacity)
        : m_file(file), m_single(single), m_xdr(xdr), m_width(single ? 4 : 8)
    {
        if (capacity > kFallbackNumbers)
            m_bytes = static_cast<unsigned char*>(std::calloc(size_t(capacity), size_t(m_width)));
        if (m_bytes) {
            m_capacity = capacity;
        } else {
            // Tells a failed allocation from a small request, which never tried one and needs no
            // message.
            if (capacity > kFallbackNumbers)
                raw_message("Error: ", "%s", RAW_MSG_NO_MEMORY);
            m_bytes = m_fallback;
            m_capacity = kFallbackNumbers;
        }
    }
    // Does not flush: numbers still waiting are dropped, so a writer must call flush() after its
    // last add().
    ~NumberBuffer()
    {
        if (m_bytes != m_fallback)
            std::free(m_bytes);
    }
    // A copy would either free the same heap block twice or point into the other object's built-in
    // array.
    NumberBuffer(const NumberBuffer&) = delete;
    NumberBuffer& operator=(const NumberBuffer&) = delete;

    // A full buffer is written only when the next number arrives, so up to a whole block can wait
    // until flush().
    bool add(double value)
    {
        if (m_count == m_capacity && !flush())
            return false;
        unsigned char* out = m_bytes + size_t(m_count) * m_width;
        if (m_single) {
            // toSingle() limits the range first; a plain cast could give infinity or lose a tiny
            // value to zero.
            const float f = toSingle(value);
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            if (m_xdr)
                putBigEndian(out, bits, 4);
            else
                std::memcpy(out, &f, 4);
        } else {
            uint64_t bits;
            std::memcpy(&bits, &value, 8);
            if (m_xdr)
                putBigEndian(out, bits, 8); // the high 32-bit half first, each half big-endian
            else
                std::memcpy(out, &value, 8);
        }
        ++m_count;
        return true;
    }

    // True with nothing waiting. The count is cleared before the write, so numbers of a failed
    // write are not tried again. Success means that stdio took the block; the bytes may still be
    // in its own buffer.
    bool flush()
    {
        if (m_count == 0)
            return true;
        const size_t n = size_t(m_count);
        m_count = 0;
        return std::fwrite(m_bytes, size_t(m_width), n, m_file) == n;
    }

private:
    // Fills from the last byte backwards, so the result does not depend on the host's byte order.
    // For 1.0f the bits 0x3F800000 become 3F 80 00 00.
    static void putBigEndian(unsigned char* out, uint64_t bits, int width)
    {
        for (int k = width - 1; k >= 0; --k) {
            out[k] = static_cast<unsigned char>(bits & 0xFF);
            bits >>= 8;
        }
    }

    FILE* m_file;
    bool m_single;
    bool m_xdr;
    int m_width;
    // Sized for eight-byte numbers, so it holds the same count at either width.
    unsigned char m_fallback[kFallbackNumbers * 8] = {};
    unsigned char* m_bytes = nullptr;
    int m_capacity = 0;
    int m_count = 0;
};

// The one number of a real file or the pair of a complex file for vector v
// at point i; zeros past its length.
bool addValue(NumberBuffer& buffer, const dvec* v, int i, bool real)
{
    const bool present = i < v->length;
    const double re = present ? realValue(v, i) : 0.0;
    if (real)
        return buffer.add(re);
    // A real vector in a complex file still fills both places, with zero as its imaginary part;
    // otherwise the numbers after it would shift.
    return buffer.add(re) && buffer.add(present ? imagValue(v, i) : 0.0);
}

// The value a text form writes for point i: a vector shorter than the plot
// repeats its last value.
int heldPoint(const dvec* v, int i) { return i < v->length ? i : v->length - 1; }

// lower must be given in lower case. An empty name fails the first test, so name[1] is not read
// past the terminator.
bool startsWithBracket(const char* name, char lower)
{
    return std::tolower((unsigned char)name[0]) == lower && name[1] == '(';
}

// Only the first letter counts, so vout is a voltage as much as v(out). The name must not be null.
bool isVoltage(const dvec* v) { return std::tolower((unsigned char)v->name[0]) == 'v'; }
bool isCurrent(const dvec* v) { return std::tolower((unsigned char)v->name[0]) == 'i'; }

// Decides both the count on the "p" line and the columns of the "d" rows, which keeps the two
// equal.
bool takenByStructureForm(const dvec* v)
{
    if (!hasData(v) || !v->name)
        return false;
    return std::strcmp(v->name, "time") == 0 || isVoltage(v) || isCurrent(v) || startsWithBracket(v->name, 'p') ||
           startsWithBracket(v->name, 'w');
}

// The text between the bracket at open and a closing bracket at the end.
std::string bracketed(const char* open)
{
    std::string inner(open + 1);
    // Removes one bracket at most: "(a(b))" gives a(b), and "(x" without a closing bracket gives
    // x.
    if (!inner.empty() && inner.back() == ')')
        inner.pop_back();
    return inner;
}

// The node or device a v- or i-vector's name stands for: v(x) and i(x) give
// x, iy(x) gives x.y; other names stay whole.
std::string structureName(const dvec* v)
{
    const char* name = v->name;
    // Needs a non-empty name, which holds because callers pass only names starting with v or i;
    // name[1] is then at worst the terminator.
    if (name[1] == '(')
        return bracketed(name + 1);
    if (isCurrent(v)) {
        // For iy(x) the scan stops at the bracket after y, so x, a dot and y are joined to x.y.
        // With i1(x) it stops at the digit and the whole name is kept.
        const char* p = name + 1;
        while (std::isalpha((unsigned char)*p))
            ++p;
        if (*p == '(' && p > name + 1)
            return bracketed(p) + "." + std::string(name + 1, p);
    }
    return name;
}

// Gives the message each time it finds an error, so callers return as soon as it is true and the
// user sees it once.
bool failed(TextOut& out)
{
    if (out.ok)
        return false;
    raw_message("Error: ", "%s", RAW_MSG_WRITE_FAILED);
    return true;
}

} // namespace

// The precondition for realValue(), imagValue() and heldPoint(). The complex flag says which array
// is in use, and a length above zero keeps the last index, length - 1, valid.
bool hasData(const dvec* v)
{
    return v && v->length > 0 && (isComplex(v) ? v->compdata != nullptr : v->realdata != nullptr);
}

// No bounds check: i must lie from 0 to length - 1 of a vector that passed hasData().
double realValue(const dvec* v, int i) { return isComplex(v) ? v->compdata[i].re : v->realdata[i]; }
double imagValue(const dvec* v, int i) { return isComplex(v) ? v->compdata[i].im : 0.0; }

float toSingle(double value)
{
    // Zero has to leave first, or the lower limit would raise it to the smallest normal number.
    // The cast keeps the sign of a negative zero.
    if (value == 0)
        return float(value);
    const double magnitude = std::fabs(value);
    // Infinity is caught here as well: 1e39 and infinity both become the largest finite float,
    // with their sign kept. NaN fails both comparisons and passes through to the last cast.
    if (magnitude > kFloatMax)
        return float(std::copysign(kFloatMax, value));
    // Too small for a normal float: 1e-40 becomes about 1.175e-38 instead of a subnormal number or
    // zero.
    if (magnitude < kFloatMin)
        return float(std::copysign(kFloatMin, value));
    return float(value);
}

// Writes all vectors of point 0, then those of point 1, and so on. Unpadded, a short vector drops
// out of the later points, so the points differ in size: real vectors of lengths 3 and 2 over 3
// points give 5 numbers, padded 6.
bool writePointMajor(FILE* file, const RawPlot* plot, int format, int points, bool real, bool padded,
                     int bufferNumbers)
{
    NumberBuffer buffer(file, isSingleFormat(format), isXdrFormat(format), bufferNumbers);
    for (int i = 0; i < points; ++i) {
        for (const dvec* v = plot->vectors; v; v = v->next) {
            if (!hasData(v) || (i >= v->length && !padded))
                continue;
            if (!addValue(buffer, v, i, real))
                return false;
        }
        // Each point ends with a flush, so a buffer larger than one point is never filled beyond
        // it, and nothing waits when the function returns true.
        if (!buffer.flush())
            return false;
    }
    return true;
}

// Writes each vector as one run of exactly points entries, zero-filled or cut to fit, so that
// every run has the same size. With 4 points in real double precision the second vector starts 32
// bytes after the first.
bool writeTransposed(FILE* file, const RawPlot* plot, int format, int points, bool real, int bufferNumbers)
{
    NumberBuffer buffer(file, isSingleFormat(format), isXdrFormat(format), bufferNumbers);
    for (const dvec* v = plot->vectors; v; v = v->next) {
        if (!hasData(v))
            continue;
        for (int i = 0; i < points; ++i)
            if (!addValue(buffer, v, i, real))
                return false;
        // The buffer's destructor writes nothing, so the end of each run must be flushed here.
        if (!buffer.flush())
            return false;
    }
    return true;
}

// Every number carries its tab in front. A short vector is left out of its later rows unless
// padded, and then the columns after it move left. A write error ends the loop and shows only in
// the result.
bool writeTabRows(FILE* file, const RawPlot* plot, int points, bool real, bool padded)
{
    TextOut out{file};
    for (int i = 0; i < points && out.ok; ++i) {
        for (const dvec* v = plot->vectors; v; v = v->next) {
            if (!hasData(v))
                continue;
            const bool present = i < v->length;
            if (!present && !padded)
                continue;
            const double re = present ? realValue(v, i) : 0.0;
            if (real)
                out.put("\t%.*e", RAW_PRECISION, re);
            else if (!isComplex(v))
                out.put("\t%.*e\t0.0", RAW_PRECISION, re);
            else
                out.put("\t%.*e\t%.*e", RAW_PRECISION, re, RAW_PRECISION, present ? imagValue(v, i) : 0.0);
        }
        out.put("%s", kLineEnd);
    }
    return out.ok;
}

bool writeStructureForm(FILE* file, RawPlot* plot, int points)
{
    // Done before the first pass, so that count, ids, names and rows all walk the list in the same
    // order.
    raw_scaleFirst(plot);
    int taken = 0;
    for (const dvec* v = plot->vectors; v; v = v->next)
        taken += takenByStructureForm(v) ? 1 : 0;
    // With no vector to write this is a success, and the file gets not a single byte, not even the
    // header.
    if (taken == 0)
        return true;

    TextOut out{file};
    out.put("p %d ", taken);
    int voltage = kVoltageId;
    int current = kCurrentId;
    int complexVoltage[2] = {kComplexVoltageIds[0], kComplexVoltageIds[1]};
    int complexCurrent[2] = {kComplexCurrentIds[0], kComplexCurrentIds[1]};
    for (const dvec* v = plot->vectors; v; v = v->next) {
        if (!hasData(v) || !v->name)
            continue;
        if (std::strcmp(v->name, "time") == 0) {
            out.put("%d ", kTimeId);
            continue;
        }
        // Vectors taken for p( or w( get no id and move no counter.
        if (!isVoltage(v) && !isCurrent(v))
            continue;
        const bool volt = isVoltage(v);
        if (!isComplex(v))
            out.put("%d ", volt ? voltage : current);
        else if (volt)
            out.put("%d %d ", complexVoltage[0], complexVoltage[1]);
        else
            out.put("%d %d ", complexCurrent[0], complexCurrent[1]);
        // All counters step together whatever the vector was, so an id also reflects the position
        // among voltages and currents. Real v, i, v give 1201, 1302, 1203; a complex current in
        // second place gets 2502 and 2702.
        ++voltage;
        ++current;
        for (int k = 0; k < 2; ++k) {
            ++complexVoltage[k];
            ++complexCurrent[k];
        }
    }
    out.put("\n\n");
    if (failed(out))
        return false;

    // Numbers only the voltages and currents, from 1 without gaps; time gets no "X" line.
    int number = 1;
    for (const dvec* v = plot->vectors; v; v = v->next) {
        if (!hasData(v) || !v->name || (!isVoltage(v) && !isCurrent(v)))
            continue;
        out.put("X %d %s\n", number++, structureName(v).c_str());
        if (failed(out))
            return false;
    }

    out.put("\n");
    for (int i = 0; i < points && out.ok; ++i) {
        out.put("\nd ");
        for (const dvec* v = plot->vectors; v; v = v->next) {
            if (!takenByStructureForm(v))
                continue;
            // Past its end a vector repeats its last value, where the binary forms write zero:
            // with length 2, point 5 reads index 1.
            const int at = heldPoint(v, i);
            if (isComplex(v))
                out.put("%.*e %.*e ", RAW_PRECISION, v->compdata[at].re, RAW_PRECISION, v->compdata[at].im);
            else
                out.put("%.*e ", RAW_PRECISION, v->realdata[at]);
        }
    }
    out.put("\n\n\n");
    // Also reports an error that ended the row loop early, since the stop is kept in out.
    return !failed(out);
}

bool writeDataForm(FILE* file, RawPlot* plot, int points)
{
    raw_scaleFirst(plot);
    // Complex vectors are left out of this form. The same test picks the count, the names and the
    // columns, so the header always matches the rows.
    auto counted = [](const dvec* v) { return hasData(v) && !isComplex(v); };
    int n = 0;
    for (const dvec* v = plot->vectors; v; v = v->next)
        n += counted(v) ? 1 : 0;

    TextOut out{file};
    // The title line is written even when the title is null or empty, because the counts are
    // expected on the second line.
    out.put("%s\n", plot->title && *plot->title ? plot->title : "(NoTitle) ");
    out.put("%d %d %d\n", points, n, n);
    for (const dvec* v = plot->vectors; v; v = v->next)
        if (counted(v))
            out.put("%s\n", v->name ? v->name : "");
    if (failed(out))
        return false;
    for (int i = 0; i < points; ++i) {
        for (const dvec* v = plot->vectors; v; v = v->next)
            if (counted(v))
                out.put("%.*e ", RAW_PRECISION, v->realdata[heldPoint(v, i)]);
        out.put("\n");
        // Checked after each row, so a full disk ends the work there with one message.
        if (failed(out))
            return false;
    }
    out.put("\n");
    return !failed(out);
}

// Writes a row of names, a row of types and then the points, with the same hasData() test in each
// so that the columns line up. In a complex file each column holds two numbers joined by a comma,
// with 0.0 for real vectors.
bool writeTabularForm(FILE* file, RawPlot* plot, int points, bool real)
{
    raw_scaleFirst(plot);
    TextOut out{file};
    for (const dvec* v = plot->vectors; v; v = v->next)
        if (hasData(v))
            out.put("\"%s\" ", v->name ? v->name : "");
    out.put("\n");
    for (const dvec* v = plot->vectors; v; v = v->next) {
        if (!hasData(v))
            continue;
        const char* type = raw_typeName(v->type);
        // A type without a name still gets its empty quotes, which keeps the later types under
        // their own columns.
        out.put("\"%s\" ", type ? type : "");
    }
    for (int i = 0; i < points && out.ok; ++i) {
        // The line break comes before each row, so it also closes the row of types; the breaks
        // after the loop close the last point.
        out.put("\n");
        for (const dvec* v = plot->vectors; v; v = v->next) {
            if (!hasData(v))
                continue;
            const int at = heldPoint(v, i);
            if (real)
                out.put("%.*e ", RAW_PRECISION, realValue(v, at));
            else if (!isComplex(v))
                out.put("%.*e, 0.0 ", RAW_PRECISION, realValue(v, at));
            else
                out.put("%.*e, %.*e ", RAW_PRECISION, realValue(v, at), RAW_PRECISION, imagValue(v, at));
        }
    }
    out.put("\n\n\n");
    // A failed write shows only in the result here; no message is given.
    return out.ok;
}

} // namespace RawLayouts
