#pragma once
// The structure library's warnings on their way to standard error. A broken
// or hostile file can make the reader warn once per record, so while one
// file is read (KDBWarningScope) each kind of warning is shown at most
// kMaxRepeats times, and one line at the end says how many more were
// dropped. Bytes that are not printable text are always shown escaped, so a
// binary file cannot write control sequences to the user's terminal.

#include <cstdint>
#include <iosfwd>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

// One warning, built with << and handed on at the end of the statement.
class KDBWarning {
public:
    KDBWarning() = default;
    ~KDBWarning();
    KDBWarning(const KDBWarning&) = delete;
    KDBWarning& operator=(const KDBWarning&) = delete;

    template <class T>
    KDBWarning& operator<<(const T& value)
    {
        m_text << value;
        return *this;
    }
    // std::endl and std::flush.
    KDBWarning& operator<<(std::ostream& (*manipulator)(std::ostream&))
    {
        m_text << manipulator;
        return *this;
    }

private:
    std::ostringstream m_text;
};

// Starts a warning: kdbWarn() << "Warning: Bad edge index " << i << " detected\n";
inline KDBWarning kdbWarn() { return {}; }

// The warnings of one file read on this thread. Scopes nest; the innermost
// one counts.
class KDBWarningScope {
public:
    // Warnings of one kind shown per file: enough to see what is wrong and
    // where it starts; past that the file is broken and the rest is noise.
    static constexpr int kMaxRepeats = 20;

    explicit KDBWarningScope(std::ostream& out);
    KDBWarningScope();
    // Writes one summary line per kind that was cut.
    ~KDBWarningScope();
    KDBWarningScope(const KDBWarningScope&) = delete;
    KDBWarningScope& operator=(const KDBWarningScope&) = delete;

    void add(const std::string& text);

private:
    struct Kind {
        std::string shape;
        int64_t count = 0;
    };
    std::ostream& m_out;
    std::vector<Kind> m_kinds;
    std::unordered_map<std::string, size_t> m_index;
    KDBWarningScope* m_previous;
};

// The text with every byte that is not printable text as \xHH (line ends and
// tabs kept, valid UTF-8 kept).
std::string kdbPrintable(const std::string& text);
// A word from a file quoted in a warning: as kdbPrintable, and line ends and
// tabs escaped too, so one warning stays one line.
std::string kdbWord(const std::string& word);
// What makes two warnings "the same": digits and quoted words stand for any.
std::string kdbWarningShape(const std::string& text);
