#include "forms/tools/EventLinkOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include <filesystem>
#include <system_error>

QtEventLinkOpener::QtEventLinkOpener() = default;

QtEventLinkOpener::~QtEventLinkOpener()
{
    for (const std::string &copy : m_copies) {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(copy).parent_path(), ignored);
    }
}

bool QtEventLinkOpener::openLink(const EventLink &link, std::string &error)
{
    QUrl url;
    switch (link.kind) {
    case EventLink::Kind::Web:
        url = QUrl(QString::fromLatin1(link.url.c_str()), QUrl::StrictMode);
        if (!url.isValid() ||
            (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
            error = "\"" + link.url + "\" is no web page.";
            return false;
        }
        break;
    case EventLink::Kind::Document: {
        if (m_copyFolder.empty()) {
            QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
            if (folder.isEmpty())
                folder = QDir::tempPath();
            m_copyFolder = QFile::encodeName(folder).toStdString();
        }
        std::string copy;
        if (!link.copyChecked(m_copyFolder, copy, error))
            return false;
        m_copies.push_back(copy);
        url = QUrl::fromLocalFile(QFile::decodeName(copy.c_str()));
        break;
    }
    default:
        error = link.reason;
        return false;
    }
    if (QDesktopServices::openUrl(url))
        return true;
    error = "\"" + link.url + "\" could not be opened.";
    return false;
}
