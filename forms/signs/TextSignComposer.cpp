#include "forms/signs/TextSignComposer.h"

#include "components/TBS4730LookUp.h"
#include "widgets/IntegerField.h"
#include "widgets/Spinner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>

using namespace TextSignMessage;

namespace {

constexpr int glyphWidth = 10;
constexpr int glyphHeight = 14;
constexpr int dotSize = 2;

// The glyph of a code: each dot a 2 x 2 square, lit yellow, dark in the highlight colour.
QPixmap glyphBitmap(const TBS4730LookUp *map, uint8_t code, const QColor &dark)
{
    QImage image(glyphWidth, glyphHeight, QImage::Format_RGB32);
    image.fill(dark);
    for (int r = 0; r < glyphRows; ++r)
        for (int c = 0; c < glyphColumns; ++c) {
            const bool lit = map != nullptr && map->dot(code, r, c);
            const QColor colour = lit ? QColor(Qt::yellow) : dark;
            for (int y = 0; y < dotSize; ++y)
                for (int x = 0; x < dotSize; ++x)
                    image.setPixelColor(c * dotSize + x, r * dotSize + y, colour);
        }
    return QPixmap::fromImage(image);
}

} // namespace

TextSignComposer::TextSignComposer(QWidget *owner, int editLines, const TBS4730LookUp *map)
    : QObject(owner), ComboBoxFixedMessages(new QComboBox(owner)),
      CheckBoxCapLock(new QCheckBox(QStringLiteral("Tx &Caps"), owner)),
      CheckBoxRecallMsg(new QCheckBox(QStringLiteral("Recall Msg"), owner)),
      iIntegerOutputMsgNo(new IntegerField(16, 1, owner)),
      OvcSpinnerStoredMsg(new Spinner(owner, Qt::Horizontal)), ComboBoxSpecialChar(new QComboBox(owner)),
      LabelEdit(new QLabel(QStringLiteral("F2  &Edit Message"), owner)), m_editLines(editLines), m_map(map)
{
    for (int i = 0; i < m_editLines; ++i) {
        auto *edit = new QLineEdit(owner);
        edit->setObjectName(QStringLiteral("EditLine%1").arg(i + 1));
        EditLine[i] = edit;
        const int line = i + 1;
        QObject::connect(edit, &QLineEdit::textChanged, this, [this, line] {
            m_currentLine = line;
            changed();
        });
        QObject::connect(edit, &QLineEdit::cursorPositionChanged, this, [this, line, edit] {
            if (edit->hasFocus())
                m_currentLine = line;
        });
    }
    ComboBoxFixedMessages->setObjectName(QStringLiteral("ComboBoxFixedMessages"));
    ComboBoxFixedMessages->setEditable(true);
    for (const char *item : fixedMessageItems)
        ComboBoxFixedMessages->addItem(QString::fromLatin1(item));
    QObject::connect(ComboBoxFixedMessages, &QComboBox::currentTextChanged, this,
                     [this] { ComboBoxFixedMessagesChange(); });
    CheckBoxCapLock->setObjectName(QStringLiteral("CheckBoxCapLock"));
    CheckBoxCapLock->setChecked(true);
    CheckBoxRecallMsg->setObjectName(QStringLiteral("CheckBoxRecallMsg"));
    QObject::connect(CheckBoxRecallMsg, &QCheckBox::toggled, this, [this] {
        applyEnabling();
        changed();
    });
    iIntegerOutputMsgNo->setObjectName(QStringLiteral("iIntegerOutputMsgNo"));
    iIntegerOutputMsgNo->setMaxLength(2);
    iIntegerOutputMsgNo->setValue(defaultRecallNumber);
    // A typed number outside C0..EF becomes the nearest bound.
    iIntegerOutputMsgNo->onUserChange = [this](int value) {
        iIntegerOutputMsgNo->setValue(clampRecallNumber(value));
        changed();
    };
    OvcSpinnerStoredMsg->setObjectName(QStringLiteral("OvcSpinnerStoredMsg"));
    OvcSpinnerStoredMsg->setFixedSize(32, 20);
    OvcSpinnerStoredMsg->onStep = [this](int step) { OvcSpinnerStoredMsgClick(step); };
    ComboBoxSpecialChar->setObjectName(QStringLiteral("ComboBoxSpecialChar"));
    ComboBoxSpecialChar->setIconSize(QSize(glyphWidth, glyphHeight));
    QObject::connect(ComboBoxSpecialChar, &QComboBox::activated, this,
                     [this](int index) { ComboBoxSpecialCharChange(index); });
    applyEnabling();
}

