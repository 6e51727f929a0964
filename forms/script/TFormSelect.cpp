/*
 * A modal pick list: Reset empties the combo box and shrinks the dialog to its narrowest layout,
 * AddItem and AddItemObject append entries and widen it whenever a longer text arrives, and
 * showEvent applies the preselected index when the dialog opens. The caller reads the choice
 * afterwards through GetSelectedIndex or GetSelectedObject. The Auto Result check box, which Reset
 * hides, keeps its state in m_autoResult across resets.
 */
#include "forms/script/TFormSelect.h"

#include "script/ScriptViewRules.h"
#include "widgets/Fonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QVariant>

namespace {
// The frame of the original window around its client area.
constexpr int borderWidth = 8;
constexpr int clientHeight = 88;
} // namespace

TFormSelect::TFormSelect(QWidget *owner)
    : QDialog(owner,
              Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint)
{
    QFont font = fonts::design();
    setFont(font);
    ComboBoxSelection = new QComboBox(this);
    ButtonOK = new QPushButton(QStringLiteral("&OK"), this);
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    CheckBoxAutoResult = new QCheckBox(QStringLiteral("Auto &Result"), this);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckBoxAutoResult, &QCheckBox::clicked, this, [this] { CheckBoxAutoResultClick(); });
    Reset();
}

// Sets the fixed client size from the outer width minus the frame; the combo box keeps its current
// vertical position, which Reset puts at 30.
void TFormSelect::placeControls(int comboWidth, int dialogWidth, int buttonLeft)
{
    m_dialogWidth = dialogWidth;
    setFixedSize(dialogWidth - borderWidth, clientHeight);
    ComboBoxSelection->setGeometry(8, ComboBoxSelection->y(), comboWidth, 24);
    ButtonOK->setGeometry(buttonLeft, 12, 75, 26);
    ButtonCancel->setGeometry(buttonLeft, 48, 75, 26);
    CheckBoxAutoResult->setGeometry(8, 52, 100, 22);
}

void TFormSelect::Reset()
{
    ComboBoxSelection->clear();
    ComboBoxSelection->move(8, 30);
    // Starting at 7 gives the minimum width, so item texts of 7 characters or fewer never widen
    // the dialog.
    m_longestItem = 7;
    const scriptview::SelectWidths widths = scriptview::selectWidths(m_longestItem);
    placeControls(widths.combo, widths.dialog, widths.buttonLeft);
    setWindowTitle(QString());
    m_preselected = 0;
    CheckBoxAutoResult->hide();
    // m_autoResult survives the reset, so the box shows the last choice whenever a caller shows it
    // again.
    CheckBoxAutoResult->setChecked(m_autoResult);
}

void TFormSelect::SetCaption(const std::string &text)
{
    setWindowTitle(QString::fromLatin1(text.c_str()));
}

void TFormSelect::AddItem(const std::string &text)
{
    AddItemObject(text, nullptr);
}

void TFormSelect::AddItemObject(const std::string &text, QWidget *window)
{
    // The window is stored as the item's data; AddItem stores null here, so GetSelectedObject
    // returns null for such items.
    ComboBoxSelection->addItem(QString::fromLatin1(text.c_str()),
                               QVariant::fromValue(static_cast<QObject *>(window)));
    if (static_cast<int>(text.size()) > m_longestItem) {
        m_longestItem = static_cast<int>(text.size());
        FitWidth();
    }
}

int TFormSelect::GetSelectedIndex() const
{
    return ComboBoxSelection->currentIndex();
}

QWidget *TFormSelect::GetSelectedObject() const
{
    // qobject_cast also yields null when nothing is selected, since currentData is then an invalid
    // variant.
    return qobject_cast<QWidget *>(ComboBoxSelection->currentData().value<QObject *>());
}

void TFormSelect::FitWidth()
{
    const scriptview::SelectWidths widths = scriptview::selectWidths(m_longestItem);
    placeControls(widths.combo, widths.dialog, widths.buttonLeft);
}

void TFormSelect::CheckBoxAutoResultClick()
{
    m_autoResult = CheckBoxAutoResult->isChecked();
}

void TFormSelect::showEvent(QShowEvent *event)
{
    // A preselection the list does not hold (negative, or one kept from a longer list) shows the
    // first item, so that OK never answers without a selection.
    const bool held = m_preselected >= 0 && m_preselected < ComboBoxSelection->count();
    ComboBoxSelection->setCurrentIndex(held ? m_preselected : 0);
    ComboBoxSelection->setFocus();
    QDialog::showEvent(event);
}
