/*
 * Matches text against basic regular expressions by compiling the pattern into a small byte
 * program and running that program with backtracking. compile() makes one pass over the pattern
 * and writes an operation code followed by its operands for each item; search() tries the program
 * at successive start positions and returns the first that matches. matchesWhole() does both and
 * also requires the match to span the text. The matcher does not check the program's layout, so
 * the operands that Compiler emits and Matcher skips must be changed together, and only a program
 * that compiled successfully may be run.
 */
#include <ml/mlpattern.h>

#include <cstring>

namespace MLPattern {

namespace {

// Operation codes of the compiled program. STAR, RNGE and ORNG are added to
// the code of the single-character item that they repeat.
enum : unsigned char {
    // Codes that can be repeated are multiples of 4, which leaves the low two bits for the repeat
    // kind: CCHR is 4, starred 5, open range 6, closed range 7. ORNG's bit is also set in RNGE, so
    // one test of that bit finds both counted forms.
    CBRA = 2,
    CCHR = 4,
    CDOT = 8,
    CCL = 12,  // set of 128 entries (16 bytes of bits)
    CXCL = 16, // set of 256 entries (32 bytes of bits)
    CDOL = 20,
    CCEOF = 22,
    CKET = 24,
    CBACK = 36,
    NCCL = 40, // negated set of 128 entries: bytes from 0x80 on are members
    STAR = 1,
    ORNG = 2, // \{m,\}: the upper bound is open (a count of 255 stays a count)
    RNGE = 3,
};

// Byte c is bit c & 7 of set byte c >> 3: 'A' (65) is bit 1 of byte 8.
const unsigned char kBit[8] = {1, 2, 4, 8, 16, 32, 64, 128};

// The repeat bits are masked off first, so a plain code and its repeated forms give the same size.
int setBytes(unsigned char op) { return (op & ~3) == CXCL ? 32 : 16; }

// Membership in a compiled set. The 128-entry forms hold bits for bytes below
// 0x80 only; a byte from 0x80 on belongs to a negated one and not to a plain one.
bool inSet(const unsigned char* set, unsigned char op, unsigned char c)
{
    if (c >= 128 && setBytes(op) == 16)
        return (op & ~3) == NCCL;
    return (set[c >> 3] & kBit[c & 7]) != 0;
}

// Translates the pattern in a single pass. A repeat sign comes after its item, so the item's code
// is already written by then and is patched in place through lastep.
class Compiler {
public:
    Compiler(const unsigned char* pattern, Program& program) : in(pattern), prog(program) {}

    bool run()
    {
        // Only a leading ^ anchors; further on it reaches the default case and is an ordinary
        // character.
        if (*in == '^') {
            prog.anchored = true;
            ++in;
        }
        int lastep = -1; // start of the last item that * or \{ may repeat
        for (;;) {
            const unsigned char c = *in++;
            if (c == 0)
                return depth == 0 && emit(CCEOF); // every \( needs its \)
            switch (c) {
            case '.':
                lastep = pos;
                if (!emit(CDOT))
                    return false;
                continue;
            case '*':
                // With nothing before it to repeat, at the start or right after \( or \), the star
                // stands for itself: "*a" matches a literal star followed by a.
                if (lastep < 0 || prog.code[lastep] == CBRA || prog.code[lastep] == CKET) {
                    if (!literal(c, lastep))
                        return false;
                    continue;
                }
                if (prog.code[lastep] & ORNG)
                    return false; // a counted item cannot be starred as well
                prog.code[lastep] |= STAR; // a second * changes nothing
                continue;
            case '$':
                // $ means the end of the text only as the last character of the pattern; in "a$b"
                // it is a literal.
                if (*in != 0) {
                    if (!literal(c, lastep))
                        return false;
                    continue;
                }
                lastep = -1;
                if (!emit(CDOL))
                    return false;
                continue;
            case '[':
                lastep = pos;
                if (!set())
                    return false;
                continue;
            case '\\':
                if (!escape(lastep))
                    return false;
                continue;
            default:
                if (!literal(c, lastep))
                    return false;
                continue;
            }
        }
    }

private:
    // Every program byte passes through here, so a pattern too long for the program fails to
    // compile and never writes past the array.
    bool emit(unsigned char b)
    {
        if (pos >= ProgramSize)
            return false;
        prog.code[pos++] = b;
        prog.size = pos;
        return true;
    }

