#pragma once

#include <errorstatus/status.h>

#include <QString>
#include <QStringList>

#include <functional>

namespace Zp5d {

// The one place where a status reaches the user. Who is there decides the
// form: a modal message box when the program runs interactively; when nobody
// is there (isUnattended: a batch run, no display, a remote request, the exit
// a launcher began) what tellUnattended does: inside a remote request, the
// caller's answer (see ReportCollector) and a notice that does not block;
// else one entry on standard error.
void reportError(const QKor::Error::Status& status);

// Takes every report in place of the message box and standard error (tests
// record what would be shown). Returns the previous sink; null restores the
// reporter's own output.
using ReportSink = std::function<void(const QKor::Error::Status& status)>;
ReportSink setReportSink(ReportSink sink);

// How many errors (kinds 0 to 3) were reported in this process so far, in
// any form: a batch run that met one ends non-zero.
int reportedErrorCount();

// The console entry of a status: "module: title\n\ttext\n", Latin-1.
QByteArray consoleEntry(const QKor::Error::Status& status);

// While one exists (on the GUI thread), reports are kept for a caller that
// waits for an answer instead of being shown in a box: a remote request
// never waits for a person. Each kept report is also shown as a notice that
// blocks nothing (CShellServices::showNotice). Collectors nest; the
// innermost one takes the reports.
class ReportCollector {
public:
    ReportCollector();
    ~ReportCollector();
    ReportCollector(const ReportCollector&) = delete;
    ReportCollector& operator=(const ReportCollector&) = delete;

    // A request that reports once per line of a broken file must not answer
    // with megabytes: reports past this many are only counted.
    static constexpr int kMaxKeptReports = 10;

    // Errors and warnings kept (their texts, or titles when the text is
    // empty), in report order, at most kMaxKeptReports.
    const QStringList& reports() const { return m_reports; }
    // The reports joined by "; " with their line breaks turned into blanks,
    // and how many more there were: one line for an answer's error text.
    QString text() const;

    static ReportCollector* current();
    void keep(const QKor::Error::Status& status);

private:
    QStringList m_reports;
    int m_dropped = 0;
    ReportCollector* m_previous;
};

} // namespace Zp5d
