#include "forms/signs/TFormSetMS3Base.h"

#include "components/TMS3Mimic.h"
#include "core/base/Utilities.h"
#include "core/catalogue/ConfigurationManager.h"
#include "devices/AspectFaceChoice.h"
#include "devices/DynamicMS3.h"
#include "devices/StaticTwoPartSign.h"
#include "forms/common/DialogKeys.h"
#include "forms/common/MessageBox.h"
#include "forms/signs/TextSignComposer.h"
#include "widgets/Fonts.h"
#include "widgets/IntegerField.h"
#include "widgets/Spinner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace TextSignMessage;

namespace {

constexpr int clientWidth = 557;
constexpr int clientHeight = 382;
constexpr int editLineCount = 3;
constexpr int fontPoints = 8;
constexpr int numberWidth = 40;
constexpr const char *notSpecified = "NOT SPECIFIED";
constexpr const char *offAspect = "OFF";

} // namespace

TFormSetMS3Base::TFormSetMS3Base(QWidget *parent, const TBS4730LookUp *map, MessageBox *boxes,
                                 TMS3Mimic *mimic, const QString &msgLanKey, const QString &autoKey)
    : QDialog(parent), m_composer(new TextSignComposer(this, editLineCount, map)),
      GroupBoxEMS(new QGroupBox(QStringLiteral("EMS"), this)),
      GroupBoxPreDef(new QGroupBox(QStringLiteral(" Pre Def Msg && Special Char "), this)),
      GroupBoxEMI(new QGroupBox(QStringLiteral("EMI"), this)),
      CheckBoxMsgLan(new QCheckBox(QStringLiteral("&Msg Lanterns"), this)),
      CheckBoxAutoStatus(new QCheckBox(QStringLiteral("A&uto Status"), this)),
      ComboBoxMnemonic(new QComboBox(this)), EditSAC(new QLineEdit(this)),
      CheckBoxAmb(new QCheckBox(QStringLiteral("&Amber"), this)),
      CheckBoxRed(new QCheckBox(QStringLiteral("&Red"), this)),
      ButtonOK(new QPushButton(QStringLiteral("OK"), this)),
      ButtonCancel(new QPushButton(QStringLiteral("Cancel"), this)), m_keys(new DialogKeys(this)),
      m_mimic(mimic), m_emiLayout(new QGridLayout(GroupBoxEMI)), m_map(map), m_boxes(boxes)
{
    setWindowTitle(QStringLiteral("Set MS3 Sign"));
    setFont(fonts::design(fontPoints));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setFixedSize(clientWidth, clientHeight);
    m_mimic->setParent(this);
    m_mimic->setObjectName(QStringLiteral("MS3Mimic"));
    m_mimic->SetBS4730Lookup(map);
    ComboBoxMnemonic->setObjectName(QStringLiteral("ComboBoxMnemonic"));
    EditSAC->setObjectName(QStringLiteral("EditSAC"));
    EditSAC->setReadOnly(true);
    EditSAC->setFocusPolicy(Qt::NoFocus);
    CheckBoxAmb->setObjectName(QStringLiteral("CheckBoxAmb"));
    CheckBoxRed->setObjectName(QStringLiteral("CheckBoxRed"));
    CheckBoxMsgLan->setObjectName(QStringLiteral("CheckBoxMsgLan"));
    CheckBoxAutoStatus->setObjectName(QStringLiteral("CheckBoxAutoStatus"));
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));

    TextSignComposer &c = *m_composer;
    c.fixedMessageLines = [this](FixedMessage message) { return fixedMessage(message); };
    c.onChanged = [this] { UpdatePreview(); };
    // A step of the number goes into the slot at once.
    c.onNumberStepped = [this](int number) { m_memory.current().number = number; };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    // The picture keeps the size of its sign; the controls take the room below it.
    m_mimic->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(m_mimic, 0, Qt::AlignHCenter);
    auto *lower = new QHBoxLayout;
    lower->setSpacing(4);
    layout->addLayout(lower, 1);
    c.LabelEdit->setBuddy(c.EditLine[0]);
    for (QComboBox *list : {c.ComboBoxFixedMessages, c.ComboBoxSpecialChar, ComboBoxMnemonic})
        list->setMinimumContentsLength(4);
    c.iIntegerOutputMsgNo->setMaximumWidth(numberWidth);

    auto *ems = new QGridLayout(GroupBoxEMS);
    ems->addWidget(c.LabelEdit, 0, 0, 1, 2);
    for (int i = 0; i < editLineCount; ++i)
        ems->addWidget(c.EditLine[i], i + 1, 0, 1, 2);
    ems->addWidget(c.ComboBoxFixedMessages, editLineCount + 1, 0, 1, 2);
    ems->addWidget(new QLabel(QStringLiteral("F3"), this), editLineCount + 2, 0);
    ems->addWidget(c.CheckBoxCapLock, editLineCount + 2, 1);
    lower->addWidget(GroupBoxEMS, 3);

    auto *predef = new QGridLayout(GroupBoxPreDef);
    predef->addWidget(new QLabel(QStringLiteral("F4"), this), 0, 0);
    predef->addWidget(c.CheckBoxRecallMsg, 0, 1);
    auto *number = new QHBoxLayout;
    number->addWidget(c.iIntegerOutputMsgNo);
    number->addWidget(c.OvcSpinnerStoredMsg);
    predef->addLayout(number, 1, 0, 1, 2);
    auto *special = new QLabel(QStringLiteral("F5  Special/Test Chrs"), this);
    special->setWordWrap(true);
    predef->addWidget(special, 2, 0, 1, 2);
    predef->addWidget(c.ComboBoxSpecialChar, 3, 0, 1, 2);
    lower->addWidget(GroupBoxPreDef, 3);
    for (QGridLayout *grid : {ems, predef, m_emiLayout}) {
        grid->setContentsMargins(4, 4, 4, 4);
        grid->setSpacing(3);
    }

    auto *options = new QGridLayout;
    options->addWidget(new QLabel(msgLanKey, this), 0, 0);
    options->addWidget(CheckBoxMsgLan, 0, 1);
    options->addWidget(new QLabel(autoKey, this), 1, 0);
    options->addWidget(CheckBoxAutoStatus, 1, 1);
    options->addWidget(ButtonOK, 2, 0, 1, 2);
    options->addWidget(ButtonCancel, 3, 0, 1, 2);
    lower->addLayout(options, 3);
    lower->addWidget(GroupBoxEMI, 5);

    connect(ButtonOK, &QPushButton::clicked, this, &TFormSetMS3Base::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckBoxMsgLan, &QCheckBox::toggled, this, [this] { ActionMsgLanExecute(); });
    connect(CheckBoxAutoStatus, &QCheckBox::toggled, this, [this](bool on) { m_autoStatus = on; });
    connect(c.CheckBoxCapLock, &QCheckBox::toggled, this, [this](bool on) { m_txCaps = on; });

    m_keys->bind(Qt::Key_F2, c.EditLine[0], [this] { m_composer->ActionEditExecute(); });
    m_keys->bind(Qt::Key_F3, c.CheckBoxCapLock);
    m_keys->bind(Qt::Key_F4, c.CheckBoxRecallMsg);
    m_keys->bind(Qt::Key_F5, c.ComboBoxSpecialChar);
    m_keys->bind(Qt::Key_F6, ComboBoxMnemonic);
    const int msgLan = msgLanKey == QStringLiteral("F7") ? Qt::Key_F7 : Qt::Key_F10;
    const int autoStatus = autoKey == QStringLiteral("F8") ? Qt::Key_F8 : Qt::Key_F11;
    m_keys->bind(msgLan, CheckBoxMsgLan);
    m_keys->bind(autoStatus, CheckBoxAutoStatus);
    c.rebuildSpecialChars(static_cast<int>(specialCharacterCodes.size()));
}