    bool literal(unsigned char c, int& lastep)
    {
        // Each character is an item of its own, so in "ab*" the star repeats only the b.
        lastep = pos;
        return emit(CCHR) && emit(c);
    }

    // Collects members in a 256-bit map and then emits either half of it or all of it, depending
    // on whether a byte from 0x80 on was named.
    bool set()
    {
        bool negated = false;
        unsigned char bits[32] = {};
        bool high = false;
        unsigned char c = *in++;
        if (c == '^') {
            negated = true;
            c = *in++;
        }
        int last = -1; // previous member, the start of a range
        // The first character, even ], belongs to the set.
        do {
            // The pattern ended before the closing bracket.
            if (c == 0)
                return false;
            // A hyphen makes a range only between two members. It is a plain member when it comes
            // first, as in [-a], or last, as in [a-], which the inner test for ] handles.
            if (c == '-' && last >= 0) {
                c = *in++;
                if (c == 0)
                    return false;
                if (c == ']') {
                    bits['-' >> 3] |= kBit['-' & 7];
                    break;
                }
                // Adds the range up to but not including its end, which is added below like any
                // single member. A reversed range such as [z-a] adds nothing here and so holds
                // just z and a.
                for (int m = last; m < c; ++m)
                    bits[m >> 3] |= kBit[m & 7];
            }
            if (c >= 128)
                high = true;
            bits[c >> 3] |= kBit[c & 7];
            last = c;
        } while ((c = *in++) != ']');
        for (int m = 128; m < 256 && !high; ++m)
            if (bits[m >> 3] & kBit[m & 7])
                high = true;
        const int n = high ? 32 : 16;
        // Only the emitted bytes are inverted. In the short form the bytes from 0x80 on have no
        // bits, so the separate code NCCL has to record the negation; the long form needs no such
        // code.
        if (negated)
            for (int i = 0; i < n; ++i)
                bits[i] = (unsigned char)~bits[i];
        // Negation would have set this bit.
        bits[0] &= 0xFE; // the terminating zero is never a member
        if (!emit(high ? CXCL : negated ? NCCL : CCL))
            return false;
        for (int i = 0; i < n; ++i)
            if (!emit(bits[i]))
                return false;
        return true;
    }

    bool escape(int& lastep)
    {
        const unsigned char c = *in++;
        switch (c) {
        case 0:
            return false;
        case '(':
            if (groups >= MaxGroups)
                return false;
            // Groups are numbered in the order they open, and open[] is the stack of those not yet
            // closed. In \(a\(b\)\) the outer group is 0 and the inner is 1, and the first \)
            // closes 1.
            open[depth++] = groups;
            lastep = pos;
            return emit(CBRA) && emit((unsigned char)groups++);
        case ')':
            if (depth <= 0)
                return false;
            lastep = pos;
            // Marked as closed so that a back reference may use it. A reference from inside its
            // own group, as in \(a\1\), is refused because the group has no end yet.
            closed[open[depth - 1]] = true;
            return emit(CKET) && emit((unsigned char)open[--depth]);
        case '{':
            return range(lastep);
        case 'n':
            return literal('\n', lastep);
        default:
            if (c >= '1' && c <= '9') {
                // \1 refers to group 0.
                const int g = c - '1';
                if (g >= groups || !closed[g])
                    return false;
                lastep = pos;
                return emit(CBACK) && emit((unsigned char)g);
            }
            return literal(c, lastep);
        }
    }

    // Reads decimal digits and hands back the character after them in stop. Each bound is emitted
    // as one byte, hence the limit of 255; a missing number is a failure.
    bool number(int& value, unsigned char& stop)
    {
        value = 0;
        unsigned char c = *in++;
        int digits = 0;
        while (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            if (value > 255)
                return false;
            ++digits;
            c = *in++;
        }
        stop = c;
        return digits > 0;
    }

