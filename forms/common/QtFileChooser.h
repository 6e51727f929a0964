#pragma once
#include "forms/common/FileChooser.h"

class QWidget;

// A plain stand-in for the file information viewer: the files of the folder and its sub-folders
// that end in the extension, offered by name in a list.
class QtFileChooser : public FileChooser {
public:
    explicit QtFileChooser(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    Result chooseFile(const std::string &caption, const std::string &folder, const std::string &extension,
                      std::string &file) override;

private:
    QWidget *m_parent;
};