void TextSignComposer::changed()
{
    if (onChanged)
        onChanged();
}

std::vector<std::string> TextSignComposer::lineTexts() const
{
    std::vector<std::string> lines;
    for (int i = 0; i < m_editLines; ++i)
        lines.push_back(EditLine[i]->text().toLatin1().toStdString());
    return lines;
}

void TextSignComposer::setLineTexts(const std::vector<std::string> &lines)
{
    for (int i = 0; i < m_editLines; ++i)
        EditLine[i]->setText(i < static_cast<int>(lines.size()) ? QString::fromLatin1(lines[i]) : QString());
}

std::string TextSignComposer::ComposeText() const
{
    if (isRecall())
        return recallPlaceholder(number());
    return composeLines(lineTexts(), m_signLines);
}

bool TextSignComposer::CheckLineSpaces() const
{
    std::vector<std::string> checked;
    const std::vector<std::string> lines = lineTexts();
    for (int i = 0; i < m_editLines; ++i)
        if (i < 2 || EditLine[i]->isEnabled())
            checked.push_back(lines[i]);
    return linesValid(checked);
}

bool TextSignComposer::isRecall() const
{
    return CheckBoxRecallMsg->isChecked();
}

int TextSignComposer::number() const
{
    return iIntegerOutputMsgNo->value();
}

void TextSignComposer::setNumber(int number)
{
    iIntegerOutputMsgNo->setValue(clampRecallNumber(number));
}

bool TextSignComposer::isLineEnabled(int line) const
{
    return TextSignMessage::isLineEnabled(line, m_signLines, isRecall());
}

void TextSignComposer::applyEnabling(bool enabled)
{
    const bool recall = isRecall();
    LabelEdit->setEnabled(enabled && !recall);
    ComboBoxFixedMessages->setEnabled(enabled && !recall);
    for (int i = 0; i < m_editLines; ++i) {
        QLineEdit *edit = EditLine[i];
        const bool on = enabled && isLineEnabled(i + 1);
        edit->setEnabled(on);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, on ? QColor(Qt::white) : QColor(Qt::lightGray));
        edit->setPalette(palette);
    }
    iIntegerOutputMsgNo->setEnabled(enabled && recall);
    OvcSpinnerStoredMsg->setEnabled(enabled && recall);
}

void TextSignComposer::rebuildSpecialChars(int count)
{
    m_rebuilding = true;
    ComboBoxSpecialChar->clear();
    const QColor dark = ComboBoxSpecialChar->palette().color(QPalette::Highlight);
    for (int i = 0; i < count && i < static_cast<int>(specialCharacterCodes.size()); ++i) {
        const uint8_t code = specialCharacterCodes[i];
        ComboBoxSpecialChar->addItem(QIcon(glyphBitmap(m_map, code, dark)),
                                     QString::fromLatin1(specialCharacterItemText(code)));
    }
    ComboBoxSpecialChar->setCurrentIndex(0);
    m_rebuilding = false;
}

void TextSignComposer::ComboBoxSpecialCharChange(int index)
{
    if (m_rebuilding || index < 0 || index >= static_cast<int>(specialCharacterCodes.size()))
        return;
    if (m_currentLine < 1 || m_currentLine > m_editLines)
        return;
    QLineEdit *edit = EditLine[m_currentLine - 1];
    if (!edit->isEnabled())
        return;
    edit->insert(QString::fromLatin1(escapeText(specialCharacterCodes[index])));
}

void TextSignComposer::ComboBoxFixedMessagesChange()
{
    if (!fixedMessageLines)
        return;
    const FixedMessage message = fixedMessageFromText(ComboBoxFixedMessages->currentText().toStdString());
    setLineTexts(fixedMessageLines(message));
}

void TextSignComposer::OvcSpinnerStoredMsgClick(int step)
{
    setNumber(stepRecallNumber(number(), step));
    if (onNumberStepped)
        onNumberStepped(number());
    changed();
}

void TextSignComposer::ActionEditExecute()
{
    int focused = 0;
    for (int i = 0; i < m_editLines; ++i)
        if (EditLine[i]->hasFocus())
            focused = i + 1;
    const int next = nextEditLine(focused, m_signLines, m_editLines);
    m_currentLine = next;
    EditLine[next - 1]->setFocus();
}