    // \{m\}, \{m,\} or \{m,n\} after a single-character item.
    bool range(int& lastep)
    {
        if (lastep < 0)
            return false;
        const unsigned char op = prog.code[lastep];
        // Comparing the whole code also refuses an item that already carries a repeat, such as
        // a*\{2\}, as well as groups and back references.
        if (op != CCHR && op != CDOT && op != CCL && op != NCCL && op != CXCL)
            return false;
        int low = 0, high = 0;
        bool open = false;
        unsigned char stop = 0;
        if (!number(low, stop))
            return false;
        if (stop == ',') {
            // For \{3,\} the upper bound is emitted as 0. The matcher does not read it for an open
            // range, but the byte must be there because both forms skip two.
            if (*in == '\\') {
                ++in;
                open = true;
                stop = '\\';
            } else if (!number(high, stop) || high < low) {
                return false;
            }
        } else {
            high = low;
        }
        if (stop != '\\' || *in++ != '}')
            return false;
        // The repeat goes into the code already written, while the bounds follow the item's
        // operands: a\{2,4\} becomes the code, 'a', 2, 4.
        prog.code[lastep] |= open ? ORNG : RNGE;
        return emit((unsigned char)low) && emit((unsigned char)high);
    }

    const unsigned char* in;
    Program& prog;
    int pos = 0;
    int groups = 0;
    int depth = 0;
    int open[MaxGroups] = {};
    bool closed[MaxGroups] = {};
};

// One search: the group positions belong to it, so searches do not share state.
class Matcher {
public:
    const unsigned char* matchEnd = nullptr;

    // Runs the program from ep against the text from lp. Plain items are handled in the loop; a
    // repeated item takes as much as it can and then calls advance again for the rest of the
    // program, shortening its share until the rest fits.
    bool advance(const unsigned char* lp, const unsigned char* ep)
    {
        const unsigned char* curlp;
        int low, size, ct;
        for (;;) {
            const unsigned char op = *ep++;
            switch (op) {
            case CCHR:
                // Program literals are never zero, so the end of the text is a mismatch and lp is
                // not read beyond it.
                if (*ep++ == *lp++)
                    continue;
                return false;
            case CDOT:
                if (*lp++)
                    continue;
                return false;
            case CDOL:
                if (*lp == 0)
                    continue;
                return false;
            case CCEOF:
                matchEnd = lp;
                return true;
            case CCL:
            case NCCL:
            case CXCL:
                if (*lp == 0 || !inSet(ep, op, *lp++))
                    return false;
                ep += setBytes(op);
                continue;
            case CBRA:
                // Positions are overwritten when backtracking passes the group again, so after a
                // match they belong to the successful path.
                groupStart[*ep++] = lp;
                continue;
            case CKET:
                groupEnd[*ep++] = lp;
                continue;
            case CCHR | RNGE:
            case CCHR | ORNG: {
                const unsigned char c = *ep++;
                range(op, ep, low, size);
                while (low--)
                    if (*lp++ != c)
                        return false;
                // The required repetitions lie before curlp, so backtracking cannot give them
                // back. For a\{2,4\}, two are required and size allows two more.
                curlp = lp;
                while (size-- && *lp == c)
                    ++lp;
                ep += 2;
                return backtrack(lp, curlp, ep);
            }
            case CDOT | RNGE:
            case CDOT | ORNG:
                range(op, ep, low, size);
                while (low--)
                    if (*lp++ == 0)
                        return false;
                curlp = lp;
                while (size-- && *lp)
                    ++lp;
                ep += 2;
                return backtrack(lp, curlp, ep);
            case CCL | RNGE:
            case NCCL | RNGE:
            case CXCL | RNGE:
            case CCL | ORNG:
            case NCCL | ORNG:
            case CXCL | ORNG: {
                const int n = setBytes(op);
                // The bounds lie behind the set's bits, while ep stays on the bits until the
                // repetition is finished.
                range(op, ep + n, low, size);
                while (low--) {
                    if (*lp == 0 || !inSet(ep, op, *lp++))
                        return false;
                }
                curlp = lp;
                while (size-- && *lp && inSet(ep, op, *lp))
                    ++lp;
                ep += n + 2;
                return backtrack(lp, curlp, ep);
            }
            case CBACK: {
                const unsigned char* b = groupStart[*ep];
                ct = int(groupEnd[*ep++] - b);
                // strncmp stops at the end of the text, so a remainder shorter than the group does
                // not match. An empty group matches anywhere.
                if (std::strncmp(reinterpret_cast<const char*>(b), reinterpret_cast<const char*>(lp), ct) == 0) {
                    lp += ct;
                    continue;
                }
                return false;
            }
            case CBACK | STAR: {
                const unsigned char* b = groupStart[*ep];
                ct = int(groupEnd[*ep++] - b);
                // Without this test the loop below would never end, because comparing zero
                // characters succeeds every time.
                if (ct == 0)
                    continue; // an empty group repeats to nothing
                curlp = lp;
                while (std::strncmp(reinterpret_cast<const char*>(b), reinterpret_cast<const char*>(lp), ct) == 0)
                    lp += ct;
                while (lp >= curlp) {
                    if (advance(lp, ep))
                        return true;
                    if (lp == curlp)
                        break;
                    // Gives back one whole copy of the group at a time, since the match must end
                    // between copies.
                    lp -= ct;
                }
                return false;
            }
            case CDOT | STAR:
                curlp = lp;
                while (*lp)
                    ++lp;
                return backtrack(lp, curlp, ep);
            case CCHR | STAR:
                curlp = lp;
                // The literal is never zero, so the loop stops at the end of the text without a
                // test of its own.
                while (*lp == *ep)
                    ++lp;
                ++ep;
                return backtrack(lp, curlp, ep);
            case CCL | STAR:
            case NCCL | STAR:
            case CXCL | STAR: {
                curlp = lp;
                while (*lp && inSet(ep, op, *lp))
                    ++lp;
                ep += setBytes(op);
                return backtrack(lp, curlp, ep);
            }
            default:
                return false; // not produced by the compiler
            }
        }
    }

