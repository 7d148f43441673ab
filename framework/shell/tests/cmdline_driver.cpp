// Parses its command line as the program does, answering any modal dialog
// itself: a message box is printed and accepted, the help dialog is printed
// and closed. After a valid parse it prints the record and reports one error,
// which shows where the reporter sends it.
#include <framework/shell/appshellservices.h>
#include <framework/shell/commandline.h>
#include <framework/errors/errors.h>
#include <framework/errors/reporter.h>
#include <framework/shell/textbrowserdlg.h>
#include <framework/testsupport/widget_test_start.h>

#include <QApplication>
#include <QMessageBox>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

void print(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void answerModalDialogs()
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [ticks = 0]() mutable {
        if (++ticks > 500) { // 10 s: nothing should take that long
            print(QStringLiteral("no dialog closed\n"));
            std::_Exit(3);
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            print(QStringLiteral("message box: %1\n%2\n").arg(box->windowTitle(), box->text()));
            box->accept();
        } else if (auto* dlg = dynamic_cast<Zp5d::CTextBrowserDlg*>(modal)) {
            QString text = dlg->m_pTextEdit->toPlainText();
            text.replace(QChar(0x00a0), QLatin1Char(' '));
            print(QStringLiteral("dialog: %1\n%2\n").arg(dlg->windowTitle(), text));
            dlg->reject();
        }
    });
    timer->start(20);
}

} // namespace

int main(int argc, char** argv)
{
    // The platform plug-in's own notices would blur the exact standard error
    // the tests compare; the parser and the reporter write without Qt's log.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // The test start-up gives the application the program's modal guard: a
    // box shown with nobody there is closed, named on standard error, and
    // fails the run.
    ZpTest::prepareGuiTestProcessWithModalGuard();
    QApplication app(argc, argv);
    Zp5d::CAppShellServices services;
    Zp5d::CShellServices::setInstance(&services);
    answerModalDialogs();

    Zp5d::CommandLineOptions* options = Zp5d::CommandLineOptions::create();
    options->parse(argc, argv);
    print(options->describe());
    Zp5d::reportError(Zp5d::Errors::cannotWriteFile(QStringLiteral("probe.png")));
    Zp5d::CommandLineOptions::destroy();
    Zp5d::CShellServices::setInstance(nullptr);
    return 0;
}
