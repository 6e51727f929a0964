#include "forms/tools/TFormSelMode.h"
#include "widgets/Fonts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int fontPointSize = 8;

// Checks or unchecks one button of the group; Qt keeps the checked button of an exclusive group
// checked unless its exclusiveness is taken off for the moment.
void setRadio(QRadioButton *button, bool checked)
{
    if (checked) {
        button->setChecked(true);
        return;
    }
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

} // namespace

TFormSelMode::TFormSelMode(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Select Link"));
    setFixedSize(clientWidth, clientHeight);
    setFont(fonts::design(fontPointSize));
    auto *group = new QGroupBox(QStringLiteral(" Link Selection "), this);
    RadioButtonTPRSIGN = new QRadioButton(QStringLiteral("Transponder - SIGN Link"), group);
    RadioButtonIPSSSIGN = new QRadioButton(QStringLiteral("Subsystem - SIGN IP Link"), group);
    RadioButtonLCCTPR = new QRadioButton(QStringLiteral("LCC - Transponder Link"), group);
    RadioButtonTPRSIGN->setChecked(true);
    auto *choices = new QVBoxLayout(group);
    for (QRadioButton *b : {RadioButtonTPRSIGN, RadioButtonIPSSSIGN, RadioButtonLCCTPR})
        choices->addWidget(b);

    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setDefault(true);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    buttons->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);
}

void TFormSelMode::SetLccTprAvailable(bool available)
{
    m_lccAvailable = available;
}

void TFormSelMode::SetIpSsSignAvailable(bool available)
{
    m_ipAvailable = available;
}

void TFormSelMode::SetIpSsSignChecked(bool checked)
{
    m_ipChecked = checked;
}

void TFormSelMode::SetTprSignChecked(bool checked)
{
    m_tprChecked = checked;
}

bool TFormSelMode::IsLccTprChecked() const
{
    return RadioButtonLCCTPR->isChecked();
}

bool TFormSelMode::IsIpSsSignChecked() const
{
    return RadioButtonIPSSSIGN->isChecked();
}

void TFormSelMode::FormShow()
{
    // One group: a button checked later unchecks the others.
    RadioButtonLCCTPR->setEnabled(m_lccAvailable);
    setRadio(RadioButtonLCCTPR, m_lccAvailable);
    RadioButtonIPSSSIGN->setEnabled(m_ipAvailable);
    // Set either way, so that the last showing's answer is not preselected again; a choice that is
    // not offered is never the answer.
    setRadio(RadioButtonIPSSSIGN, m_ipChecked && m_ipAvailable);
    setRadio(RadioButtonTPRSIGN, m_tprChecked && !m_ipAvailable);
    // The focus rests on the choice that is checked; with neither of the other two checked it rests
    // on the transponder link, which is then the choice and is shown checked. So the choice always
    // stands where the focus is: the arrow keys move both together, and Enter or OK takes the link
    // that is shown checked.
    QRadioButton *focus = RadioButtonTPRSIGN;
    if (RadioButtonLCCTPR->isChecked())
        focus = RadioButtonLCCTPR;
    else if (RadioButtonIPSSSIGN->isChecked())
        focus = RadioButtonIPSSSIGN;
    else
        setRadio(RadioButtonTPRSIGN, true);
    focus->setFocus();
}

void TFormSelMode::prepare(const Offer &offer)
{
    SetLccTprAvailable(offer.lccAvailable);
    SetIpSsSignAvailable(offer.ipAvailable);
    SetIpSsSignChecked(offer.preselected == IpSign);
    SetTprSignChecked(offer.preselected == TprSign);
}

int TFormSelMode::chooseLink(const Offer &offer)
{
    prepare(offer);
    if (exec() != QDialog::Accepted)
        return Cancelled;
    // The LCC choice is asked first, then the IP choice; neither is the transponder link.
    if (IsLccTprChecked())
        return LccTpr;
    if (IsIpSsSignChecked())
        return IpSign;
    return TprSign;
}

void TFormSelMode::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormSelMode::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
