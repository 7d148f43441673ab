#include "messagesink.h"

#include <reporter.h>

namespace Zp2d {

namespace {

MessageSink& sink()
{
    static MessageSink installed;
    return installed;
}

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

} // namespace Zp2d