    const unsigned char* groupStart[MaxGroups] = {};
    const unsigned char* groupEnd[MaxGroups] = {};

private:
    // low is the required count and size the number allowed beyond it: bounds 2 and 5 give 2 and
    // 3. An open range takes its extra count from OpenRangeLimit.
    static void range(unsigned char op, const unsigned char* ep, int& low, int& size)
    {
        low = ep[0];
        size = (op & 3) == ORNG ? OpenRangeLimit : ep[1] - low;
    }

    // Greedy repetition took [curlp, lp); give back one character at a time.
    bool backtrack(const unsigned char* lp, const unsigned char* curlp, const unsigned char* ep)
    {
        // The longest share is tried first. For "a*ab" on "aab" the star takes both a's and the
        // rest fails at b; after giving one back, "ab" matches.
        for (;;) {
            if (advance(lp, ep))
                return true;
            if (lp == curlp)
                return false;
            --lp;
        }
    }
};

} // namespace

bool compile(const char* pattern, Program& program)
{
    // Cleared first, so no part of a previous program survives a failure. A pattern refused midway
    // leaves an unfinished program behind.
    program = Program();
    if (!pattern || std::strlen(pattern) > MaxPatternLength)
        return false;
    Compiler compiler(reinterpret_cast<const unsigned char*>(pattern), program);
    return compiler.run();
}

// Finds the leftmost start that matches. begin and end may each be null, and they are written only
// on success.
bool search(const Program& program, const char* text, const char** begin, const char** end)
{
    if (!text)
        return false;
    Matcher m;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* ep = program.code;
    auto found = [&](const unsigned char* start) {
        if (begin)
            *begin = reinterpret_cast<const char*>(start);
        if (end)
            *end = reinterpret_cast<const char*>(m.matchEnd);
        return true;
    };
    // An anchored pattern gets a single attempt, at the start of the text.
    if (program.anchored)
        return m.advance(p, ep) && found(p);
    // A leading literal: only positions holding it can start a match.
    if (ep[0] == CCHR) {
        // A repeated first literal has a different code and does not come this way, since "a*" can
        // match where there is no a.
        const unsigned char c = ep[1];
        do {
            if (*p == c && m.advance(p, ep))
                return found(p);
        } while (*p++);
        return false;
    }
    // The loop tests the character just tried and only then moves on, so the empty rest at the
    // terminating zero gets an attempt too. Patterns such as "$" need it, and so does an empty
    // text.
    do {
        if (m.advance(p, ep))
            return found(p);
    } while (*p++);
    return false;
}

bool matchesWhole(const char* pattern, const char* text)
{
    if (!pattern || !text)
        return false;
    Program program;
    if (!compile(pattern, program))
        return false;
    const char* begin = nullptr;
    const char* end = nullptr;
    // Only the first match found is examined: "b" is found in "ab" at position 1, so the
    // comparison with the start of the text fails.
    return search(program, text, &begin, &end) && begin == text && end == text + std::strlen(text);
}

} // namespace MLPattern
