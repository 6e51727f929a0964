/*
 * The number-or-text prompt. Two line edits share one spot and only one is shown at a time.
 * PrepareNumber sets the range, default, base and digit count, installs a matching validator and
 * shows the default in the number box. Prepare shows the text field holding the current value.
 * Both refuse while the dialog is on screen, and both preset the cancel answer and outcome; the
 * OK, Cancel and timer handlers overwrite these before closing. In number mode, OK reads the box
 * in its base and checks the range. On failure it reports through the MessageBox, puts the default
 * back and keeps the dialog open. AskNumber and AskField wrap prepare, exec and reading back the
 * result.
 */
#include "forms/script/TFormInput.h"

#include "forms/common/MessageBox.h"
#include "script/ScriptViewRules.h"
#include "widgets/Fonts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

TFormInput::TFormInput(MessageBox &messageBox, QWidget *owner)
    : ScriptPromptBase(owner, "Script Input Prompt", 261, 204), m_messageBox(messageBox)
{
    LabelCaption->setGeometry(10, 8, 240, 105);
    LabelCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    iIntegerOutputValue = new QLineEdit(this);
    iIntegerOutputValue->setGeometry(10, 120, 240, 26);
    iIntegerOutputValue->setAlignment(Qt::AlignRight);
    QFont mono = fonts::fixed(10);
    iIntegerOutputValue->setFont(mono);
    EditFieldValue = new QLineEdit(this);
    EditFieldValue->setGeometry(10, 120, 240, 26);
    EditFieldValue->hide();
    ButtonOK = new QPushButton(QStringLiteral("&OK"), this);
    ButtonOK->setGeometry(40, 162, 80, 28);
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    ButtonCancel->setGeometry(140, 162, 80, 28);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
}

void TFormInput::showNumber(int32_t value)
{
    // Decimal shows the signed value. Other bases show the value's 32-bit pattern in capitals,
    // zero-padded to m_digits: -1 in hex with 8 digits shows "FFFFFFFF", and 10 in octal with 4
    // digits shows "0012".
    if (m_base == 10)
        iIntegerOutputValue->setText(QString::number(value));
    else
        iIntegerOutputValue->setText(
            QStringLiteral("%1")
                .arg(static_cast<uint32_t>(value), m_digits, m_base, QLatin1Char('0'))
                .toUpper());
}

bool TFormInput::PrepareNumber(int radix, const std::string &text, int32_t minimum, int32_t maximum,
                               int32_t defaultValue, int timeoutSeconds)
{
    if (IsBusy())
        return false;
    LabelCaption->setText(QString::fromLatin1(text.c_str()));
    m_minimum = minimum;
    m_maximum = maximum;
    m_default = defaultValue;
    EditFieldValue->hide();
    iIntegerOutputValue->show();
    // When inputBase gives 0, the base, digit count and validator from the last request stay in
    // force.
    if (const int base = scriptview::inputBase(radix)) {
        m_base = base;
        m_digits = scriptview::inputDigits(radix, maximum);
        const QString digitClass = base == 16  ? QStringLiteral("[0-9A-Fa-f]")
                                   : base == 8 ? QStringLiteral("[0-7]")
                                               : QStringLiteral("-?[0-9]");
        // Decimal accepts an optional minus sign with up to 8 digits, or up to 9 digits without
        // one. Other bases accept up to m_digits digits of their own class; hex with 4 digits
        // gives "[0-9A-Fa-f]{0,4}".
        const QString pattern = base == 10 ? QStringLiteral("-?[0-9]{0,8}|[0-9]{0,9}")
                                           : QStringLiteral("%1{0,%2}").arg(digitClass).arg(m_digits);
        // The old validator is deleted before the new one takes its place. Each one is a child of
        // the dialog, so replaced validators would otherwise stay alive for as long as the dialog
        // does.
        delete iIntegerOutputValue->validator();
        iIntegerOutputValue->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
        // The number box accepts at most m_digits characters.
        iIntegerOutputValue->setMaxLength(m_digits);
    }
    showNumber(defaultValue);
    setTimeout(timeoutSeconds);
    m_textMode = false;
    m_answer = scriptview::answerCancelled;
    m_outcome = Outcome::Cancelled;
    return true;
}

