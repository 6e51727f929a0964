#include "forms/EventformLinks.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

bool QtEventLinkOpener::openLink(const EventLink &link)
{
    QUrl url;
    switch (link.kind) {
    case EventLink::Kind::Web:
        url = QUrl(QString::fromLatin1(link.url.c_str()), QUrl::StrictMode);
        if (!url.isValid() ||
            (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
            return false;
        break;
    case EventLink::Kind::Document:
        url = QUrl::fromLocalFile(QString::fromLocal8Bit(link.path.c_str()));
        break;
    default:
        return false;
    }
    return QDesktopServices::openUrl(url);
}
