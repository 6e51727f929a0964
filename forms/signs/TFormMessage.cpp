#include "forms/signs/TFormMessage.h"

#include "components/TEMSMimic.h"
#include "core/base/Utilities.h"
#include "core/catalogue/ConfigurationManager.h"
#include "devices/DynamicEMS.h"
#include "devices/StaticSign.h"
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
#include <QStyle>
#include <QVBoxLayout>

using namespace TextSignMessage;

namespace {

constexpr int clientWidth = 500;
constexpr int clientHeight = 368;
constexpr int editLineCount = 4;
constexpr int designChars = 18;
constexpr int designLines = 4;
constexpr int lanternInterval = 400;
// With these gaps between the dots an 18 x 4 sign is 488 x 184, the room the dialog keeps for it.
constexpr int cellSpacing = 2;
constexpr int fontPoints = 8;
constexpr const char *notSpecified = "NOT SPECIFIED";

QLabel *keyLabel(const char *text, QWidget *parent)
{
    return new QLabel(QString::fromLatin1(text), parent);
}

} // namespace

TFormMessage::TFormMessage(QWidget *parent, const TBS4730LookUp *map, MessageBox *boxes)
    : QDialog(parent), EMSMimic(new TEMSMimic(this)),
      m_composer(new TextSignComposer(this, editLineCount, map)),
      CheckBoxLanterns(new QCheckBox(QStringLiteral("&Lanterns"), this)),
      CheckBoxAutoStatus(new QCheckBox(QStringLiteral("Auto &Status"), this)), m_keys(new DialogKeys(this)),
      m_map(map), m_boxes(boxes)
{
    setWindowTitle(QStringLiteral("Message"));
    setFont(fonts::design(fontPoints));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(clientWidth, clientHeight);

    EMSMimic->setObjectName(QStringLiteral("EMSMimic"));
    EMSMimic->SetBS4730Lookup(map);
    EMSMimic->SetCharsPerLine(designChars);
    EMSMimic->SetCharLines(designLines);
    EMSMimic->SetCellHSpacing(cellSpacing);
    EMSMimic->SetCellVSpacing(cellSpacing);
    EMSMimic->SetLanternInterval(lanternInterval);
    EMSMimic->SetDimBright(mimicColour::DimBright::dbBright);
    CheckBoxLanterns->setObjectName(QStringLiteral("CheckBoxLanterns"));
    CheckBoxAutoStatus->setObjectName(QStringLiteral("CheckBoxAutoStatus"));

    TextSignComposer &c = *m_composer;
    c.LabelEdit->setText(QStringLiteral("F2  Edit Message"));
    c.fixedMessageLines = [this](FixedMessage message) { return fixedMessage(message); };
    c.onChanged = [this] { RefreshPreview(); };

    auto *layout = new QVBoxLayout(this);
    // The picture keeps the size of its sign and is centred in the room above the controls, across
    // the dialog's whole width.
    layout->setContentsMargins(0, 0, 0, 0);
    EMSMimic->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(EMSMimic, 1, Qt::AlignCenter);
    auto *lower = new QHBoxLayout;
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    lower->setContentsMargins(margin, 0, margin, margin);
    layout->addLayout(lower);

    auto *lines = new QGridLayout;
    lines->addWidget(c.LabelEdit, 0, 0);
    lines->addWidget(c.ComboBoxFixedMessages, 0, 1);
    for (int i = 0; i < editLineCount; ++i)
        lines->addWidget(c.EditLine[i], i + 1, 0, 1, 2);
    auto *caps = new QHBoxLayout;
    caps->addWidget(keyLabel("F3", this));
    caps->addWidget(c.CheckBoxCapLock);
    caps->addStretch();
    lines->addLayout(caps, editLineCount + 1, 0, 1, 2);
    lower->addLayout(lines, 3);

    auto *right = new QVBoxLayout;
    auto *group = new QGroupBox(QStringLiteral(" Pre Def Msg && Special Char "), this);
    auto *groupLayout = new QGridLayout(group);
    groupLayout->addWidget(keyLabel("F4", this), 0, 0);
    groupLayout->addWidget(c.CheckBoxRecallMsg, 0, 1);
    auto *number = new QHBoxLayout;
    number->addWidget(c.iIntegerOutputMsgNo);
    number->addWidget(c.OvcSpinnerStoredMsg);
    groupLayout->addLayout(number, 0, 2);
    groupLayout->addWidget(keyLabel("F5  Special/Test Chrs", this), 1, 0, 1, 2);
    groupLayout->addWidget(c.ComboBoxSpecialChar, 1, 2);
    right->addWidget(group);
    auto *boxes2 = new QGridLayout;
    boxes2->addWidget(keyLabel("F6", this), 0, 0);
    boxes2->addWidget(CheckBoxLanterns, 0, 1);
    boxes2->addWidget(keyLabel("F7", this), 1, 0);
    boxes2->addWidget(CheckBoxAutoStatus, 1, 1);
    right->addLayout(boxes2);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    right->addLayout(buttons);
    lower->addLayout(right, 2);

    connect(ok, &QPushButton::clicked, this, &TFormMessage::ButtonOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckBoxLanterns, &QCheckBox::toggled, this, [this](bool on) { EMSMimic->SetLanternsOn(on); });
    connect(CheckBoxAutoStatus, &QCheckBox::toggled, this, [this](bool on) { m_autoStatus = on; });
    connect(c.CheckBoxCapLock, &QCheckBox::toggled, this, [this](bool on) { m_txCaps = on; });

    m_keys->bind(Qt::Key_F2, c.EditLine[0], [this] { m_composer->ActionEditExecute(); });
    m_keys->bind(Qt::Key_F3, c.CheckBoxCapLock);
    m_keys->bind(Qt::Key_F4, c.CheckBoxRecallMsg, [this] { ActionRecallMsgExecute(); });
    m_keys->bind(Qt::Key_F5, c.ComboBoxSpecialChar);
    m_keys->bind(Qt::Key_F6, CheckBoxLanterns);
    m_keys->bind(Qt::Key_F7, CheckBoxAutoStatus);
    c.rebuildSpecialChars(static_cast<int>(specialCharacterCodes.size()));
    // The picture's window comes with the dialog, at the dialog's 18 x 4 design: each device then
    // sizes it to its own sign, which always fits.
    EMSMimic->HandleNeeded();
}

