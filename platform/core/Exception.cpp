#include "platform/core/Exception.h"

#include "platform/core/LineFeeds.h"

QString LineFeedLines(QString text)
{
    // "\n\r" too: texts written for another platform end lines in it now and then.
    if (text.contains(u'\r'))
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QStringLiteral("\n\r"), QStringLiteral("\n"))
            .replace(u'\r', u'\n');
    return text;
}

// The text the user sees, its lines joined by line feeds.
Exception::Exception(QString message) : FMessage(LineFeedLines(std::move(message))), FUtf8(FMessage.toUtf8()) {}
