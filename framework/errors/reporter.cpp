#include "reporter.h"

#include "shellservices.h"

#include <QMessageBox>
#include <QString>

#include <cstdio>

namespace Zp5d {

namespace {

ReportSink& reportSink()
{
    static ReportSink sink;
    return sink;
}

} // namespace

ReportSink setReportSink(ReportSink sink)
{
    ReportSink previous = std::move(reportSink());
    reportSink() = std::move(sink);
    return previous;
}

void reportError(const QKor::Error::Status& status)
{
    if (const ReportSink& sink = reportSink()) {
        sink(status);
        return;
    }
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

    const QString title = QString::fromUtf8(status.title());
    const QString text = QString::fromUtf8(status.text());
    CShellServices* shell = CShellServices::instance();
    if (shell && shell->interactive()) {
        SplashHider hider;
        QMessageBox box(icon, title, text, QMessageBox::Ok, shell->mainWindow());
        box.setDefaultButton(QMessageBox::Ok);
        box.exec();
        return;
    }
    std::fprintf(stderr, "%s: %s\n\t%s\n", QString::fromUtf8(status.module()).toLatin1().constData(),
                 title.toLatin1().constData(), text.toLatin1().constData());
    std::fflush(stderr);
}

} // namespace Zp5d
