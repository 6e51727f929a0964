/*
 * Lets the user pick the standard aspect code for an intelligent indicator from catalogue
 * mnemonics and previews it on a TEMI94xxMimic. LoadStaticSign takes the mnemonic and sets the
 * picture's header and footer, then fills the list. LoadDynamicSign selects the device's test or
 * acknowledged SET aspect. Each selection runs UpdateAspect, which writes EditSAC, the lantern
 * boxes and m_currentAspect and sets the picture. SetTestMode and SetIpMode must come before
 * loading, since the list, the header and the current aspect depend on them. After OK,
 * GetSacSelection reads the SAC back from EditSAC and asks the picture for the count-down from the
 * device's acknowledged SET.
 */
#include "forms/signs/TFormEMI94xxAspects.h"

#include "components/TAspectLookup.h"
#include "components/TEMI94xxMimic.h"
#include "core/catalogue/ConfigurationManager.h"
#include "devices/AspectFaceChoice.h"
#include "devices/DynamicEMI94xx.h"
#include "devices/StaticEMI94xx.h"
#include "forms/common/DialogKeys.h"
#include "forms/common/MessageBox.h"
#include "forms/common/QtMessageBox.h"
#include "widgets/Fonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

constexpr int fontPoints = 8;
constexpr int flashIntervalMs = 400;
constexpr int designCountDownSeconds = 5;
constexpr int reEndSeconds = 180;

// Sets the geometry and hands back the same pointer, so a widget can be created, placed and stored
// in one expression.
template <class T> T *placed(T *widget, int x, int y, int w, int h)
{
    widget->setGeometry(x, y, w, h);
    return widget;
}

// Text goes to the widgets as Latin-1 and is read back with toLatin1, so an entry keeps its bytes
// on the round trip through the combo box.
QString latin1(const std::string &text)
{
    return QString::fromLatin1(text.c_str());
}

} // namespace

TFormEMI94xxAspects::TFormEMI94xxAspects(QWidget *owner, const TAspectLookup *aspects, MessageBox *boxes)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_boxes(boxes)
{
    // With no box given, the dialog owns a QtMessageBox in m_ownBoxes, so m_boxes is never null
    // after construction and later calls use it unchecked.
    if (!m_boxes) {
        m_ownBoxes = std::make_unique<QtMessageBox>(this);
        m_boxes = m_ownBoxes.get();
    }
    setObjectName(QStringLiteral("FormEMI94xxAspects"));
    setWindowTitle(QStringLiteral("Set EMI94xx Aspect Selection"));
    setFont(fonts::design(fontPoints));
    setFixedSize(clientWidth, clientHeight);

    EMI94xxMimic = placed(new TEMI94xxMimic(this), 4, 4, 177, 162);
    EMI94xxMimic->SetLanternInt(flashIntervalMs);
    // Only a starting value: FillAspectList replaces it with the indicator type's default when the
    // catalogue knows the mnemonic.
    EMI94xxMimic->SetCountDownDelay(designCountDownSeconds);
    EMI94xxMimic->SetREENDDelay(reEndSeconds);
    EMI94xxMimic->SetActualAspectEnabled(true);
    EMI94xxMimic->SetAspectLookup(aspects);
    // The dialog shows the chosen aspect at once; it never counts down.
    EMI94xxMimic->SetCountDownEnabled(false);

    ButtonOK = placed(new QPushButton(QStringLiteral("OK"), this), 8, 180, 80, 25);
    ButtonOK->setDefault(true);
    ButtonCancel = placed(new QPushButton(QStringLiteral("Cancel"), this), 97, 180, 80, 25);

    const int x = 186;
    const int w = 125;
    auto *labelMnemonic = placed(new QLabel(QStringLiteral("&Mnemonic"), this), x, 4, w, 16);
    ComboBoxMnemonic = placed(new QComboBox(this), x, 20, w, 22);
    labelMnemonic->setBuddy(ComboBoxMnemonic);
    placed(new QLabel(QStringLiteral("SAC"), this), x, 48, w, 16);
    EditSAC = placed(new QLineEdit(this), x, 64, 60, 22);
    // Only UpdateAspect writes this field; it takes no focus or typing, so the SAC always comes
    // from a list entry.
    EditSAC->setReadOnly(true);
    EditSAC->setFocusPolicy(Qt::NoFocus);
    QPalette grey = EditSAC->palette();
    grey.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    EditSAC->setPalette(grey);
    CheckBoxAmb = placed(new QCheckBox(QStringLiteral("&Amber"), this), x, 96, w, 20);
    CheckBoxRed = placed(new QCheckBox(QStringLiteral("&Red"), this), x, 118, w, 20);
    CheckBoxAmb->setEnabled(false);
    CheckBoxRed->setEnabled(false);
    LabelF2 = placed(new QLabel(QStringLiteral("F2"), this), x, 150, 18, 16);
    CheckBoxAutoStatus = placed(new QCheckBox(QStringLiteral("A&uto Status"), this), x + 20, 148, w - 20, 20);

    // Connections come after every widget exists, since UpdateAspect touches EditSAC and the
    // lantern boxes.
    connect(ComboBoxMnemonic, &QComboBox::currentIndexChanged, this,
            &TFormEMI94xxAspects::ComboBoxMnemonicChange);
    connect(CheckBoxAutoStatus, &QCheckBox::toggled, this, &TFormEMI94xxAspects::CheckBoxAutoStatusClick);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormEMI94xxAspects::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    m_keys = new DialogKeys(this);
    m_keys->bind(Qt::Key_M, ComboBoxMnemonic);
    // F2 toggles the auto box through ActionAutoStatusExecute; the M key only moves focus to the
    // mnemonic list.
    m_keys->bindAction(Qt::Key_F2, CheckBoxAutoStatus, [this] { ActionAutoStatusExecute(); });
}

