/*
 * Splits warning text into lines, escapes them and writes them until a limit is reached, after
 * which lines are only counted. DW_warn picks the way: the calling thread's innermost scope if
 * there is one, else std::cerr without a limit. Scopes form a stack through a thread-local pointer
 * and the predecessor each one saves, so they must end in reverse order of creation, on the thread
 * that made them.
 */
#include <utility/dw_warnings.h>

#include <cstdio>
#include <iostream>

namespace {

thread_local DW_WarningScope* t_scope = nullptr;

std::string escaped(const std::string& text, bool keepLineEnds)
{
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 0x20 && c < 0x7f) || (keepLineEnds && c == '\n')) {
            out += ch;
            continue;
        }
        // Backslash, x, two digits and the closing zero fill the five bytes. The unsigned c
        // matters: byte 0xff gives ff, not a sign-extended ffffffff.
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
    }
    return out;
}

// Calls f(line) for each line of the text, without its line end; a last
// line without one counts as well, an empty text as none.
template <class F>
void forEachLine(const std::string& text, F&& f)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        f(text.substr(start, end - start));
        start = end + 1;
    }
}

void writeLine(std::ostream& out, const std::string& line)
{
    out << DW_printableWord(line) << '\n';
}

} // namespace

std::string DW_printable(const std::string& text) { return escaped(text, true); }

std::string DW_warningKind(const std::string& text)
{
    std::string kind;
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        lineEnd = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
        // A quoted word runs from the line's first quote to its last: the
        // word itself may hold quotes.
        const size_t open = text.find('\'', lineStart);
        // The backward search can land on an earlier line or on the opening quote itself; the test
        // below then treats a lone quote as an ordinary character.
        size_t close = text.rfind('\'', lineEnd - 1);
        if (open == std::string::npos || close == std::string::npos || close < lineStart || close <= open)
            close = std::string::npos;
        for (size_t i = lineStart; i < lineEnd; ++i) {
            // The quotes stay and runs collapse: "Bad 'a1' at 12" and "Bad 'b' at 7" both become
            // "Bad '*' at #".
            if (close != std::string::npos && i > open && i < close) {
                if (kind.empty() || kind.back() != '*')
                    kind += '*';
                continue;
            }
            const char c = text[i];
            if (c >= '0' && c <= '9') {
                if (kind.empty() || kind.back() != '#')
                    kind += '#';
                continue;
            }
            kind += c;
        }
        lineStart = lineEnd;
    }
    return kind;
}

std::string DW_printableWord(const std::string& word) { return escaped(word, false); }

DW_WarningScope::DW_WarningScope(const std::string& fileName, std::ostream& out)
    : m_out(&out), m_fileName(fileName), m_previous(t_scope)
{
    t_scope = this;
}

DW_WarningScope::DW_WarningScope(const std::string& fileName) : DW_WarningScope(fileName, std::cerr) {}

DW_WarningScope::~DW_WarningScope()
{
    t_scope = m_previous;
    if (m_dropped > 0) {
        *m_out << "Warning: ";
        if (!m_fileName.empty())
            *m_out << DW_printableWord(m_fileName) << ": ";
        *m_out << m_dropped << " more warning line" << (m_dropped == 1 ? "" : "s") << " not shown\n";
    }
    m_out->flush();
}

DW_WarningScope* DW_WarningScope::current() { return t_scope; }

void DW_WarningScope::add(const std::string& text)
{
    // Returning before the kind is worked out also keeps m_kinds from growing during a flood.
    if (m_shown >= kMaxLines) {
        forEachLine(text, [this](const std::string&) { ++m_dropped; });
        return;
    }
    // All lines of one text share the counter of the whole text's kind. A three-line warning sent
    // four times shows nine lines, then one more, and drops two.
    int64_t& ofKind = m_kinds[DW_warningKind(text)];
    forEachLine(text, [this, &ofKind](const std::string& line) {
        if (m_shown < kMaxLines && ofKind < kMaxLinesPerKind) {
            ++m_shown;
            ++ofKind;
            writeLine(*m_out, line);
        } else {
            ++m_dropped;
        }
    });
    m_out->flush();
}

void DW_warn(const std::string& text)
{
    if (DW_WarningScope* scope = DW_WarningScope::current()) {
        scope->add(text);
        return;
    }
    forEachLine(text, [](const std::string& line) { writeLine(std::cerr, line); });
    std::cerr.flush();
}
