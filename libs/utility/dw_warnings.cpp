#include "dw_warnings.h"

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
    forEachLine(text, [this](const std::string& line) {
        if (m_shown < kMaxLines) {
            ++m_shown;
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
