#include "forms/tools/TFormResults.h"

#include "core/log/LogViewerFile.h"
#include "forms/common/AlwaysOnTop.h"
#include "forms/common/MessageBox.h"
#include "widgets/Fonts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

TFormResults::TFormResults(MessageBox *boxes, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                          Qt::WindowStaysOnTopHint),
      m_boxes(boxes)
{
    setWindowTitle(QString::fromLatin1(caption));
    setFont(fonts::design(fontPointSize));
    resize(clientWidth, clientHeight);
    setMinimumWidth(minimumWidth);

    RichEditLogViewer = new QPlainTextEdit(this);
    RichEditLogViewer->setReadOnly(true);
    RichEditLogViewer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEditLogViewer->setLineWrapMode(QPlainTextEdit::NoWrap);
    RichEditLogViewer->setFont(fonts::design(fontPointSize));

    PanelCommands = new QWidget(this);
    PanelCommands->setFixedHeight(panelHeight);
    ButtonPrint = new QPushButton(QStringLiteral("&Print"), PanelCommands);
    auto *panel = new QHBoxLayout(PanelCommands);
    panel->addStretch();
    panel->addWidget(ButtonPrint);
    panel->addStretch();

    ActionPrintLog = new QAction(QStringLiteral("&Print"), this);
    ActionPrintLog->setShortcut(QKeySequence(Qt::Key_P));
    ActionPrintLog->setShortcutContext(Qt::WindowShortcut);
    ActionPrintLog->setEnabled(false);
    ActionExit = new QAction(QStringLiteral("E&xit"), this);
    ActionExit->setShortcut(QKeySequence(Qt::Key_X));
    ActionExit->setShortcutContext(Qt::WindowShortcut);
    addAction(ActionPrintLog);
    addAction(ActionExit);
    connect(ActionPrintLog, &QAction::triggered, this, [this] { ActionPrintLogExecute(); });
    connect(ActionExit, &QAction::triggered, this, [this] { ActionExitExecute(); });
    connect(ActionPrintLog, &QAction::changed, this,
            [this] { ButtonPrint->setEnabled(ActionPrintLog->isEnabled()); });
    connect(ButtonPrint, &QPushButton::clicked, ActionPrintLog, &QAction::trigger);
    ButtonPrint->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(RichEditLogViewer);
    layout->addWidget(PanelCommands);

    m_alwaysOnTopItem = addAlwaysOnTopItem(this);
}

TFormResults::~TFormResults() = default;

QPrinter &TFormResults::Printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>();
    return *m_printer;
}

bool TFormResults::LoadLogFile(const std::string &path)
{
    m_fileName = LogViewerFile::fileNamePart(path);
    std::string text;
    const bool loaded = LogViewerFile::read(path, text);
    ActionPrintLog->setEnabled(loaded);
    if (!loaded)
        return false;
    RichEditLogViewer->clear();
    RichEditLogViewer->setPlainText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    setWindowTitle(QString::fromLatin1(LogViewerFile::caption(m_fileName)));
    return true;
}

bool TFormResults::PrintLogFile(const std::string &path)
{
    // What the viewer held before must not go to the printer in place of a missing log.
    if (!LoadLogFile(path)) {
        if (m_boxes)
            m_boxes->show("Log file '" + path + "' not found. Nothing was printed.", MessageBox::Icon::Error);
        return false;
    }
    return print(path);
}

bool TFormResults::print(const std::string &title)
{
    QPrinter &printer = Printer();
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty()) {
        if (m_boxes)
            m_boxes->show("No printer is available. Nothing was printed.", MessageBox::Icon::Error);
        return false;
    }
    printer.setDocName(QString::fromLatin1(title.data(), static_cast<qsizetype>(title.size())));
    RichEditLogViewer->document()->print(&printer);
    return true;
}

void TFormResults::ActionPrintLogExecute()
{
    if (ActionPrintLog->isEnabled())
        print(m_fileName);
}

void TFormResults::ActionExitExecute()
{
    close();
}

void TFormResults::FormShow()
{
    RichEditLogViewer->setFocus();
}

void TFormResults::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

bool TFormResults::FormKeyDown(int key)
{
    if (key != Qt::Key_Escape)
        return false;
    close();
    return true;
}

void TFormResults::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::NoModifier && FormKeyDown(event->key()))
        return;
    QWidget::keyPressEvent(event);
}