TFormSetMS3Base::~TFormSetMS3Base() = default;

void TFormSetMS3Base::SetTestMode(bool test)
{
    m_testMode = test;
    if (test)
        setWindowTitle(QStringLiteral("Test MS3 Aspect Selection"));
    CheckBoxAutoStatus->setText(test ? QStringLiteral("A&uto Result") : QStringLiteral("A&uto Status"));
}

void TFormSetMS3Base::loadTextPart(const StaticTwoPartSign &sign)
{
    m_signMnemonic = sign.getMnemonic();
    m_emiMnemonic = sign.getEmiMnemonic();
    m_emiAddress = sign.getEmiAddress();
    m_memory.select(MessageMemoryKey::of(sign));
    std::string header;
    if (m_ipMode)
        header = m_signMnemonic + " (" + m_emiMnemonic + ")";
    else
        header = toOctal3(sign.getAddress()) + " " + m_signMnemonic + " (" +
                 toOctal3(static_cast<uint16_t>(m_emiAddress)) + " " + m_emiMnemonic + ")";
    m_mimic->SetStrHeader(QString::fromStdString(header));
    const std::string footer = sign.getGeographicAddress();
    m_mimic->SetStrFooter(footer == notSpecified ? QString() : QString::fromStdString(footer));
    const auto type = ConfigurationManager::getInstance()->findMS3Sign(m_signMnemonic);
    if (type != nullptr) {
        m_composer->setSignLines(type->getLines());
        m_mimic->SetCharsPerLine(type->getWidth());
        m_mimic->SetCharLines(type->getLines());
    }
    m_composer->applyEnabling();
}

