#pragma once
// The structure library's warnings on their way to standard error, through
// the readers' common limiter (dw_warnings.h): while one file is read
// (KDBWarningScope) at most 20 lines are shown, then one line counts the
// rest; bytes that are not printable ASCII are shown escaped.

#include <utility/dw_warnings.h>

#include <ostream>
#include <sstream>
#include <string>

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

// The warnings of one file read on this thread.
using KDBWarningScope = DW_WarningScope;

// A word from a file quoted in a warning, escaped to stay on one line.
inline std::string kdbWord(const std::string& word) { return DW_printableWord(word); }
