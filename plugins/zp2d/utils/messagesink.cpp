#include <zp2d/utils/messagesink.h>

#include <framework/errors/reporter.h>
#include <framework/views/toolkitdialogs.h>

#include <QApplication>

namespace Zp2d {

namespace {

MessageSink& sink()
{
    static MessageSink installed;
    return installed;
}

// The module named in a status the plug-in builds itself.
const char kModule[] = "Zephrane";

} // namespace

MessageSink setMessageSink(MessageSink replacement)
{
    MessageSink previous = sink();
    sink() = std::move(replacement);
    return previous;
}

void reportError(const QKor::Error::Status& status)
{
    if (sink())
        sink()(status);
    else
        Zp5d::reportError(status);
}

QString boxLine(const QKor::Error::Status& status)
{
    const int kind = status.kind();
    const char* word = "other";
    if (kind >= 0 && kind <= 3)
        word = "critical";
    else if (kind == 4)
        word = "warning";
    else if (kind >= 5 && kind <= 7)
        word = "information";
    return QStringLiteral("BOX %1: %2 | %3")
        .arg(QLatin1String(word), QString::fromUtf8(status.title()), QString::fromUtf8(status.text()));
}

void messageBox(int kind, const QString& title, const QString& text)
{
    reportError(QKor::Error::Status(kind, kModule, 0, title.toUtf8().constData(), text.toUtf8().constData()));
}

bool askQuestion(const QString& title, const QString& text)
{
    // Asked by a dialog or a save that holds its view (runDialogOverView,
    // runOverView), which its close waits for.
    return Zp5d::askYesNo(Zp5d::kNoView, QApplication::activeWindow(), title, text);
}

} // namespace Zp2d
