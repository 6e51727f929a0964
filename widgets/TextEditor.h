#pragma once
#include <QPlainTextEdit>

#include <string>

// A plain-text editor for one file in a fixed-pitch font: loads and saves it (Latin-1, as every
// file of the program) and knows whether it holds unsaved changes.
class TextEditor : public QPlainTextEdit {
public:
    explicit TextEditor(QWidget *parent = nullptr);

    // False with the editor unchanged when the file cannot be read.
    bool loadFile(const std::string &path);
    // False when the file cannot be written; the changes stay unsaved.
    bool saveFile(const std::string &path);
    bool isModified() const { return document()->isModified(); }
    // Puts the cursor on a line counted from 0 and selects it.
    void selectLine(int line);
};
