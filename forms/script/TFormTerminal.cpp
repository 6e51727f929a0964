/*
 * A terminal window that sends one typed statement at a time to the Processor and echoes it in a
 * black console pane above the input line. An event filter catches the input line's keys: Enter
 * hands the text to enterStatement, Up and Down walk the history, and Escape closes the window. An
 * accepted statement may start the interpreter thread through runStatement; while a halted run's
 * thread is still ending, the 10 ms m_runWhenEnded timer polls until it ends. Activation,
 * deactivation and closing are reported through the Signaller.
 */
#include "forms/script/TFormTerminal.h"

#include "core/settings/Signaller.h"
#include "forms/common/AlwaysOnTop.h"
#include "script/Processor.h"
#include "widgets/Fonts.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// Green text on black in a fixed-pitch font of the given pixel height.
void blackConsole(QPlainTextEdit *memo, int pixels)
{
    QPalette pal = memo->palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, QColor(0x00, 0xff, 0x00));
    memo->setPalette(pal);
    memo->setFont(fonts::fixedPixels(pixels));
}

} // namespace

TFormTerminal::TFormTerminal(QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint), m_signaller(Signaller::getInstance())
{
    setWindowTitle(QStringLiteral("Terminal"));
    resize(528, 526);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    MemoDebug = new QPlainTextEdit(Splitter1);
    MemoDebug->setReadOnly(true);
    MemoDebug->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    blackConsole(MemoDebug, 12);
    MemoStatement = new QPlainTextEdit(Splitter1);
    MemoStatement->setMinimumHeight(30);
    blackConsole(MemoStatement, 13);
    MemoStatement->installEventFilter(this);
    Splitter1->addWidget(MemoDebug);
    Splitter1->addWidget(MemoStatement);
    // Only the output pane stretches, so resizing the window leaves the input line at its height.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setSizes({526 - 60, 60});
    layout->addWidget(Splitter1);
    m_runWhenEnded.setInterval(10);
    // Each tick stops polling if the processor is gone, and otherwise retries once the thread has
    // stopped; runStatement then stops the timer.
    connect(&m_runWhenEnded, &QTimer::timeout, this, [this] {
        if (!m_processor) {
            m_runWhenEnded.stop();
            return;
        }
        if (!m_processor->isRunning())
            runStatement();
    });
}

TFormTerminal::~TFormTerminal()
{
    m_history.clear();
    delete AlwaysOnTopItem;
}

void TFormTerminal::AddAlwaysOnTopItem()
{
    AlwaysOnTopItem = addAlwaysOnTopItem(this);
}

void TFormTerminal::AddDebugLine(const std::string &text)
{
    MemoDebug->appendPlainText(QString::fromLatin1(text.c_str()));
}

void TFormTerminal::Clear()
{
    MemoDebug->clear();
}

void TFormTerminal::enterStatement()
{
    const std::string s = MemoStatement->toPlainText().toLatin1().toStdString();
    // An empty line is neither echoed nor put in the history.
    if (s.empty())
        return;
    bool accepted = false;
    // This keyword only switches the processor to IP scripts; accepted stays false, so it never
    // starts a run.
    if (s == "TESTER IP") {
        if (m_processor)
            m_processor->setIpScript(true);
    } else if (m_processor) {
        accepted = m_processor->executeTerminalLine(s);
    }
    // Only a statement the processor took, with no halt pending and auto-run or program execution
    // on, starts the interpreter.
    if (m_processor && !m_processor->isHaltRequested() && accepted &&
        (m_processor->getAutoRunFlag() || m_processor->getExecuteProgramFlag()))
        runStatement();
    AddDebugLine("> " + s);
    // Keeps the console within the line limit by removing the first block, selected up to the
    // start of the second.
    if (MemoDebug->document()->blockCount() > scriptview::maximumTerminalLines) {
        QTextCursor cursor(MemoDebug->document()->firstBlock());
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    m_history.add(s);
    MemoStatement->clear();
}

void TFormTerminal::runStatement()
{
    // An earlier run whose thread is still ending (it gives the link back its settings) would
    // neither run the new statement nor let a new thread start: the statement waits for its end.
    if (m_processor->isRunning() && m_processor->getState() == ProcessorState::Halted) {
        m_runWhenEnded.start();
        return;
    }
    m_runWhenEnded.stop();
    // Each run starts from a reset processor and targets the device address set last through
    // SetDeviceAddress; the thread is started only if none is running.
    m_processor->reset();
    m_processor->startScript(false);
    m_processor->setDut(m_deviceAddress);
    if (!m_processor->isRunning())
        m_processor->start(0);
}

void TFormTerminal::showHistoryEntry(const std::string &text)
{
    MemoStatement->setPlainText(QString::fromLatin1(text.c_str()));
    MemoStatement->moveCursor(QTextCursor::End);
}

bool TFormTerminal::MemoStatementKeyDown(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        enterStatement();
        return true;
    case Qt::Key_Up:
        // Up and Down are consumed even with an empty history, so they never move the cursor in
        // the input pane.
        if (!m_history.entries().empty())
            showHistoryEntry(m_history.up());
        return true;
    case Qt::Key_Down:
        if (!m_history.entries().empty())
            showHistoryEntry(m_history.down());
        return true;
    default:
        return false;
    }
}

bool TFormTerminal::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the input pane's keys before QPlainTextEdit handles them, so Enter never
    // adds a new line there.
    if (watched == MemoStatement && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        if (MemoStatementKeyDown(key->key()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFormTerminal::showEvent(QShowEvent *event)
{
    // Every showing starts with empty panes; the statement history in m_history remains.
    MemoDebug->clear();
    MemoStatement->clear();
    MemoStatement->setFocus();
    QWidget::showEvent(event);
}

void TFormTerminal::closeEvent(QCloseEvent *event)
{
    // A statement still waiting for the last run to end goes with the window.
    m_runWhenEnded.stop();
    m_signaller->signalTerminalClosed();
    event->accept();
}

void TFormTerminal::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TFormTerminal::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        m_signaller->signalTerminalActivated();
    else if (event->type() == QEvent::WindowDeactivate)
        m_signaller->signalTerminalDeactivated();
    return QWidget::event(event);
}
