/*
 * Builds the bytes that tests hand to the record readers. One class appends whole tagged bytes,
 * another packs fields bit by bit, and a helper on top of the bit packer writes a complete record
 * from typed items. Calls append in the order they are made and nothing checks that order, so the
 * caller must keep a record's parts in sequence: keyword, items, comment and, in the binary
 * encoding, the closing line end.
 */
#pragma once
// Test-only encoders for the binary and compressed encodings, which the
// program reads but never writes.

#include <recordfile/korfile_item.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Tagged items: integers little-endian, floats big-endian.
class BinaryEncoder {
public:
    BinaryEncoder& tag(char t) { m_bytes += t; return *this; }
    BinaryEncoder& little(uint64_t v, int n)
    {
        // Each turn writes the next higher byte, and bits beyond n bytes are dropped: 300 in 2
        // bytes becomes 2C 01. n must not exceed 8, the width of v.
        for (int i = 0; i < n; ++i)
            m_bytes += char(v >> (8 * i));
        return *this;
    }
    BinaryEncoder& big(const void* value, int n)
    {
        unsigned char b[8];
        std::memcpy(b, value, size_t(n));
        for (int i = n - 1; i >= 0; --i) // the test host is little-endian
            m_bytes += char(b[i]);
        return *this;
    }
    BinaryEncoder& raw(const std::string& bytes) { m_bytes += bytes; return *this; }
    BinaryEncoder& end() { return tag('\n'); }

    BinaryEncoder& int32(int32_t v) { return tag('#').little(uint32_t(v), 4); }
    BinaryEncoder& uint64(uint64_t v) { return tag('(').little(v, 8); }
    BinaryEncoder& float64(double v) { return tag('*').big(&v, 8); }
    BinaryEncoder& rational(double n, double d) { tag('3').big(&n, 8); return big(&d, 8); }
    // A text with the shortest length form (tag "+" for exactly one byte).
    BinaryEncoder& text(const std::string& s, bool comment = false)
    {
        // The four length forms have consecutive tags: + , - . for texts and / 0 1 2 for comments.
        // An empty text takes the second form with length 0.
        const char base = comment ? '/' : '+';
        if (s.size() == 1)
            return tag(base).raw(s);
        if (s.size() < 256)
            return tag(char(base + 1)).little(s.size(), 1).raw(s);
        if (s.size() < 65536)
            return tag(char(base + 2)).little(s.size(), 2).raw(s);
        return tag(char(base + 3)).little(s.size(), 4).raw(s);
    }
    BinaryEncoder& item(KorFileItem& item)
    {
        using T = KorFileItemType;
        switch (item.type()) {
        case T::Int16:
        case T::Int32:
        case T::Int64: return tag('$').little(uint64_t(item.asInt64()), 8);
        case T::UInt16:
        case T::UInt32:
        case T::UInt64: return uint64(item.asUInt64());
        case T::Float32:
        case T::Float64: return float64(item.asDouble());
        case T::Rational: return rational(item.asRational().numerator, item.asRational().denominator);
        default: {
            const DW_String t = item.asString();
            return t.length() ? text(t.text()) : tag(',').little(0, 1);
        }
        }
    }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// Bits most significant first, with the field forms of the compressed encoding.
class BitWriter {
public:
    BitWriter& bits(uint64_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i)
            bit((v >> i) & 1);
        return *this;
    }
    BitWriter& bit(bool b)
    {
        // A zero byte is added at each eighth bit, so bits not yet written in the last byte read
        // as 0.
        if (m_count % 8 == 0)
            m_bytes += '\0';
        if (b)
            m_bytes.back() = char(m_bytes.back() | (0x80 >> (m_count % 8)));
        ++m_count;
        return *this;
    }
    // bits(8), then while a 1 bit follows: bits(8); little-endian groups.
    BitWriter& unsignedField(uint64_t v)
    {
        // The low byte is written even for 0, which takes 9 bits. 300 becomes 2C, a 1 bit, 01 and
        // a 0 bit.
        bits(v & 0xFF, 8);
        for (v >>= 8; v; v >>= 8)
            bit(true).bits(v & 0xFF, 8);
        return bit(false);
    }
    // Sign, bits(7), groups of 8 at shifts 7, 15, ...; negative as complement.
    BitWriter& signedField(int64_t v)
    {
        const bool negative = v < 0;
        // The complement keeps the lowest int64_t in range, where negation would overflow; -1 is
        // sign 1 with magnitude 0.
        uint64_t m = negative ? ~uint64_t(v) : uint64_t(v);
        bit(negative).bits(m & 0x7F, 7);
        for (m >>= 7; m; m >>= 8)
            bit(true).bits(m & 0xFF, 8);
        return bit(false);
    }
    BitWriter& stringField(const std::string& s)
    {
        unsignedField(s.size());
        for (unsigned char c : s)
            bits(c, 8);
        return *this;
    }
    BitWriter& doubleField(double x)
    {
        uint64_t w;
        std::memcpy(&w, &x, 8);
        const uint64_t mantissa = w & ((uint64_t(1) << 52) - 1);
        // The bias is removed without special cases: zeros and denormals give -1023, infinities
        // and NaNs 1024.
        const int64_t exponent = int64_t((w >> 52) & 0x7FF) - 1023;
        bit(w >> 63).bits(mantissa >> 29, 23);
        const uint64_t low = mantissa & ((uint64_t(1) << 29) - 1);
        bit(low != 0);
        // The 0 bit after the low 29 ends the mantissa; a 1 there is what the corrupt-input test
        // uses to announce a long double.
        if (low)
            bits(low, 29).bit(false);
        // Unlike signedField(), the exponent is a sign and a plain magnitude, in groups of 7, 3
        // and 4 bits. 2.5 has exponent 1 and stops after the first; 1024 needs all three.
        const uint64_t magnitude = uint64_t(exponent < 0 ? -exponent : exponent);
        bit(exponent < 0).bits(magnitude & 0x7F, 7);
        bit(magnitude >= 128);
        if (magnitude >= 128) {
            bits((magnitude >> 7) & 7, 3).bit(magnitude >= 1024);
            if (magnitude >= 1024)
                bits(magnitude >> 10, 4).bit(false);
        }
        return *this;
    }
    const std::string& bytes() const { return m_bytes; }
    size_t count() const { return m_count; }

private:
    std::string m_bytes;
    size_t m_count = 0;
};

