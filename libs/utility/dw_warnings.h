#pragma once
// The warnings of every reader of outside files on their way to standard
// error. A broken or hostile file can make a reader warn once per record, so
// while one file is read (DW_WarningScope) at most kMaxLines lines are shown
// and one line at the end counts the lines dropped. One kind of warning (the
// same text but for its numbers and quoted words) takes at most
// kMaxLinesPerKind of them, so that a flood of one kind leaves room for the
// others. Every byte outside printable ASCII is shown as \xHH, so a binary
// file can write no control sequence (nor any byte that is no text) to the
// user's terminal.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <unordered_map>

class DW_WarningScope {
public:
    // Lines shown per file: enough to see what is wrong and where it starts;
    // past that the file is broken and the rest is noise.
    static constexpr int64_t kMaxLines = 20;
    static constexpr int64_t kMaxLinesPerKind = 10;

    // Scopes nest per thread; the innermost one takes the warnings. The
    // file name, when given, is named in the closing count line.
    explicit DW_WarningScope(const std::string& fileName = std::string());
    DW_WarningScope(const std::string& fileName, std::ostream& out);
    // Writes the count line when lines were dropped.
    ~DW_WarningScope();
    DW_WarningScope(const DW_WarningScope&) = delete;
    DW_WarningScope& operator=(const DW_WarningScope&) = delete;

    // One warning of one or more lines; each line is ended by a line end.
    void add(const std::string& text);
    int64_t droppedLines() const { return m_dropped; }

    // The innermost scope of the calling thread, or null.
    static DW_WarningScope* current();

private:
    std::ostream* m_out;
    std::string m_fileName;
    int64_t m_shown = 0;
    int64_t m_dropped = 0;
    // Lines shown per kind of warning.
    std::unordered_map<std::string, int64_t> m_kinds;
    DW_WarningScope* m_previous;
};

// Hands a warning to the calling thread's innermost scope; without one it is
// written to standard error at once, escaped all the same.
void DW_warn(const std::string& text);

// The text with every byte outside printable ASCII as \xHH; line ends are kept.
std::string DW_printable(const std::string& text);
// A word from a file quoted in a warning: as DW_printable, and line ends
// escaped too, so that one warning stays one line.
std::string DW_printableWord(const std::string& word);
// What makes two warnings of one kind: digits and quoted words stand for any.
std::string DW_warningKind(const std::string& text);