TFormMessage::~TFormMessage() = default;

int TFormMessage::signLines() const
{
    return m_composer->signLines();
}

void TFormMessage::LoadStaticSign(const StaticSign *sign)
{
    if (sign == nullptr)
        return;
    m_memory.select(MessageMemoryKey::of(*sign));
    const auto type = ConfigurationManager::getInstance()->findMessageSign(sign->getMnemonic());
    if (type != nullptr) {
        m_composer->setSignLines(type->getLines());
        EMSMimic->SetCharsPerLine(type->getWidth());
        EMSMimic->SetCharLines(type->getLines());
    }
    m_composer->applyEnabling();
    std::string header = sign->getMnemonic();
    if (!m_ipMode)
        header = toOctal3(sign->getAddress()) + "(" + toHex2(sign->getAddress()) + "H) " + header;
    EMSMimic->SetStrHeader(QString::fromStdString(header));
    const std::string footer = sign->getGeographicAddress();
    EMSMimic->SetStrFooter(footer == notSpecified ? QString() : QString::fromStdString(footer));
    RefreshPreview();
}

void TFormMessage::LoadDynamicSign(const DynamicSign *sign)
{
    const auto *ems = dynamic_cast<const DynamicEMS *>(sign);
    if (ems == nullptr)
        return;
    TextSlot &slot = m_memory.current();
    if (ems->isMultiMessageComplete()) {
        std::vector<std::string> lines = {slot.lines[0], slot.lines[1], "", ""};
        for (int i = 2; i < editLineCount; ++i)
            lines[i] = signLines() > i ? slot.lines[i] : m_composer->EditLine[i]->text().toStdString();
        m_composer->setLineTexts(lines);
        if (slot.recall)
            m_composer->setNumber(slot.number);
        m_composer->CheckBoxRecallMsg->setChecked(recallToShow(slot.recall));
    } else {
        m_composer->setLineTexts({});
        slot.recall = false;
        m_composer->ComboBoxFixedMessages->setCurrentIndex(0);
        m_composer->setLineTexts({});
    }
}

