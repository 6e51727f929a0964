/*
 * Asks which protocol a sign type code should use (TR2095 set, VMS multi-message or VMS CIE) and
 * can remember the answer per code. confirmSignType fills the prompt, the Apply to All caption and
 * the multi-message permission from the question, stores the code, then runs exec. The show that
 * exec triggers calls FormShow, which puts the choice back to TR2095 and clears Apply to All. On
 * OK with Apply to All ticked, the choice is kept under the code for GetRememberedType until
 * ResetRememberedTypes.
 */
#include "forms/signs/TFormSignTypeConfirm.h"

#include "forms/common/AlwaysOnTop.h"
#include "widgets/Fonts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr int fontPointSize = 8;
// The codes that are never multi-message signs.
constexpr int noMultiMessageCodes[] = {216, 221};
} // namespace

TFormSignTypeConfirm::TFormSignTypeConfirm(QWidget *parent)
    : QDialog(parent), Label1(new QLabel(this)),
      TR2095(new QRadioButton(QStringLiteral("&TR2095 (Set Protocol)"))),
      VMS_MM(new QRadioButton(QStringLiteral("VMS &MM (Multi-Message Protocol)"))),
      VMS_CIE(new QRadioButton(QStringLiteral("VMS &CIE (Set Protocol)"))),
      ApplyToAll(new QCheckBox(QStringLiteral("&Apply to All"), this)),
      OKBtn(new QPushButton(QStringLiteral("OK"), this)),
      Cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Sign Type Confirm"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setFont(fonts::design(fontPointSize));
    setFixedSize(clientWidth, clientHeight);
    OKBtn->setDefault(true);

    // The prompt across the top, the choices with Apply to All below them, OK and Cancel beside.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(2);
    layout->addWidget(Label1);
    auto *middle = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *group = new QGroupBox(QStringLiteral("Type Selection"), this);
    auto *choices = new QVBoxLayout(group);
    choices->setContentsMargins(6, 2, 6, 2);
    choices->setSpacing(0);
    // Putting the buttons in the group's layout makes them children of the group, so they are
    // exclusive among themselves.
    for (QRadioButton *button : {TR2095, VMS_MM, VMS_CIE})
        choices->addWidget(button);
    left->addWidget(group);
    left->addWidget(ApplyToAll);
    middle->addLayout(left, 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {OKBtn, Cancel})
        button->setFixedWidth(64);
    buttons->addWidget(OKBtn);
    buttons->addWidget(Cancel);
    buttons->addStretch();
    middle->addLayout(buttons);
    layout->addLayout(middle, 1);

    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    addAlwaysOnTopItem(this);
    // FormShow sets this again on every show, so each prompt starts from TR2095.
    TR2095->setChecked(true);
}

void TFormSignTypeConfirm::SetSignTypeCode(int code)
{
    m_code = code;
}

std::string TFormSignTypeConfirm::GetRememberedType(int code)
{
    return m_remembered[code];
}

void TFormSignTypeConfirm::ResetRememberedTypes()
{
    m_code = 0;
    m_remembered.clear();
}

std::string TFormSignTypeConfirm::checkedType() const
{
    // A multi-message choice counts only while its button is enabled; otherwise the CIE check runs
    // and the set choice is the fallback.
    if (VMS_MM->isChecked() && VMS_MM->isEnabled())
        return multiMessageChoice;
    if (VMS_CIE->isChecked())
        return cieChoice;
    return setChoice;
}

void TFormSignTypeConfirm::FormShow()
{
    bool allowed = m_multiMessageAllowed;
    // Each listed code forces false, e.g. m_code 216 disables VMS MM even when the question allows
    // multi-message.
    for (int code : noMultiMessageCodes)
        allowed = allowed && code != m_code;
    VMS_MM->setEnabled(allowed);
    TR2095->setChecked(true);
    TR2095->setFocus(Qt::OtherFocusReason);
    ApplyToAll->setChecked(false);
}

void TFormSignTypeConfirm::OKBtnClick()
{
    // Without Apply to All nothing is stored; the key is the code last set through
    // SetSignTypeCode.
    if (ApplyToAll->isChecked())
        m_remembered[m_code] = checkedType();
    accept();
}

SignTypeChooser::Answer TFormSignTypeConfirm::confirmSignType(const Question &question)
{
    // The prompt's line breaks are CR and LF pairs; a lone CR would show as a blank.
    Label1->setText(QString::fromStdString(question.label).remove(QLatin1Char('\r')));
    ApplyToAll->setText(QString::fromStdString(question.applyToAllCaption));
    m_multiMessageAllowed = question.multiMessageAllowed;
    SetSignTypeCode(question.code);
    Answer answer;
    answer.confirmed = exec() == QDialog::Accepted;
    // Put back to true after exec so a later show outside confirmSignType does not keep this
    // question's restriction.
    m_multiMessageAllowed = true;
    if (answer.confirmed) {
        // Read after exec so the choice reflects what FormShow reset and the user then picked.
        answer.choice = checkedType();
        answer.applyToAll = ApplyToAll->isChecked();
    }
    return answer;
}

void TFormSignTypeConfirm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs after the base handler on every show, so no earlier selection carries over.
    FormShow();
}