void TFormSetMS3Base::loadDynamicText(const DynamicMS3 &sign)
{
    TextSlot &slot = m_memory.current();
    if (sign.isMultiMessageComplete()) {
        std::vector<std::string> lines = {slot.lines[0], slot.lines[1],
                                          m_composer->signLines() > 2 ? slot.lines[2]
                                                                      : m_composer->lineTexts()[2]};
        m_composer->setLineTexts(lines);
        if (slot.recall)
            m_composer->setNumber(slot.number);
        m_composer->CheckBoxRecallMsg->setChecked(slot.recall);
    } else {
        m_composer->setLineTexts({});
        slot.recall = false;
        m_composer->ComboBoxFixedMessages->setCurrentIndex(0);
    }
    CheckBoxMsgLan->setChecked(sign.getMultiMessageLanterns());
}

bool TFormSetMS3Base::CheckLineSpaces() const
{
    return m_composer->CheckLineSpaces();
}

std::string TFormSetMS3Base::ComposeText() const
{
    return m_composer->ComposeText();
}

bool TFormSetMS3Base::isRecallMsgChecked() const
{
    return m_composer->isRecall();
}

bool TFormSetMS3Base::GetMessageSelection(uint8_t &lanterns, std::string &message) const
{
    if (!CheckLineSpaces())
        return false;
    lanterns = messageLanterns();
    message = m_txCaps ? toUpperAscii(ComposeText()) : ComposeText();
    return true;
}

void TFormSetMS3Base::GetRecallSelection(uint8_t &lanterns, uint8_t &message) const
{
    lanterns = messageLanterns();
    message = recallCode(m_composer->number());
}

void TFormSetMS3Base::ClearMessages()
{
    m_memory.clear();
    m_composer->CheckBoxRecallMsg->setChecked(false);
    m_composer->setLineTexts({});
    m_composer->ComboBoxFixedMessages->setCurrentIndex(0);
    m_lastAspect = offAspect;
}

void TFormSetMS3Base::ActionRecallMsgExecute()
{
    m_composer->CheckBoxRecallMsg->toggle();
}

int TFormSetMS3Base::lanternState(bool messageLanternsShown) const
{
    if (CheckBoxAmb->isChecked())
        return TMS3Mimic::lsMS3Amber;
    if (CheckBoxRed->isChecked())
        return TMS3Mimic::lsMS3Red;
    if (messageLanternsShown && CheckBoxMsgLan->isChecked())
        return TMS3Mimic::lsMS3Amber;
    return TMS3Mimic::lsMS3Off;
}

void TFormSetMS3Base::ActionMsgLanExecute()
{
    m_mimic->SetLanternState(
        static_cast<TMS3Mimic::MS3LanternState>(lanternState(messageLanternsClickAllowed())));
}

void TFormSetMS3Base::setMimicState(int displayState)
{
    switch (displayState) {
    case displayTextAndEmi:
        m_mimic->SetMS3State(TMS3Mimic::MS3Both);
        break;
    case displayTextOnly:
        m_mimic->SetMS3State(TMS3Mimic::MS3AllText);
        break;
    case displayEmiOnly:
        m_mimic->SetMS3State(TMS3Mimic::MS3PartEMI);
        break;
    default:
        m_mimic->SetMS3State(TMS3Mimic::MS3Off);
        break;
    }
}