TFormEMI94xxAspects::~TFormEMI94xxAspects() = default;

void TFormEMI94xxAspects::centreOnOwner()
{
    // For an owner frame centred at (500, 400) and the 315 by 216 client, the dialog moves to
    // (343, 292). Without an owner it stays where it is.
    if (QWidget *owner = parentWidget())
        move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TFormEMI94xxAspects::SetTestMode(bool test)
{
    // The dialog is therefore centred each time the main window sets the mode.
    centreOnOwner();
    m_testMode = test;
    setWindowTitle(test ? QStringLiteral("Test EMI94xx Aspect Selection")
                        : QStringLiteral("Set EMI94xx Aspect Selection"));
    CheckBoxAutoStatus->setText(test ? QStringLiteral("A&uto Result") : QStringLiteral("A&uto Status"));
}

void TFormEMI94xxAspects::SetIpMode(bool ip)
{
    // Only read when LoadStaticSign builds the picture header, so it must be set before that call.
    m_ipMode = ip;
}

void TFormEMI94xxAspects::LoadStaticSign(const StaticSign *sign)
{
    // Any other sign type leaves mnemonic, header and footer as they were, yet the list is still
    // rebuilt for the stored mnemonic.
    if (auto *emi = dynamic_cast<const StaticEMI94xx *>(sign)) {
        m_mnemonic = emi->getMnemonic();
        EMI94xxMimic->SetStrHeader(
            latin1(aspectFaceChoice::pictureHeader(m_ipMode, emi->getAddress(), m_mnemonic)));
        // This picture shows the geographic address as it stands, "NOT SPECIFIED" included.
        EMI94xxMimic->SetStrFooter(latin1(emi->getGeographicAddress()));
    }
    FillAspectList();
}

void TFormEMI94xxAspects::LoadDynamicSign(const DynamicSign *sign)
{
    auto *emi = dynamic_cast<const DynamicEMI94xx *>(sign);
    // Replaced on every call, before the type check, so it always stands for the last sign loaded.
    m_device = AspectDeviceLocation::of(emi);
    if (!emi)
        return;
    m_currentAspect = m_testMode ? emi->getTestAspect() : emi->getAcknowledgedSetAspect();
    {
        // The blocker keeps ComboBoxMnemonicChange from firing here; UpdateAspect then runs once.
        // When findText finds nothing the index becomes -1 and no entry is shown.
        const QSignalBlocker block(ComboBoxMnemonic);
        ComboBoxMnemonic->setCurrentIndex(ComboBoxMnemonic->findText(latin1(m_currentAspect)));
    }
    UpdateAspect();
}

void TFormEMI94xxAspects::FillAspectList()
{
    const ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    // Without a catalogue type for the mnemonic the old entries and count-down delay stay;
    // UpdateAspect still runs.
    const auto type = catalogue->findIntelligentIndicator(m_mnemonic);
    if (type) {
        EMI94xxMimic->SetCountDownDelay(type->getDefaultCountDownDelay());
        const QSignalBlocker block(ComboBoxMnemonic);
        ComboBoxMnemonic->clear();
        // The entries depend on m_testMode, so the mode must be set before this call.
        for (const std::string &entry : aspectFaceChoice::emi94xxEntries(*catalogue, m_testMode))
            ComboBoxMnemonic->addItem(latin1(entry));
        // Reselects the aspect held from before the refill, with signals still blocked so
        // UpdateAspect below runs just once.
        ComboBoxMnemonic->setCurrentIndex(ComboBoxMnemonic->findText(latin1(m_currentAspect)));
    }
    UpdateAspect();
}

void TFormEMI94xxAspects::setLanternBoxes(bool amber, bool red)
{
    // The boxes only show the entry's lanterns: enabled just while they are set.
    CheckBoxAmb->setEnabled(true);
    CheckBoxRed->setEnabled(true);
    CheckBoxAmb->setChecked(amber);
    CheckBoxRed->setChecked(red);
    CheckBoxAmb->setEnabled(false);
    CheckBoxRed->setEnabled(false);
}

void TFormEMI94xxAspects::UpdateAspect()
{
    const std::string entry = ComboBoxMnemonic->currentText().toLatin1().toStdString();
    std::string message;
    int delay = 0;
    if (m_testMode && entry == aspectFaceChoice::heaterAndLanterns) {
        EditSAC->setText(QStringLiteral("0"));
        setLanternBoxes(false, false);
        m_currentAspect = entry;
        // The heater and lanterns test has no aspect of its own: the picture shows OFF.
        EMI94xxMimic->SetAspect(1, TEMI94xxMimic::lsEMI94xxOff, delay, message);
        return;
    }
    aspectFaceChoice::Emi94xxChoice choice;
    // When the catalogue has no choice for the entry nothing changes: m_currentAspect keeps the
    // previous entry, so hasValidChoice reports false for the new one.
    if (!aspectFaceChoice::emi94xxChoice(*ConfigurationManager::getInstance(), m_testMode, entry, choice))
        return;
    EditSAC->setText(QString::number(choice.sac));
    setLanternBoxes(choice.amber, choice.red);
    m_currentAspect = entry;
    // Amber wins when both are set: amber and red true gives lsEMI94xxAmber; neither set gives
    // lsEMI94xxOff.
    const auto lanterns = choice.amber ? TEMI94xxMimic::lsEMI94xxAmber
                          : choice.red ? TEMI94xxMimic::lsEMI94xxRed
                                       : TEMI94xxMimic::lsEMI94xxOff;
    // A refused aspect only raises an information box; EditSAC and m_currentAspect already hold
    // the entry.
    if (!EMI94xxMimic->SetAspect(choice.sac, lanterns, delay, message))
        m_boxes->show(message, MessageBox::Icon::Information);
}

void TFormEMI94xxAspects::GetSacSelection(int &sac, int &countDownDelay)
{
    sac = 0;
    aspectFaceChoice::readNumber(EditSAC->text().toLatin1().toStdString(), sac);
    // The start point is the acknowledged SET of the device registered where the loaded one
    // stood; a device that has gone since counts as showing OFF.
    int from = 1;
    if (auto *device = dynamic_cast<const DynamicEMI94xx *>(m_device.find())) {
        const auto combination =
            ConfigurationManager::getInstance()->findAspectLanCombination(device->getAcknowledgedSetAspect());
        if (combination)
            from = combination->getCode();
    }
    m_countDownDelay = 0;
    EMI94xxMimic->CountdownDelay(from, sac, m_countDownDelay);
    // The result also stays in m_countDownDelay, where lastCountDownDelay reads it after this
    // call.
    countDownDelay = m_countDownDelay;
}

bool TFormEMI94xxAspects::hasValidChoice() const
{
    // An entry must be chosen, and UpdateAspect must have applied exactly that entry; a refused
    // catalogue lookup leaves m_currentAspect behind the list and fails here. The SAC field must
    // also parse as a number.
    if (ComboBoxMnemonic->currentIndex() < 0 ||
        m_currentAspect != ComboBoxMnemonic->currentText().toLatin1().toStdString())
        return false;
    int sac = 0;
    return aspectFaceChoice::readNumber(EditSAC->text().toLatin1().toStdString(), sac);
}

void TFormEMI94xxAspects::ActionAutoStatusExecute()
{
    CheckBoxAutoStatus->setFocus(Qt::ShortcutFocusReason);
    // setChecked emits toggled, so CheckBoxAutoStatusClick also runs; both leave m_autoStatus
    // equal to the box.
    CheckBoxAutoStatus->setChecked(!CheckBoxAutoStatus->isChecked());
    m_autoStatus = CheckBoxAutoStatus->isChecked();
}

void TFormEMI94xxAspects::CheckBoxAutoStatusClick()
{
    m_autoStatus = CheckBoxAutoStatus->isChecked();
}

void TFormEMI94xxAspects::ComboBoxMnemonicChange()
{
    UpdateAspect();
}

void TFormEMI94xxAspects::FormShow()
{
    // Runs on every show through showEvent, so the mnemonic list has the focus whenever the dialog
    // opens.
    ComboBoxMnemonic->setFocus(Qt::OtherFocusReason);
}

void TFormEMI94xxAspects::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormEMI94xxAspects::ButtonOKClick()
{
    // ButtonOK is the default button, so Enter meets the same check in accept as a click.
    accept();
}

void TFormEMI94xxAspects::accept()
{
    // Without a chosen entry the SAC field is empty and there is nothing to send.
    if (!hasValidChoice()) {
        m_boxes->show(noAspectMessage, MessageBox::Icon::Information);
        return;
    }
    QDialog::accept();
}
