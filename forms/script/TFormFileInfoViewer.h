#pragma once
#include "forms/common/FileChooser.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

// The choice of a diagnostics or test package (or a script) by the name written in its information
// section: the files of a folder and its sub-folders with one extension, listed by name, with the
// description of the one chosen.
class TFormFileInfoViewer : public QDialog, public FileChooser {
public:
    static constexpr int clientWidth = 319;
    static constexpr int clientHeight = 205;

    explicit TFormFileInfoViewer(QWidget *parent = nullptr);

    // Lists the files of the folder (the text up to its last '/': pass a path ending in '/') under
    // the caption and shows the first one's description; true when at least one was listed.
    bool Prepare(const std::string &caption, const std::string &folderPath, const std::string &extension);
    // The file that the chosen entry names.
    std::string GetSelectedFile() const;
    void Clear();
    void ShowDescription();
    static bool ReadPackageInfo(const std::string &file, std::string &name, std::string &description,
                                std::string &fileName);
    void ScanFolder(const std::string &folder, const std::string &extension);

    void FormShow();
    void ComboBoxFileListChange();

    // Prepared, shown modally, and the chosen file given back.
    Result chooseFile(const std::string &caption, const std::string &folder, const std::string &extension,
                      std::string &file) override;

    QComboBox *ComboBoxFileList = nullptr;
    QPushButton *ButtonOk = nullptr;
    QPushButton *ButtonCancel = nullptr;
    QPlainTextEdit *MemoDesc = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::string m_folder;
    std::vector<std::string> m_descriptions;
    std::vector<std::string> m_paths;
};