bool TFormInput::Prepare(const std::string & /*fieldName*/, const std::string &value, const std::string &text,
                         int timeoutSeconds)
{
    if (IsBusy())
        return false;
    LabelCaption->setText(QString::fromLatin1(text.c_str()));
    EditFieldValue->setText(QString::fromLatin1(value.c_str()));
    iIntegerOutputValue->hide();
    EditFieldValue->show();
    setTimeout(timeoutSeconds);
    m_textMode = true;
    m_answer = scriptview::answerCancelled;
    m_outcome = Outcome::Cancelled;
    return true;
}

std::string TFormInput::GetText() const
{
    // Text is passed back as Latin-1 bytes, the same way it was put in.
    return EditFieldValue->text().toLatin1().toStdString();
}

bool TFormInput::numberValue(int32_t &value) const
{
    bool ok = false;
    // The text is read in the current base as a 64-bit value, then checked against the 32-bit
    // range before narrowing: hex "7F" reads as 127. Empty or unreadable text fails.
    const qlonglong typed = iIntegerOutputValue->text().toLongLong(&ok, m_base);
    if (!ok || typed < INT32_MIN || typed > INT32_MAX)
        return false;
    value = static_cast<int32_t>(typed);
    return true;
}

int32_t TFormInput::AskNumber(int radix, const std::string &text, int32_t minimum, int32_t maximum,
                              int32_t defaultValue, int timeoutSeconds)
{
    if (!PrepareNumber(radix, text, minimum, maximum, defaultValue, timeoutSeconds))
        return scriptview::answerCancelled;
    exec();
    return GetValue();
}

bool TFormInput::AskField(const std::string &fieldName, const std::string &value, const std::string &text,
                          int timeoutSeconds, int32_t &answer, std::string &newText)
{
    // A refused request leaves newText untouched, so the caller keeps its stored field text.
    if (!Prepare(fieldName, value, text, timeoutSeconds)) {
        answer = scriptview::answerCancelled;
        return false;
    }
    exec();
    answer = GetValue();
    newText = GetText();
    return true;
}

void TFormInput::ButtonOKClick()
{
    if (m_textMode) {
        // A text answer is always 0; the text itself is read back with GetText.
        m_answer = 0;
        m_outcome = Outcome::Answered;
        accept();
        return;
    }
    int32_t v = 0;
    // An unreadable or out-of-range number does not close the dialog. The default is put back and
    // selected, so the next typed character replaces it.
    if (!numberValue(v) || v > m_maximum || v < m_minimum) {
        m_messageBox.show(scriptview::inputRangeMessage(m_minimum, m_maximum), MessageBox::Icon::Error);
        showNumber(m_default);
        iIntegerOutputValue->setFocus();
        iIntegerOutputValue->selectAll();
        return;
    }
    m_answer = v;
    m_outcome = Outcome::Answered;
    accept();
}

void TFormInput::ButtonCancelClick()
{
    m_answer = scriptview::answerCancelled;
    m_outcome = Outcome::Cancelled;
    reject();
}

void TFormInput::TimerDisplayTimeoutTimer()
{
    m_answer = scriptview::answerTimedOut;
    m_outcome = Outcome::TimedOut;
    reject();
}

void TFormInput::showEvent(QShowEvent *event)
{
    // The visible field takes the focus with its text selected, so typing replaces the default.
    QLineEdit *field = m_textMode ? EditFieldValue : iIntegerOutputValue;
    field->setFocus();
    field->selectAll();
    ScriptPromptBase::showEvent(event);
}

void TFormInput::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter press OK from whichever widget has the focus, so the number check always
    // runs. Escape goes through Cancel's handler.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ButtonOK->setFocus();
        ButtonOK->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        ButtonCancel->setFocus();
        ButtonCancel->click();
        return;
    }
    ScriptPromptBase::keyPressEvent(event);
}
