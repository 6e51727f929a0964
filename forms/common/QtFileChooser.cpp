#include "forms/common/QtFileChooser.h"

#include "platform/IniFile.h"

#include <QInputDialog>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <vector>

FileChooser::Result QtFileChooser::chooseFile(const std::string &caption, const std::string &folder,
                                              const std::string &extension, std::string &file)
{
    // Each information file names its package and the file to load, beside it; one that names no
    // file, or a file outside its folder, is not offered.
    std::vector<std::filesystem::path> found;
    QStringList names;
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error) || it->path().extension().string() != extension)
            continue;
        const platform::IniFile info(it->path().string());
        const std::filesystem::path target(info.readString("PackageInfo", "PackageFileName", ""));
        if (target.empty() || target.has_root_path() ||
            target.lexically_normal().string().rfind("..", 0) == 0)
            continue;
        found.push_back(it->path().parent_path() / target);
        names << QString::fromStdString(info.readString("PackageInfo", "PackageName", target.string()));
    }
    if (found.empty())
        return NoneFound;
    // Copies of a package give the same name: those entries say where each file lies, so the entry
    // chosen is the file loaded.
    const QStringList given = names;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (given.count(given[i]) > 1)
            names[i] += QStringLiteral(" (%1)").arg(QString::fromStdString(
                found[static_cast<std::size_t>(i)].lexically_relative(folder).string()));
    }
    bool ok = false;
    const QString chosen = QInputDialog::getItem(m_parent, QString::fromStdString(caption),
                                                 QStringLiteral("File:"), names, 0, false, &ok);
    if (!ok)
        return Cancelled;
    file = found[static_cast<std::size_t>(std::max<qsizetype>(0, names.indexOf(chosen)))].string();
    return Chosen;
}
