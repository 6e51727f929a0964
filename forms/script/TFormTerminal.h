#pragma once
#include "script/ScriptViewRules.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <string>

class Processor;
class Signaller;
class QAction;
class QPlainTextEdit;
class QSplitter;

// The console of terminal mode: one statement at a time goes to the interpreter and is echoed; the
// interpreter's errors and DISPLAY messages come back as lines from the main window.
class TFormTerminal : public QWidget {
public:
    explicit TFormTerminal(QWidget *owner = nullptr);
    ~TFormTerminal() override;

    void AddAlwaysOnTopItem();
    void SetProcessor(Processor *processor) { m_processor = processor; }
    void AddDebugLine(const std::string &text);
    void Clear();
    void SetDeviceAddress(uint8_t address) { m_deviceAddress = address; }

    // Returns true when the key was handled.
    bool MemoStatementKeyDown(int key);

    const scriptview::TerminalHistory &history() const { return m_history; }

    QPlainTextEdit *MemoDebug;
    QPlainTextEdit *MemoStatement;
    QSplitter *Splitter1;
    QAction *AlwaysOnTopItem = nullptr;
    uint8_t m_deviceAddress = 1;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void enterStatement();
    void runStatement();
    void showHistoryEntry(const std::string &text);

    Processor *m_processor = nullptr;
    Signaller *m_signaller;
    scriptview::TerminalHistory m_history;
    // Runs the statement entered once the interpreter's thread has finished ending an earlier run.
    QTimer m_runWhenEnded;
};