// A record of literal fields only: no template ("000"), keyword text, an
// explicit structure and a literal per position. Rationals must sit at the
// given rational-cache position.
struct CompressedLiteralRecord {
    static void write(BitWriter& w, const std::string& keyword, std::vector<KorFileItem*> items,
                      const char* comment, int rationalPosition = 1)
    {
        w.bits(0, 3).stringField(keyword);
        const size_t count = items.size() + (comment ? 1 : 0);
        // The count has 6 bits here, so items and comment together must not exceed 63.
        w.bit(false).bit(true).bits(count, 6);
        for (KorFileItem* item : items)
            w.bits(uint64_t(KorFileLine::classOf(item->type())), 4);
        if (comment)
            w.bits(4, 4);
        for (KorFileItem* item : items) {
            switch (KorFileLine::classOf(item->type())) {
            case 0: w.bit(false).signedField(item->asInt64()); break;
            case 2: w.bit(false).doubleField(item->asDouble()); break;
            case 3: w.bit(false).unsignedField(item->asUInt64()); break;
            // Only the position is written, not the item's value. Position 1 is stored as 0;
            // position 0 has a code of its own, so rationalPosition starts at 1.
            case 5: w.bit(true).bits(6, 3).bits(uint64_t(rationalPosition - 1), 6); break;
            default: {
                const DW_String t = item->asString();
                w.bit(false).stringField(t.text() ? t.text() : "");
            }
            }
        }
        if (comment)
            w.bit(false).stringField(comment);
    }
};
