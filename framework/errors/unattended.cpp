#include <framework/errors/unattended.h>

#include <framework/errors/reporter.h>
#include <framework/errors/shellservices.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace Zp5d {

namespace {

// Set once, from the GUI thread, when the launcher ends the run.
std::atomic<bool> g_marked{false};
// What the guard wrote of each window it closed, in order.
QStringList g_modalFaults;
// The guard's name among the application's children: one guard for each
// application, whoever installs it first (the start-up or a test's).
const char kGuardName[] = "zp-modal-guard";

// Sees every Show of the application: a modal window shown with nobody to
// answer it would hold the run for ever.
class ModalGuard : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->isModal() && isUnattended())
                closeFaulty(widget);
        }
        return false;
    }

private:
    static void closeFaulty(QWidget* widget)
    {
        g_modalFaults << closeUnanswerable(widget, kModalWhileUnattendedMarker);
    }
};

// At exit: a run that met a modal window while unattended does not end 0.
void endFaultyRun()
{
    if (g_modalFaults.isEmpty())
        return;
    std::fflush(nullptr);
    std::_Exit(kModalWhileUnattendedExitCode);
}

} // namespace

bool isUnattended()
{
    if (g_marked.load() || ReportCollector::current())
        return true;
    const CShellServices* shell = CShellServices::instance();
    return !shell || !shell->interactive();
}

void markUnattended() { g_marked.store(true); }

void tellUnattended(const QKor::Error::Status& status)
{
    const int kind = status.kind();
    if (kind < 0 || kind > 7)
        return;
    if (ReportCollector* collector = ReportCollector::current()) {
        collector->keep(status);
        if (CShellServices* shell = CShellServices::instance())
            shell->showNotice(QString::fromUtf8(status.text()).simplified());
        return;
    }
    std::fputs(consoleEntry(status).constData(), stderr);
    std::fflush(stderr);
}

void installModalGuard(QCoreApplication* application)
{
    if (!application || application->findChild<QObject*>(QLatin1String(kGuardName), Qt::FindDirectChildrenOnly))
        return;
    auto* guard = new ModalGuard(application);
    guard->setObjectName(QLatin1String(kGuardName));
    application->installEventFilter(guard);
    // The run ends in many places (the batch runner, the GL check, main's
    // return); every one of them passes through exit().
    static const bool registered = std::atexit(&endFaultyRun) == 0;
    (void)registered;
}

QString closeUnanswerable(QWidget* window, const char* marker)
{
    QString what = QString::fromLatin1(window->metaObject()->className()) + QStringLiteral(" \"")
        + window->windowTitle() + QLatin1Char('"');
    if (const auto* box = qobject_cast<QMessageBox*>(window))
        what += QStringLiteral(": ") + box->text().simplified();
    std::fprintf(stderr, "%s: %s\n", marker, what.toLocal8Bit().constData());
    std::fflush(stderr);
    // Closed from its own event loop: a dialog's exec() has not begun it
    // while the window is being shown.
    QPointer<QWidget> guarded(window);
    QTimer::singleShot(0, window, [guarded] {
        if (!guarded)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(guarded.data()))
            dialog->reject();
        else
            guarded->close();
    });
    return what;
}

int modalWhileUnattendedCount() { return int(g_modalFaults.size()); }

QString modalWhileUnattendedWindow(int index) { return g_modalFaults.value(index); }

} // namespace Zp5d