void TFormMessage::SetRecallMsgLock(bool state, bool lock)
{
    if (!lock)
        return;
    m_recallLocked = true;
    m_lockedRecall = state;
    m_composer->CheckBoxRecallMsg->setChecked(state);
    m_composer->CheckBoxRecallMsg->setEnabled(false);
}

void TFormMessage::UnlockRecallMsg()
{
    m_recallLocked = false;
    m_composer->CheckBoxRecallMsg->setEnabled(true);
}

bool TFormMessage::ValidateLines() const
{
    return m_composer->CheckLineSpaces();
}

std::string TFormMessage::ComposeText() const
{
    return m_composer->ComposeText();
}

bool TFormMessage::GetMessageSelection(bool &lanterns, std::string &message) const
{
    if (!ValidateLines())
        return false;
    lanterns = CheckBoxLanterns->isChecked();
    message = m_txCaps ? toUpperAscii(ComposeText()) : ComposeText();
    return true;
}

void TFormMessage::GetRecallSelection(bool &lanterns, uint8_t &number) const
{
    lanterns = CheckBoxLanterns->isChecked();
    number = recallCode(m_composer->number());
}

bool TFormMessage::isRecallMsgChecked() const
{
    return m_composer->isRecall();
}

void TFormMessage::ClearStoredMessages()
{
    m_memory.clear();
    m_composer->ComboBoxFixedMessages->setCurrentIndex(0);
    m_composer->setLineTexts({});
    CheckBoxLanterns->setChecked(false);
}

void TFormMessage::ActionRecallMsgExecute()
{
    QCheckBox *box = m_composer->CheckBoxRecallMsg;
    box->setChecked(!box->isChecked());
    m_memory.current().recall = box->isChecked();
}

void TFormMessage::ButtonOKClick()
{
    if (!ValidateLines()) {
        if (m_boxes)
            m_boxes->show(blankEdgesMessage, MessageBox::Icon::Warning);
        return;
    }
    TextSlot &slot = m_memory.current();
    slot.recall = m_composer->isRecall();
    slot.number = m_composer->number();
    const std::vector<std::string> lines = m_composer->lineTexts();
    for (int i = 0; i < editLineCount; ++i)
        slot.lines[i] = (i < 2 || signLines() > i) ? lines[i] : std::string();
    m_txCaps = m_composer->CheckBoxCapLock->isChecked();
    accept();
}

void TFormMessage::RefreshPreview()
{
    EMSMimic->Clear();
    const std::vector<std::string> lines = splitLines(toUpperAscii(ComposeText()));
    for (size_t i = 0; i < lines.size() && i < static_cast<size_t>(designLines); ++i)
        EMSMimic->SetLine(static_cast<int>(i), lines[i]);
}

std::vector<std::string> TFormMessage::fixedMessage(FixedMessage message) const
{
    std::array<std::string, 4> current;
    const std::vector<std::string> typed = m_composer->lineTexts();
    std::copy(typed.begin(), typed.end(), current.begin());
    const auto lines = emsFixedMessage(message, EMSMimic->text().CharsPerLine, EMSMimic->text().CharLines,
                                       signLines(), current);
    return {lines.begin(), lines.end()};
}

void TFormMessage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormMessage::FormShow()
{
    m_composer->CheckBoxRecallMsg->setChecked(recallToShow(m_memory.current().recall));
    m_composer->applyEnabling();
    RefreshPreview();
    if (m_composer->isRecall()) {
        m_composer->OvcSpinnerStoredMsg->setFocus();
    } else {
        m_composer->ComboBoxSpecialChar->setEnabled(true);
        m_composer->CheckBoxCapLock->setEnabled(true);
        m_composer->EditLine[0]->setFocus();
        m_composer->setCurrentLine(1);
    }
    m_composer->rebuildSpecialChars(static_cast<int>(specialCharacterCodes.size()));
    CheckBoxAutoStatus->setChecked(m_autoStatus);
    m_composer->CheckBoxCapLock->setChecked(m_txCaps);
}
