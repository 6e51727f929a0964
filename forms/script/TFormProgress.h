#pragma once
#include <QDialog>

#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

// "Progress": the script's PROGRESS statement and the loading of site data, with an Abort button
// that asks the main window to halt the script or to stop the loading.
class TFormProgress : public QDialog {
public:
    explicit TFormProgress(QWidget *owner = nullptr);

    // At 100 or more the dialog closes.
    void SetProgress(const std::string &caption, const std::string &statusText, bool fromScript, int percent);
    void ButtonAbortClick();

    QLabel *LabelCaption;
    QLabel *LabelStatusText;
    QProgressBar *ProgressBar;
    QPushButton *ButtonAbort;
    bool m_fromScript = true;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
