#include "kdb_warnings.h"

#include <cstdio>
#include <iostream>

namespace {

thread_local KDBWarningScope* t_scope = nullptr;

// Length of the valid UTF-8 sequence at i (2 to 4), or 0.
size_t utf8Length(const std::string& s, size_t i)
{
    const auto byte = [&s](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    size_t n = 0;
    if (c >= 0xc2 && c <= 0xdf)
        n = 2;
    else if (c >= 0xe0 && c <= 0xef)
        n = 3;
    else if (c >= 0xf0 && c <= 0xf4)
        n = 4;
    if (n == 0 || i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xc0) != 0x80)
            return 0;
    return n;
}

// C1 control characters (U+0080 to U+009F) are valid UTF-8 but no text.
bool isC1Control(const std::string& s, size_t i, size_t n)
{
    return n == 2 && static_cast<unsigned char>(s[i]) == 0xc2 && static_cast<unsigned char>(s[i + 1]) < 0xa0;
}

std::string escaped(const std::string& text, bool keepLineEnds)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((keepLineEnds && (c == '\n' || c == '\t')) || (c >= 0x20 && c < 0x7f)) {
            out += char(c);
            ++i;
            continue;
        }
        if (c >= 0x80) {
            const size_t n = utf8Length(text, i);
            if (n && !isC1Control(text, i, n)) {
                out.append(text, i, n);
                i += n;
                continue;
            }
        }
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
        ++i;
    }
    return out;
}

void write(std::ostream& out, const std::string& text)
{
    out << kdbPrintable(text);
    out.flush();
}

} // namespace

std::string kdbPrintable(const std::string& text) { return escaped(text, true); }

std::string kdbWord(const std::string& word) { return escaped(word, false); }

std::string kdbWarningShape(const std::string& text)
{
    std::string shape;
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        lineEnd = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
        // A quoted word runs from the line's first quote to its last: the
        // word itself may hold quotes.
        const size_t open = text.find('\'', lineStart);
        size_t close = text.rfind('\'', lineEnd - 1);
        if (open == std::string::npos || close == std::string::npos || close < lineStart || close <= open)
            close = std::string::npos;
        for (size_t i = lineStart; i < lineEnd; ++i) {
            if (close != std::string::npos && i > open && i < close) {
                if (shape.back() != '*')
                    shape += '*';
                continue;
            }
            const char c = text[i];
            if (c >= '0' && c <= '9') {
                if (shape.empty() || shape.back() != '#')
                    shape += '#';
                continue;
            }
            shape += c;
        }
        lineStart = lineEnd;
    }
    return shape;
}

KDBWarning::~KDBWarning()
{
    const std::string text = m_text.str();
    if (text.empty())
        return;
    if (t_scope)
        t_scope->add(text);
    else
        write(std::cerr, text);
}

KDBWarningScope::KDBWarningScope(std::ostream& out) : m_out(out), m_previous(t_scope) { t_scope = this; }

KDBWarningScope::KDBWarningScope() : KDBWarningScope(std::cerr) {}

KDBWarningScope::~KDBWarningScope()
{
    t_scope = m_previous;
    for (const Kind& kind : m_kinds) {
        if (kind.count <= kMaxRepeats)
            continue;
        std::string first = kind.shape.substr(0, kind.shape.find('\n'));
        m_out << "Warning: " << kind.count - kMaxRepeats << " more warnings like \"" << kdbPrintable(first)
              << "\" not shown\n";
    }
    m_out.flush();
}

void KDBWarningScope::add(const std::string& text)
{
    const std::string shape = kdbWarningShape(text);
    auto found = m_index.find(shape);
    if (found == m_index.end()) {
        found = m_index.emplace(shape, m_kinds.size()).first;
        m_kinds.push_back({shape, 0});
    }
    Kind& kind = m_kinds[found->second];
    if (++kind.count <= kMaxRepeats)
        write(m_out, text);
}
