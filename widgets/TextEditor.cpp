/*
 * A fixed-pitch, unwrapped plain-text editor that reads and writes a file as Latin-1 and clears
 * the document's modified flag after each load or save.
 */
#include "widgets/TextEditor.h"

#include <QFile>
#include <QFontDatabase>
#include <QTextBlock>

TextEditor::TextEditor(QWidget *parent) : QPlainTextEdit(parent)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

bool TextEditor::loadFile(const std::string &path)
{
    // The path's bytes are read in the local 8-bit encoding.
    QFile file(QString::fromLocal8Bit(path.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    setPlainText(QString::fromLatin1(file.readAll()));
    document()->setModified(false);
    return true;
}

bool TextEditor::saveFile(const std::string &path)
{
    QFile file(QString::fromLocal8Bit(path.c_str()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = toPlainText().toLatin1();
    if (file.write(bytes) != bytes.size())
        return false;
    document()->setModified(false);
    return true;
}

void TextEditor::selectLine(int line)
{
    // A line past the end gives an invalid block, and the cursor stays where it was.
    const QTextBlock block = document()->findBlockByNumber(line);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    // With wrapping off, the line under the cursor is the whole block.
    cursor.select(QTextCursor::LineUnderCursor);
    setTextCursor(cursor);
}
