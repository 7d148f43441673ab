/*
 * Brings statuses and warnings to whoever can see them. An error is counted first, then goes to an
 * installed sink, else by its kind and by whether anybody is there to a message box or to the
 * unattended path. Collectors form a stack through a global pointer, and the innermost one is what
 * current() returns. The globals have no lock, so reporting belongs on the GUI thread.
 */
#include <framework/errors/reporter.h>

#include <framework/errors/shellservices.h>
#include <framework/errors/unattended.h>
#include <framework/errors/warning.h>

#include <QMessageBox>
#include <QString>

#include <cstdio>

namespace Zp5d {

namespace {

ReportSink& reportSink()
{
    // Built on first use, so that a sink can be set even while other static objects are being
    // constructed.
    static ReportSink sink;
    return sink;
}

// Only the GUI thread reports; the collector of the request it runs.
ReportCollector* g_collector = nullptr;
int g_errorCount = 0;

} // namespace

ReportSink setReportSink(ReportSink sink)
{
    ReportSink previous = std::move(reportSink());
    reportSink() = std::move(sink);
    return previous;
}

// Characters outside Latin-1 do not survive this conversion.
QByteArray consoleEntry(const QKor::Error::Status& status)
{
    return QString::fromUtf8(status.module()).toLatin1() + ": " + QString::fromUtf8(status.title()).toLatin1()
        + "\n\t" + QString::fromUtf8(status.text()).toLatin1() + "\n";
}

// Each collector remembers the one it replaces and puts it back on destruction, so they must be
// destroyed in the reverse order of their creation, as scopes do.
ReportCollector::ReportCollector() : m_previous(g_collector) { g_collector = this; }

ReportCollector::~ReportCollector() { g_collector = m_previous; }

ReportCollector* ReportCollector::current() { return g_collector; }

void ReportCollector::keep(const QKor::Error::Status& status)
{
    // With 12 reports the first 10 are kept and m_dropped ends at 2, which text() gives as "; and
    // 2 more".
    if (m_reports.size() >= kMaxKeptReports) {
        ++m_dropped;
        return;
    }
    // The text carries the reason; a title alone is generic ("Zephrane
    // Information") and stands in only for an empty text.
    const QString text = QString::fromUtf8(status.text()).trimmed();
    m_reports << (text.isEmpty() ? QString::fromUtf8(status.title()).trimmed() : text);
}

QString ReportCollector::text() const
{
    QString joined = m_reports.join(QStringLiteral("; "));
    if (m_dropped > 0)
        joined += QStringLiteral("; and %1 more").arg(m_dropped);
    joined.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return joined.simplified();
}

int reportedErrorCount() { return g_errorCount; }

void reportError(const QKor::Error::Status& status)
{
    // Counted ahead of the sink and of the kind check, so the count does not depend on how the
    // error is shown.
    if (status.isError())
        ++g_errorCount;
    if (const ReportSink& sink = reportSink()) {
        sink(status);
        return;
    }
    // Kinds outside 0 to 7, such as the success status of kind 8, show nothing, whether attended
    // or not.
    const int kind = status.kind();
    QMessageBox::Icon icon;
    if (kind >= 0 && kind <= 3)
        icon = QMessageBox::Critical;
    else if (kind == 4)
        icon = QMessageBox::Warning;
    else if (kind >= 5 && kind <= 7)
        icon = QMessageBox::Information;
    else
        return;

    if (isUnattended()) {
        tellUnattended(status);
        return;
    }
    // Declared before the box, so the splash screen comes back only after the box is destroyed.
    SplashHider hider;
    QMessageBox box(icon, QString::fromUtf8(status.title()), QString::fromUtf8(status.text()), QMessageBox::Ok,
                    CShellServices::instance()->mainWindow());
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

void reportWarning(const QString& text)
{
    // The notice is used when somebody is at the window or a request is being collected;
    // otherwise, or without a shell, the warning goes to standard error.
    CShellServices* shell = CShellServices::instance();
    // A remote request's caller is not waiting for it; whoever sits at the
    // window sees it there.
    if (shell && (!isUnattended() || ReportCollector::current())) {
        shell->showNotice(text.simplified());
        return;
    }
    std::fprintf(stderr, "Zephrane: warning: %s\n", text.simplified().toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace Zp5d