void TFormSetMS3Base::UpdatePreview()
{
    if (m_testMode) {
        m_mimic->SetMS3State(TMS3Mimic::MS3PartEMI);
        return;
    }
    m_mimic->Clear();
    std::vector<std::string> lines = m_composer->lineTexts();
    m_displayState = ms3DisplayState(indicatorChosen(), m_composer->isRecall(), m_composer->number(), lines);
    setMimicState(m_displayState);
    const std::vector<std::string> shown = splitLines(toUpperAscii(ComposeText()));
    for (size_t i = 0; i < shown.size() && i < 4; ++i)
        m_mimic->SetLine(static_cast<int>(i), shown[i]);
    m_mimic->SetLanternState(static_cast<TMS3Mimic::MS3LanternState>(lanternState(messageLanternsAllowed())));
}

void TFormSetMS3Base::EnableTextPart(bool enable)
{
    GroupBoxEMS->setEnabled(enable);
    GroupBoxPreDef->setEnabled(enable);
    CheckBoxMsgLan->setEnabled(enable);
    m_composer->CheckBoxCapLock->setEnabled(enable);
    m_composer->CheckBoxRecallMsg->setEnabled(enable);
    m_composer->ComboBoxSpecialChar->setEnabled(enable);
    m_composer->applyEnabling(enable);
    m_composer->iIntegerOutputMsgNo->setEnabled(enable);
    m_composer->OvcSpinnerStoredMsg->setEnabled(enable);
}

void TFormSetMS3Base::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormSetMS3Base::FormShow()
{
    m_composer->CheckBoxRecallMsg->setChecked(m_memory.current().recall);
    CheckBoxAutoStatus->setChecked(m_autoStatus);
    m_composer->CheckBoxCapLock->setChecked(m_txCaps);
    if (m_testMode) {
        m_mimic->SetMS3State(TMS3Mimic::MS3PartEMI);
        EnableTextPart(false);
        EnableIndicatorPart(true);
        ComboBoxMnemonic->setFocus();
        return;
    }
    m_composer->rebuildSpecialChars(static_cast<int>(specialCharacterCodes.size()));
    setMimicState(m_displayState);
    const QString caption = windowTitle();
    const bool text = caption == QStringLiteral("Set MS3 Sign - EMI & EMS") ||
                      caption == QStringLiteral("Set MS3 Sign - EMS only");
    const bool emi = caption == QStringLiteral("Set MS3 Sign - EMI & EMS") ||
                     caption == QStringLiteral("Set MS3 Sign - EMI only");
    EnableTextPart(text);
    EnableIndicatorPart(emi);
    if (m_composer->isRecall() && m_composer->CheckBoxRecallMsg->isEnabled())
        m_composer->OvcSpinnerStoredMsg->setFocus();
    else if (m_composer->EditLine[0]->isEnabled()) {
        m_composer->EditLine[0]->setFocus();
        m_composer->setCurrentLine(1);
    } else
        ComboBoxMnemonic->setFocus();
    UpdatePreview();
}

void TFormSetMS3Base::ButtonOKClick()
{
    if (!CheckLineSpaces()) {
        if (m_boxes)
            m_boxes->show(blankEdgesMessage, MessageBox::Icon::Warning);
        return;
    }
    if ((m_testMode || GroupBoxEMI->isEnabled()) && !indicatorChoiceValid()) {
        if (m_boxes)
            m_boxes->show(aspectFaceChoice::noAspectMessage, MessageBox::Icon::Warning);
        return;
    }
    TextSlot &slot = m_memory.current();
    slot.recall = m_composer->isRecall();
    slot.number = m_composer->number();
    const std::vector<std::string> lines = m_composer->lineTexts();
    slot.lines = {lines[0], lines[1], m_composer->signLines() >= 3 ? lines[2] : std::string(), ""};
    m_txCaps = m_composer->CheckBoxCapLock->isChecked();
    accept();
}

void TFormSetMS3Base::showAspectFailure(const std::string &message) const
{
    if (m_boxes)
        m_boxes->show(message, MessageBox::Icon::Information);
}

std::vector<std::string> TFormSetMS3Base::fixedMessage(FixedMessage message) const
{
    const std::vector<std::string> typed = m_composer->lineTexts();
    const std::array<std::string, 3> current = {typed[0], typed[1], typed[2]};
    const bool shown = m_displayState == displayTextAndEmi || m_displayState == displayEmiOnly;
    const int width = ms3FixedMessageWidth(m_mimic->GetCharsPerLine(), m_composer->signLines(), shown);
    const auto lines = ms3FixedMessage(message, width, m_composer->signLines(), current);
    return {lines.begin(), lines.end()};
}
