/*
 * Asks which link to use. prepare enables the LCC and IP buttons and checks the preselected one
 * from an Offer, exec shows the dialog, and choice reads the result. chooseLink runs these three
 * steps in that order.
 */
#include "forms/TFormSelMode.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

// The transponder button is never disabled, and the three are exclusive as siblings inside the
// group box.
TFormSelMode::TFormSelMode(QWidget *parent)
    : QDialog(parent), m_tpr(new QRadioButton(QStringLiteral("Transponder - SIGN Link"))),
      m_ip(new QRadioButton(QStringLiteral("Subsystem - SIGN IP Link"))),
      m_lcc(new QRadioButton(QStringLiteral("LCC - Transponder Link")))
{
    setWindowTitle(QStringLiteral("Select Link"));
    auto *group = new QGroupBox(this);
    auto *choices = new QVBoxLayout(group);
    for (QRadioButton *b : {m_tpr, m_ip, m_lcc})
        choices->addWidget(b);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

void TFormSelMode::prepare(const Offer &offer)
{
    m_lcc->setEnabled(offer.lccAvailable);
    m_ip->setEnabled(offer.ipAvailable);
    // None chosen: the three leave their group exclusive only while one is set.
    for (QRadioButton *b : {m_tpr, m_ip, m_lcc}) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    // A preselection that matches none of the three leaves every button unchecked.
    if (offer.preselected == LccTpr)
        m_lcc->setChecked(true);
    else if (offer.preselected == IpSign)
        m_ip->setChecked(true);
    else if (offer.preselected == TprSign)
        m_tpr->setChecked(true);
}

// A checked button counts only while it is enabled, and LCC is tested before IP. Anything else,
// including no button checked at all, gives TprSign.
int TFormSelMode::choice() const
{
    if (m_lcc->isChecked() && m_lcc->isEnabled())
        return LccTpr;
    if (m_ip->isChecked() && m_ip->isEnabled())
        return IpSign;
    return TprSign;
}

int TFormSelMode::chooseLink(const Offer &offer)
{
    prepare(offer);
    // Any result other than Accepted, such as Cancel or closing the window, gives Cancelled.
    return exec() == QDialog::Accepted ? choice() : Cancelled;
}
