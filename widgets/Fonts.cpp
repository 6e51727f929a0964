#include "widgets/Fonts.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>

#include <dlfcn.h>

namespace fonts {

QStringList designFaceFiles()
{
    const QString folder = QStringLiteral("/usr/share/wine/fonts/");
    return {folder + QStringLiteral("tahoma.ttf"), folder + QStringLiteral("tahomabd.ttf")};
}

bool hasDesignFace()
{
    return QFontDatabase::hasFamily(QString::fromLatin1(designFamily));
}

bool loadDesignFace(const QStringList &files)
{
    if (hasDesignFace())
        return true;
    for (const QString &file : files)
        if (QFileInfo::exists(file))
            QFontDatabase::addApplicationFont(file);
    return hasDesignFace();
}

QFont design(int points, bool bold)
{
    QFont font(QString::fromLatin1(designFamily), points, bold ? QFont::Bold : QFont::Normal);
    // Where the face is missing, a sans-serif stands in rather than whatever the system picks.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont fixed(int points)
{
    QFont font(QString::fromLatin1(fixedFamily), points);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

QFont fixedPixels(int pixels)
{
    QFont font(QString::fromLatin1(fixedFamily));
    font.setPixelSize(pixels);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

void useDesignFace()
{
    loadDesignFace();
    QApplication::setFont(design());
}

ConfigurationReadAhead::ConfigurationReadAhead()
{
    // Qt reads the configuration through the fontconfig library it is linked with; the same
    // library's initialisation is called here, found among the program's loaded libraries (and
    // skipped where there is none).
    m_thread = std::thread([] {
        using Init = int (*)();
        if (const auto init = reinterpret_cast<Init>(::dlsym(RTLD_DEFAULT, "FcInit")))
            init();
    });
}

ConfigurationReadAhead::~ConfigurationReadAhead()
{
    m_thread.join();
}

} // namespace fonts
