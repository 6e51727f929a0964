#pragma once
#include <QWidget>

#include <memory>
#include <string>

class MessageBox;
class QAction;
class QPlainTextEdit;
class QPrinter;
class QPushButton;

// "Log Viewer": one log file as read-only text, which it also prints. Scripts reach it through
// SHOWLOG (load and show) and PRINTLOG (load and print, not shown); the main window shows it again
// with whatever it last held. Created once and hidden; closing hides it.
class TFormResults : public QWidget {
public:
    static constexpr int clientWidth = 607;
    static constexpr int clientHeight = 474;
    static constexpr int minimumWidth = 501;
    static constexpr int panelHeight = 41;
    static constexpr int fontPointSize = 8;
    static constexpr const char *caption = "Log Viewer";

    // The boxes report a log that cannot be printed (tests script them).
    explicit TFormResults(MessageBox *boxes, QWidget *parent = nullptr);
    ~TFormResults() override;

    // Loads the file into the viewer and captions it "Log Viewer - <file name>"; false, leaving
    // text and caption as they were, when the file does not exist or cannot be read. Print is
    // enabled exactly when the file was loaded.
    bool LoadLogFile(const std::string &path);
    // Loads the file and prints it on the printer, the job titled with the path. A file that
    // cannot be loaded is reported and nothing is printed (false).
    bool PrintLogFile(const std::string &path);
    bool LoadLog(const std::string &path) { return LoadLogFile(path); }
    bool PrintLog(const std::string &path) { return PrintLogFile(path); }

    // The printer that Print uses: the default printer unless a test points it at a file.
    QPrinter &Printer();
    std::string GetFileName() const { return m_fileName; }

    // Handlers.
    void FormShow();
    bool FormKeyDown(int key);
    void ActionPrintLogExecute();
    void ActionExitExecute();

    QPlainTextEdit *RichEditLogViewer = nullptr;
    QWidget *PanelCommands = nullptr;
    QPushButton *ButtonPrint = nullptr;
    QAction *ActionPrintLog = nullptr;
    QAction *ActionExit = nullptr;
    QAction *m_alwaysOnTopItem = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Prints the viewer's text as a job of that title; false when no printer takes it.
    bool print(const std::string &title);

    MessageBox *m_boxes;
    std::unique_ptr<QPrinter> m_printer;
    std::string m_fileName;
};
