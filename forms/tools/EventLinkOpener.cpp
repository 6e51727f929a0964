#include "forms/tools/EventLinkOpener.h"

#include "forms/common/DocumentOpener.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include <filesystem>
#include <system_error>

namespace {

// A copy lies alone in a private folder of its own, which goes with it.
void removeCopy(const std::string &copy)
{
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(copy).parent_path(), ignored);
}

} // namespace

QtEventLinkOpener::QtEventLinkOpener() = default;

QtEventLinkOpener::~QtEventLinkOpener()
{
    for (const std::string &copy : m_copies)
        removeCopy(copy);
}

bool QtEventLinkOpener::openLink(const EventLink &link, std::string &error)
{
    std::string why;
    switch (link.kind) {
    case EventLink::Kind::Web: {
        const QUrl url(QString::fromLatin1(link.url.c_str()), QUrl::StrictMode);
        if (!url.isValid() ||
            (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
            error = "\"" + link.url + "\" is no web page.";
            return false;
        }
        why = DocumentOpener::openWebPage(link.url, "web browser");
        break;
    }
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
        why = DocumentOpener::open(copy, "document viewer");
        // Nothing has it open when nothing was started: the copy goes at once.
        if (why.empty())
            m_copies.push_back(copy);
        else
            removeCopy(copy);
        break;
    }
    default:
        error = link.reason;
        return false;
    }
    if (why.empty())
        return true;
    error = "\"" + link.url + "\" could not be opened.\n\n" + why;
    return false;
}
