#pragma once
#include <QFont>
#include <QString>
#include <QStringList>

#include <thread>

// The faces the windows are laid out for. Every window was designed in Tahoma 8 pt, so its
// captions fit only a face of Tahoma's metrics (Debian's fonts-wine ships one); fixed-pitch
// text (editors, the log list) uses DejaVu Sans Mono.
namespace fonts {

inline constexpr int designPoints = 8;
inline constexpr const char *designFamily = "Tahoma";
inline constexpr const char *fixedFamily = "DejaVu Sans Mono";

// The font files tried, in order, when the system does not offer the design face by name.
QStringList designFaceFiles();
// Makes the design face known to the application (a QGuiApplication must exist): true when the
// system offers it by name or one of the files loaded. Without it the windows fall back to the
// default face, and captions may be cut.
bool loadDesignFace(const QStringList &files = designFaceFiles());
bool hasDesignFace();

// The design face at a point size.
QFont design(int points = designPoints, bool bold = false);
// The fixed-pitch face at a point size.
QFont fixed(int points);
// The fixed-pitch face at a pixel size.
QFont fixedPixels(int pixels);

// Loads the design face and makes it the application's default font.
void useDesignFace();

// Reads the system's font configuration (fontconfig's files and caches, which the first font the
// application asks for needs) on a thread of its own, so that it is ready by the time the windows
// lay out their first text; made before the application object, it runs while the display
// connection is made. The end of the object waits for the thread.
class ConfigurationReadAhead {
public:
    ConfigurationReadAhead();
    ~ConfigurationReadAhead();
    ConfigurationReadAhead(const ConfigurationReadAhead &) = delete;
    ConfigurationReadAhead &operator=(const ConfigurationReadAhead &) = delete;

private:
    std::thread m_thread;
};

} // namespace fonts
