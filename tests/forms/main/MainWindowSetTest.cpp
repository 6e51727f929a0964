#include "support/HalvernFrames.h"
#include "support/IpOutstation.h"
#include "support/Patience.h"
#include "support/SdlcOutstation.h"
#include "support/qt/Gallery.h"
#include "support/qt/MainWindowFixture.h"

#include "comms/codec/CIMessageCode.h"
#include "comms/codec/ControlField.h"
#include "comms/hdlc/SccDevice.h"
#include "comms/manager/MultiMessageSequence.h"
#include "components/TEMIMimic.h"
#include "components/TEMSMimic.h"
#include "components/TMS3IntMimic.h"
#include "components/TMS3Mimic.h"
#include "configuration/COBS.h"
#include "configuration/DeviceFactory.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/base/Crc.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/SignFamily.h"
#include "core/log/Logger.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMS.h"
#include "devices/DynamicMS3.h"
#include "forms/main/TFormWarning.h"
#include "forms/script/TFormSelect.h"
#include "forms/signs/TFormAspects.h"
#include "forms/signs/TFormMessage.h"
#include "forms/signs/TFormSetDevice.h"
#include "forms/signs/TFormSetMS3.h"
#include "forms/signs/TFormSetMS4.h"
#include "forms/signs/TextSignComposer.h"
#include "forms/status/TFormStatus.h"
#include "modes/CommandChoices.h"
#include "modes/ModeMachine.h"
#include "widgets/IntegerField.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>

namespace {

using CM = ControlMatrix;
using Bytes = std::vector<uint8_t>;

void activate(QWidget *w);

// Answers the modal dialogs the commands open, in order, as the engineer would: each step waits
// until a dialog of its kind is the active modal one, acts on it and closes it.
class DialogAnswers {
public:
    template <class Dialog> void then(std::function<void(Dialog &)> act)
    {
        m_steps.push_back([act](QWidget *w) {
            auto *d = dynamic_cast<Dialog *>(w);
            if (!d || !d->isVisible())
                return false;
            activate(d);
            act(*d);
            return true;
        });
        if (m_steps.size() == 1)
            QTimer::singleShot(0, &m_context, [this] { poll(); });
    }
    bool done() const { return m_steps.empty(); }

private:
    void poll()
    {
        if (m_steps.empty())
            return;
        if (m_steps.front()(QApplication::activeModalWidget()))
            m_steps.pop_front();
        if (!m_steps.empty())
            QTimer::singleShot(5, &m_context, [this] { poll(); });
    }
    QObject m_context;
    std::deque<std::function<bool(QWidget *)>> m_steps;
};

// A closed dialog can stay the active window on the offscreen platform: the keys go to the one
// named here.
void activate(QWidget *w)
{
    QApplication::setActiveWindow(w);
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
}

void key(int k)
{
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(k));
}

// Picks the item of a selection dialog with the arrow keys and confirms it.
void pick(TFormSelect &d, int index)
{
    d.ComboBoxSelection->setFocus();
    while (d.ComboBoxSelection->currentIndex() < index)
        QTest::keyClick(d.ComboBoxSelection, Qt::Key_Down);
    while (d.ComboBoxSelection->currentIndex() > index)
        QTest::keyClick(d.ComboBoxSelection, Qt::Key_Up);
    d.ButtonOK->click();
}

// Moves the list to the item with the arrow keys.
void chooseByKeys(QComboBox *list, const char *text)
{
    const int target = list->findText(QString::fromLatin1(text));
    ASSERT_GE(target, 0) << text;
    while (list->currentIndex() < target)
        QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() > target)
        QTest::keyClick(list, Qt::Key_Up);
}

QStringList items(const QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

DeviceFactory::Entry entry(DeviceFactory::DeviceType type, int family, const char *mnemonic, uint8_t address)
{
    DeviceFactory::Entry e;
    e.type = type;
    e.family = family;
    e.mnemonic = mnemonic;
    e.geographicAddress = "A1/0001";
    e.serialNumber = "SN1";
    e.address = address;
    return e;
}

// An MS3 of the Normal kind with its EMI442 part at the next address.
DeviceFactory::Entry ms3Entry(uint8_t address)
{
    DeviceFactory::Entry e = entry(DeviceFactory::DeviceType::MS3Normal, sfMS3, "MS3_2x16", address);
    e.emiMnemonic = "EMI442";
    e.emiAddress = static_cast<uint8_t>(address + 1);
    return e;
}

class MainWindowSet : public testing::Test {
protected:
    static constexpr uint8_t emiAddress = 9;
    static constexpr uint8_t emsAddress = 12;
    static constexpr uint8_t ms3Address = 20; // its EMI part at 21

    void SetUp() override
    {
        f.window->FormCreate();
        f.boxes.shown.clear();
        f.window->show();
        f.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.window));
    }

    void TearDown() override { EXPECT_TRUE(answers.done()) << "a dialog the test answers never opened"; }

    // A device of the catalogue at its address of transponder 0 of LCC 0, answering on the line.
    void configure(const DeviceFactory::Entry &e, OutstationSimulator::DeviceKind kind)
    {
        ASSERT_NE(DeviceFactory::create(*linksite::transponder(), e), nullptr);
        OutstationSimulator::Device d;
        d.address = e.address;
        d.kind = kind;
        f.devices.addDevice(d);
    }

    void enterTpr()
    {
        f.links.answers = {LinkChooser::TprSign};
        f.window->m_actions[CM::actF2]->trigger();
        ASSERT_EQ(f.window->mode(), modeTpr);
        f.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.window));
    }

    void showDevice(uint8_t address) { f.window->iIntegerOutputOctAddressChangeUser(address); }

    // The bare command letter on the main window.
    void press(char letter)
    {
        activate(f.window);
        QTest::keyClick(f.window, static_cast<Qt::Key>(Qt::Key_A + (letter - 'A')));
    }

    bool sequenceEnds()
    {
        return f.pumpUntil([&] { return !f.window->m_busy; });
    }

    std::vector<Bytes> framesTo(uint8_t address)
    {
        std::vector<Bytes> frames;
        for (const auto &r : f.devices.received())
            if (!r.bytes.empty() && r.bytes[0] == address)
                frames.push_back(r.bytes);
        return frames;
    }

    // The frames sent to the address after the first `from`. A frame like the one before it is
    // taken for the driver's repeat, and left out, only when it came long after it: the driver
    // repeats a request only once its reply time-out has run out, and the link's is far longer than
    // a busy machine delays a reply. A command that sends its request twice shows it twice.
    std::vector<Bytes> requestsTo(uint8_t address, std::size_t from)
    {
        const auto repeatAfter =
            std::chrono::milliseconds(Configuration::getInstance()->getSerialReplyTimeout()) / 2;
        std::vector<OutstationSimulator::Frame> frames;
        for (const auto &r : f.devices.received())
            if (!r.bytes.empty() && r.bytes[0] == address)
                frames.push_back(r);
        std::vector<Bytes> requests;
        for (std::size_t i = std::min(from, frames.size()); i < frames.size(); ++i) {
            const bool repeat = i > from && frames[i].bytes == frames[i - 1].bytes &&
                                frames[i].at - frames[i - 1].at >= repeatAfter;
            if (!repeat)
                requests.push_back(frames[i].bytes);
        }
        return requests;
    }

    bool windowReleased()
    {
        return !f.window->m_busy && f.window->m_commandActions[0]->isEnabled() &&
               f.window->iIntegerOutputOctAddress->isEnabled() &&
               f.window->m_actions[CM::actF12]->isEnabled();
    }

    MainWindowFixture f;
    DialogAnswers answers;
};

// SET on an EMI answered with keys (drive code 3, amber, Dim, Auto Status), then STATUS REQUEST,
// TEST and REQUEST TEST RESULT: each puts its frame on the line, and the replies reach the log and
// the status window.
TEST_F(MainWindowSet, TprEmiCommandsPutTheirFramesOnTheLineAndTheRepliesComeBack)
{
    configure(entry(DeviceFactory::DeviceType::EMI, sfEMI, "EMI442", emiAddress),
              OutstationSimulator::DeviceKind::emi);
    enterTpr();
    showDevice(emiAddress);
    ASSERT_EQ(f.window->m_deviceKind, sfEMI);
    const std::size_t logged = f.window->logger().getHistory().size();

    answers.then<TFormAspects>([](TFormAspects &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Set EMI Aspect Selection"));
        QTest::keyClick(&d, Qt::Key_C);
        EXPECT_TRUE(d.ComboBoxDriveCode->hasFocus());
        chooseByKeys(d.ComboBoxDriveCode, "03H");
        key(Qt::Key_F2); // amber
        if (!d.RadioButDim->isChecked())
            key(Qt::Key_F3);
        EXPECT_TRUE(d.RadioButDim->isChecked());
        if (!d.CheckBoxAutoStatus->isChecked())
            key(Qt::Key_U);
        EXPECT_TRUE(d.CheckBoxAutoStatus->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    std::size_t sent = framesTo(emiAddress).size();
    press('A');
    EXPECT_TRUE(f.window->m_busy) << "busy until the manager reports the end";
    EXPECT_FALSE(f.window->m_commandActions[1]->isEnabled());
    ASSERT_TRUE(sequenceEnds());
    std::vector<Bytes> frames = requestsTo(emiAddress, sent);
    ASSERT_EQ(frames.size(), 2u);
    // Amber (0x40), dim (no 0x20), drive code 3; the status request follows.
    EXPECT_EQ(frames[0], OutstationSimulator::frame(emiAddress, CF_SET, 0, 0x43));
    EXPECT_EQ(frames[1][1], CF_STATUS_REQUEST);
    EXPECT_TRUE(windowReleased());
    f.window->TimerUpdateTableTimer();
    auto *live = dynamic_cast<DynamicEMI *>(linksite::transponder()->getDynamicSign(emiAddress));
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->isSetAmberLanterns());
    EXPECT_EQ(f.window->FormStatus->findChild<QLineEdit *>(QStringLiteral("EditSetAspect"))->text(),
              QStringLiteral("50 (03H)"));

    sent = framesTo(emiAddress).size();
    press('B');
    ASSERT_TRUE(sequenceEnds());
    frames = requestsTo(emiAddress, sent);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][1], CF_STATUS_REQUEST);

    answers.then<TFormAspects>([](TFormAspects &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Test EMI Aspect Selection"));
        EXPECT_EQ(d.CheckBoxAutoStatus->text(), QStringLiteral("A&uto Result"));
        key(Qt::Key_C);
        chooseByKeys(d.ComboBoxDriveCode, "03H");
        if (d.CheckBoxAutoStatus->isChecked())
            key(Qt::Key_U);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    sent = framesTo(emiAddress).size();
    press('C');
    ASSERT_TRUE(sequenceEnds());
    EXPECT_EQ(requestsTo(emiAddress, sent),
              std::vector<Bytes>{OutstationSimulator::frame(emiAddress, CF_TEST, 0, 0x03)});

    sent = framesTo(emiAddress).size();
    press('D');
    ASSERT_TRUE(sequenceEnds());
    frames = requestsTo(emiAddress, sent);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][1], CF_REQUEST_TEST_RESULT);
    EXPECT_TRUE(windowReleased());
    // Every request and its reply were logged.
    EXPECT_GE(f.window->logger().getHistory().size(), logged + 10);
    // The window and its status window after the exchange, for the gallery.
    QCoreApplication::processEvents();
    saveToGallery(*f.window, QStringLiteral("main-window-tpr-exchange"));
    saveToGallery(*f.window->FormStatus, QStringLiteral("status-window-tpr-exchange"));
}

// Cancel in any dialog sends nothing and leaves the window as before the press, at once.
TEST_F(MainWindowSet, CancelSendsNothingAndReleasesTheWindowAtOnce)
{
    configure(entry(DeviceFactory::DeviceType::EMI, sfEMI, "EMI442", emiAddress),
              OutstationSimulator::DeviceKind::emi);
    configure(ms3Entry(ms3Address), OutstationSimulator::DeviceKind::ems);
    enterTpr();
    struct Row {
        uint8_t address;
        char command;
        int dialogs; // dialogs answered OK before the one cancelled
    };
    for (const Row &r : {Row{emiAddress, 'A', 0}, Row{emiAddress, 'C', 0}, Row{ms3Address, 'A', 0},
                         Row{ms3Address, 'A', 1}, Row{ms3Address, 'B', 0}, Row{ms3Address, 'C', 0},
                         Row{ms3Address, 'C', 1}, Row{ms3Address, 'D', 0}}) {
        SCOPED_TRACE(std::string(1, r.command) + " at " + std::to_string(r.address) + " after " +
                     std::to_string(r.dialogs));
        showDevice(r.address);
        f.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.window));
        if (r.dialogs == 1)
            answers.then<TFormSelect>([](TFormSelect &d) { d.ButtonOK->click(); });
        answers.then<QDialog>([](QDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); });
        press(r.command);
        EXPECT_TRUE(answers.done());
        EXPECT_TRUE(windowReleased());
    }
    EXPECT_EQ(f.devices.receivedCount(), 0u);
}

// SET on an EMS2x16 opens the Message dialog with the sign's picture at its own 440 x 120, centred
// across the dialog and whole inside it, from the dialog's first showing on.
TEST_F(MainWindowSet, TheMessageDialogShowsATwoBySixteenSignWholeAndCentred)
{
    configure(entry(DeviceFactory::DeviceType::EMS, sfEMS, "EMS2x16", emsAddress),
              OutstationSimulator::DeviceKind::ems);
    enterTpr();
    showDevice(emsAddress);
    // The character map the build draws, so that the picture lights its letters.
    std::filesystem::copy_file(std::filesystem::path(QUARNEL_BIN_DIR) / "bs4730.fnt",
                               f.folder.path() / "bs4730.fnt");
    ASSERT_TRUE(f.window->LoadBs4730Map());
    answers.then<TFormMessage>([](TFormMessage &d) {
        QTest::keyClicks(d.m_composer->EditLine[0], QStringLiteral("SIGNAL"));
        QTest::keyClicks(d.m_composer->EditLine[1], QStringLiteral("UNDER TEST"));
        if (!d.CheckBoxLanterns->isChecked())
            QTest::keyClick(&d, Qt::Key_F6);
        EXPECT_TRUE(d.CheckBoxLanterns->isChecked());
        // The lanterns light at the flash timer's next tick.
        const bool phase = d.EMSMimic->flashPhase();
        QTRY_VERIFY_WITH_TIMEOUT(d.EMSMimic->flashPhase() != phase, 10000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect picture = d.EMSMimic->geometry();
        EXPECT_EQ(picture.size(), QSize(440, 120));
        EXPECT_EQ(picture.left(), (d.width() - picture.width()) / 2);
        EXPECT_TRUE(d.rect().contains(picture));
        EXPECT_TRUE(saveToGallery(d, QStringLiteral("message_ems2x16")));
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    press('A');
    EXPECT_TRUE(answers.done());
    EXPECT_TRUE(windowReleased());
}

// EMS text and recall: a stored message by its number, a blank message beyond them, and typed text
// as one page per line of the sign type.
TEST_F(MainWindowSet, EmsSetSendsTextRecallOrBlankMessage)
{
    configure(entry(DeviceFactory::DeviceType::EMS, sfEMS, "EMS2x16", emsAddress),
              OutstationSimulator::DeviceKind::ems);
    enterTpr();
    showDevice(emsAddress);
    ASSERT_EQ(f.window->m_deviceKind, sfEMS);
    const char etx = 0x03;
    struct Row {
        const char *name;
        bool recall;
        int number;
        const char *line1;
        std::string data; // what the sign collects first
    };
    const Row rows[] = {
        {"C5 recalls stored message 5", true, 0xC5, "", MultiMessageSequence::recallData(5)},
        // Each line ends with ETX, an empty one is 0; a blank before the last ETX makes the length even.
        {"typed text", false, 0, "AB", std::string("AB") + etx + std::string(1, '\0') + ' ' + etx},
    };
    // Recall Msg as an LCC SET DEVICES leaves it, ticked and locked: a SET here lets the engineer
    // choose again.
    f.window->FormMessage->SetRecallMsgLock(true, true);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        f.devices.clearReceived();
        answers.then<TFormMessage>([&r](TFormMessage &d) {
            if (d.isRecallMsgChecked() != r.recall)
                d.m_composer->CheckBoxRecallMsg->click();
            if (r.recall)
                d.m_composer->setNumber(r.number);
            else
                d.m_composer->setLineTexts({r.line1, ""});
            d.findChild<QPushButton *>(QStringLiteral("ButtonOK"))->click();
        });
        press('A');
        ASSERT_TRUE(answers.done());
        ASSERT_TRUE(sequenceEnds());
        const std::vector<Bytes> messages = f.devices.completedMultiMessages(emsAddress);
        ASSERT_FALSE(messages.empty());
        const Bytes &last = messages.back();
        ASSERT_GE(last.size(), r.data.size());
        EXPECT_EQ(std::string(last.begin(), last.begin() + static_cast<long>(r.data.size())), r.data);
        EXPECT_TRUE(windowReleased());
    }
}

// An MS3: BOTH asks the text part first and then the EMI part; TEST offers only two parts and its
// text part takes a test stage; SET on the EMI part sends a Set there and the status window's SET
// mimic shows the indicator part.
TEST_F(MainWindowSet, Ms3ChoosesItsPartForStatusTestAndSet)
{
    configure(ms3Entry(ms3Address), OutstationSimulator::DeviceKind::ems);
    OutstationSimulator::Device emi;
    emi.address = ms3Address + 1;
    f.devices.addDevice(emi);
    enterTpr();
    showDevice(ms3Address);
    ASSERT_EQ(f.window->m_deviceKind, sfMS3);

    answers.then<TFormSelect>([](TFormSelect &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Select Status Reply Type"));
        EXPECT_EQ(items(d.ComboBoxSelection), QStringList({"EMS", "EMI", "BOTH"}));
        pick(d, 2);
    });
    // The EMI part answers late: the window waits for both parts before it is free again.
    OutstationSimulator::Shaping late;
    late.delayMs = 400;
    f.devices.queueShaping({});
    f.devices.queueShaping(late);
    press('B');
    ASSERT_TRUE(f.pumpUntil([&] { return f.devices.countReceived(ms3Address + 1, CF_STATUS_REQUEST) == 1; }));
    EXPECT_TRUE(f.window->m_busy) << "released before the EMI part answered";
    ASSERT_TRUE(sequenceEnds());
    EXPECT_EQ(f.devices.repliesAnswered(), 2u);
    std::vector<OutstationSimulator::Frame> received = f.devices.received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].bytes, OutstationSimulator::frame(ms3Address, CF_STATUS_REQUEST, 0, 0));
    EXPECT_EQ(received[1].bytes, OutstationSimulator::frame(ms3Address + 1, CF_STATUS_REQUEST, 0, 0));

    f.devices.clearReceived();
    answers.then<TFormSelect>([](TFormSelect &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Select Test Request Type"));
        EXPECT_EQ(items(d.ComboBoxSelection), QStringList({"EMS", "EMI"}));
        pick(d, 0);
    });
    answers.then<TFormSelect>([](TFormSelect &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Select Test Parameter"));
        EXPECT_EQ(items(d.ComboBoxSelection), QStringList({"0x00 TEST 1", "0x01 END TEST 2",
                                                           "0x02 START TEST 2", "0x03 INCREMENT TEST 2"}));
        EXPECT_EQ(d.ComboBoxSelection->currentIndex(), 0);
        EXPECT_TRUE(d.CheckBoxAutoResult->isVisible());
        pick(d, 2);
    });
    press('C');
    ASSERT_TRUE(sequenceEnds());
    EXPECT_EQ(f.devices.countReceived(ms3Address, CF_TEST), 1u);
    EXPECT_EQ(f.devices.countReceived(ms3Address + 1, CF_TEST), 0u);
    auto *sign = dynamic_cast<DynamicMS3 *>(linksite::transponder()->getDynamicSign(ms3Address));
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->getTestParameter(), 2) << "the next TEST offers it first";

    f.devices.clearReceived();
    answers.then<TFormSelect>([](TFormSelect &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Select Set Device Type"));
        pick(d, 1);
    });
    answers.then<TFormSetMS3>([](TFormSetMS3 &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Set MS3 Sign - EMI only"));
        d.ComboBoxMnemonic->setFocus();
        const int target = d.ComboBoxMnemonic->findText(QStringLiteral("50"));
        ASSERT_GE(target, 0);
        while (d.ComboBoxMnemonic->currentIndex() < target)
            QTest::keyClick(d.ComboBoxMnemonic, Qt::Key_Down);
        while (d.ComboBoxMnemonic->currentIndex() > target)
            QTest::keyClick(d.ComboBoxMnemonic, Qt::Key_Up);
        if (d.CheckBoxAutoStatus->isChecked())
            d.CheckBoxAutoStatus->click();
        d.ButtonOK->click();
    });
    press('A');
    ASSERT_TRUE(sequenceEnds());
    ASSERT_EQ(f.devices.receivedCount(), 1u);
    const Bytes set = f.devices.received()[0].bytes;
    EXPECT_EQ(set[0], ms3Address + 1) << "only the EMI part";
    EXPECT_EQ(set[1], CF_SET);
    EXPECT_EQ(set[3] & 0x1F, 3) << "drive code of 50";
    // The dialog's display state is recorded for the next SET.
    EXPECT_EQ(sign->getDisplayState(), f.window->FormSetMS3->GetDisplayState());
    EXPECT_EQ(sign->getDisplayState(), commandChoices::partIndicator);

    // The display state as the status window's SET mimic shows it.
    const std::pair<int, TMS3Mimic::MS3State> shown[] = {
        {commandChoices::partIndicator, TMS3Mimic::MS3PartEMI},
        {commandChoices::partText, TMS3Mimic::MS3AllText},
        {commandChoices::partBoth, TMS3Mimic::MS3Both},
        {commandChoices::partNone, TMS3Mimic::MS3Off},
        {7, TMS3Mimic::MS3Off}};
    for (const auto &[display, state] : shown) {
        f.window->SetMs3MimicPart(display, false);
        EXPECT_EQ(f.window->FormStatus->MS3MimicSet->GetMS3State(), state) << display;
        f.window->SetMs3MimicPart(display, true);
        EXPECT_EQ(static_cast<int>(f.window->FormStatus->MS3IntMimicSet->GetMS3State()),
                  static_cast<int>(state))
            << display;
    }
}

// The MS3 text part recalls stored messages up to 12; a higher number blanks it.
TEST_F(MainWindowSet, Ms3TextPartRecallsUpToTwelveAndBlanksAbove)
{
    configure(ms3Entry(ms3Address), OutstationSimulator::DeviceKind::ems);
    enterTpr();
    showDevice(ms3Address);
    struct Row {
        int number;
        std::string data;
    };
    for (const Row &r : {Row{0xCC, MultiMessageSequence::recallData(12)},
                         Row{0xCD, commandChoices::multiMessageData({}, 2)}}) {
        SCOPED_TRACE(r.number);
        answers.then<TFormSelect>([](TFormSelect &d) { pick(d, 0); });
        answers.then<TFormSetMS3>([&r](TFormSetMS3 &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Set MS3 Sign - EMS only"));
            if (!d.isRecallMsgChecked())
                d.m_composer->CheckBoxRecallMsg->click();
            d.m_composer->setNumber(r.number);
            d.ButtonOK->click();
        });
        press('A');
        ASSERT_TRUE(answers.done());
        ASSERT_TRUE(sequenceEnds());
        const std::vector<Bytes> messages = f.devices.completedMultiMessages(ms3Address);
        ASSERT_FALSE(messages.empty());
        const Bytes &last = messages.back();
        ASSERT_GE(last.size(), r.data.size());
        EXPECT_EQ(std::string(last.begin(), last.begin() + static_cast<long>(r.data.size())), r.data);
    }
    EXPECT_EQ(f.devices.countReceived(ms3Address + 1, CF_SET), 0u) << "the EMI part is left alone";
}

// An MS4 with Test Bitmap ticked and the field at 95 shows test picture 6; with BOTH the indicator
// part is not sent.
TEST_F(MainWindowSet, Ms4TestPictureGoesAloneEvenWithBoth)
{
    constexpr uint8_t ms4Address = 30;
    DeviceFactory::Entry e = entry(DeviceFactory::DeviceType::MS4Normal, sfMS4, "MS4_4", ms4Address);
    e.emiMnemonic = "EMI442";
    e.emiAddress = ms4Address + 1;
    configure(e, OutstationSimulator::DeviceKind::ems);
    enterTpr();
    showDevice(ms4Address);
    ASSERT_EQ(f.window->m_deviceKind, sfMS4);
    answers.then<TFormSelect>([](TFormSelect &d) {
        EXPECT_EQ(items(d.ComboBoxSelection), QStringList({"TEXT", "EMI", "BOTH"}));
        pick(d, 2);
    });
    answers.then<TFormSetMS4>([](TFormSetMS4 &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Set MS4 Sign - EMI & TEXT"));
        if (!d.CheckBoxTestBitmap->isChecked())
            d.CheckBoxTestBitmap->click();
        while (d.GetTestBitmapNumber() < 6)
            d.OvcSpinnerTestBitmapClick(1);
        EXPECT_EQ(d.GetTestBitmapNumber(), 6);
        d.ButtonOK->click();
    });
    press('A');
    ASSERT_TRUE(answers.done());
    ASSERT_TRUE(sequenceEnds());
    const std::vector<Bytes> messages = f.devices.completedMultiMessages(ms4Address);
    ASSERT_EQ(messages.size(), 1u);
    const std::string picture = MultiMessageSequence::testPictureData(6);
    ASSERT_GE(messages[0].size(), picture.size());
    EXPECT_EQ(std::string(messages[0].begin(), messages[0].begin() + static_cast<long>(picture.size())),
              picture);
    EXPECT_EQ(f.devices.countReceived(ms4Address + 1, CF_SET), 0u);
}

// IP mode: SET and STATUS REQUEST go to the station on display by its address and port text.
TEST(MainWindowSetIp, SetAndStatusRequestGoToTheStationOnDisplay)
{
    MainWindowFixture f;
    f.window->FormCreate();
    f.window->show();
    activate(f.window);
    ASSERT_TRUE(f.folder.installHalvern());
    OutstationSimulator::Device emi;
    emi.address = 9;
    f.devices.addDevice(emi);
    IpOutstation peer(f.devices, 9, HalvernFrames::builtLibrary());
    peer.setStatusAfterCommand(true);
    ASSERT_TRUE(peer.listen());
    const std::string station = peer.addressText();
    auto e = entry(DeviceFactory::DeviceType::EMI, sfEMI, "EMI442", 0);
    e.name = station;
    ASSERT_NE(DeviceFactory::create(*linksite::transponder(), e), nullptr);
    ASSERT_TRUE(f.window->AddIpStation(station));
    f.links.answers = {LinkChooser::IpSign};
    f.window->m_actions[CM::actF2]->trigger();
    ASSERT_EQ(f.window->mode(), modeIp);
    ASSERT_EQ(f.window->m_ipStation, station);
    ASSERT_EQ(f.window->m_deviceKind, sfEMI);
    ASSERT_TRUE(f.pumpUntil([&] { return f.window->stConnectivity->text() == QStringLiteral("CONNECTED"); }));

    DialogAnswers answers;
    answers.then<TFormAspects>([](TFormAspects &d) {
        d.ComboBoxDriveCode->setFocus();
        chooseByKeys(d.ComboBoxDriveCode, "03H");
        key(Qt::Key_F2);
        if (!d.RadioButDim->isChecked())
            key(Qt::Key_F3);
        d.ButtonOK->click();
    });
    activate(f.window);
    QTest::keyClick(f.window, Qt::Key_A);
    ASSERT_TRUE(answers.done());
    ASSERT_TRUE(f.pumpUntil([&] { return !f.window->m_busy; }, patientWaitMs));
    ASSERT_TRUE(peer.waitForReceived(1));
    EXPECT_EQ(peer.received()[0], (Bytes{CF_SET, 0, 0x43}));

    activate(f.window);
    QTest::keyClick(f.window, Qt::Key_B);
    ASSERT_TRUE(f.pumpUntil([&] { return !f.window->m_busy; }, patientWaitMs));
    ASSERT_TRUE(peer.waitForReceived(2));
    EXPECT_EQ(peer.received().back()[0], CF_STATUS_REQUEST);
    f.window->m_actions[CM::actF7]->trigger();
}

// LCC mode through the HDLC driver: REQUEST DEVICE STATUS for "Select All" asks device 255,
// DEVICE DATA for an EMI carries no text, and a DEVICE DATA whose text is refused sends nothing and
// leaves the window busy while the polling runs.
class MainWindowSetLcc : public MainWindowSet {
protected:
    static constexpr int lccNumber = 2;
    static constexpr uint8_t tpr = 5;
    static constexpr uint8_t lccEmi = 3;
    static constexpr uint8_t lccEms = 4;

    void enterLcc()
    {
        COBS *site = COBS::getInstance();
        site->setAddress(012);
        site->addLCC(lccNumber, "LCC2");
        std::shared_ptr<LCC> lcc = site->getLCC(lccNumber);
        lcc->addTransponder(tpr, "TPR");
        ASSERT_NE(DeviceFactory::create(*lcc->getTransponder(tpr),
                                        entry(DeviceFactory::DeviceType::EMI, sfEMI, "EMI442", lccEmi)),
                  nullptr);
        ASSERT_NE(DeviceFactory::create(*lcc->getTransponder(tpr),
                                        entry(DeviceFactory::DeviceType::EMS, sfEMS, "EMS2x16", lccEms)),
                  nullptr);
        line = std::make_unique<SdlcOutstation>(f.devices, SccDevice::defaultDeviceName);
        line->addStation(tpr, lccNumber);
        f.window->m_cobsLoaded = true;
        f.transponders.answer = TransponderChooser::Choice{lccNumber, {tpr}};
        f.links.answers = {LinkChooser::LccTpr};
        f.window->m_actions[CM::actF2]->trigger();
        ASSERT_EQ(f.window->mode(), modeLcc);
        ASSERT_EQ(f.window->m_tprAddress, tpr);
        // LCC work reads the site catalogue, which the site data would have filled.
        ConfigurationManager *types = ConfigurationManager::getInstance();
        types->setTesterCatalogueSelected(true);
        auto emi = types->findMatrixIndicator("EMI442");
        auto ems = types->findMessageSign("EMS2x16");
        types->setTesterCatalogueSelected(false);
        types->addMatrixIndicator(emi);
        types->addMessageSign(ems);
        ASSERT_TRUE(line->waitForConnected(tpr));
        // The engineer answered the mode's reminder on the way in.
        ASSERT_EQ(f.reminder.answered, 1);
        ASSERT_FALSE(f.window->FormWarning->isVisible());
    }

    bool messageArrives(uint8_t ci)
    {
        return f.pumpUntil([&] { return !line->messages(tpr, ci).empty(); });
    }

    void TearDown() override
    {
        MainWindowSet::TearDown();
        f.window->m_actions[CM::actF7]->trigger();
        line.reset();
        COBS::getInstance()->removeLCC(lccNumber, "LCC2");
    }

    std::unique_ptr<SdlcOutstation> line;
};

TEST_F(MainWindowSetLcc, RequestDeviceStatusForAllAndDeviceDataForAnEmi)
{
    enterLcc();
    EXPECT_EQ(f.window->m_commandLabels[1]->text(), QStringLiteral("REQUEST DEVICE STATUS"));
    answers.then<TFormSetDevice>([](TFormSetDevice &d) {
        EXPECT_EQ(d.ComboBoxDeviceAddress->currentText(), QStringLiteral("Select All"));
        d.ButtonOK->click();
    });
    press('B');
    ASSERT_TRUE(messageArrives(CI_REQUEST_DEVICE_STATUS_DATA));
    EXPECT_EQ(line->messages(tpr, CI_REQUEST_DEVICE_STATUS_DATA)[0], (Bytes{255}));
    EXPECT_TRUE(f.window->m_commandActions[1]->isEnabled()) << "the commands stay usable in LCC mode";

    answers.then<TFormSetDevice>([](TFormSetDevice &d) {
        EXPECT_EQ(d.GetDeviceAddress(), lccEmi) << "the first device is preselected";
        d.ButtonOK->click();
    });
    press('D');
    ASSERT_TRUE(messageArrives(CI_DEVICE_DATA));
    const uint16_t crc = calculateCrc12("", 0);
    EXPECT_EQ(line->messages(tpr, CI_DEVICE_DATA)[0],
              (Bytes{lccEmi, static_cast<uint8_t>((crc >> 8) & 0x0F), static_cast<uint8_t>(crc & 0xFF)}))
        << "no text, lanterns off";
}

// SET DEVICES sends the stored message chosen for an EMS, TEST DEVICES the test parameter chosen
// for it; the commands stay usable between them.
TEST_F(MainWindowSetLcc, SetAndTestDevicesCarryTheChosenCodes)
{
    enterLcc();
    answers.then<TFormSetDevice>([](TFormSetDevice &d) {
        EXPECT_EQ(d.ComboBoxDeviceAddress->findText(QStringLiteral("Select All")), -1);
        d.ComboBoxDeviceAddress->setCurrentIndex(1);
        d.ButtonOK->click();
    });
    answers.then<TFormMessage>([](TFormMessage &d) {
        EXPECT_TRUE(d.isRecallMsgChecked()) << "SET DEVICES recalls a stored message";
        EXPECT_FALSE(d.m_composer->CheckBoxRecallMsg->isEnabled());
        d.m_composer->setNumber(0xC5);
        d.findChild<QPushButton *>(QStringLiteral("ButtonOK"))->click();
    });
    press('A');
    ASSERT_TRUE(messageArrives(CI_SET_DEVICES));
    EXPECT_EQ(line->messages(tpr, CI_SET_DEVICES)[0], (Bytes{lccEms, 5}));
    EXPECT_TRUE(f.window->m_commandActions[2]->isEnabled());

    answers.then<TFormSetDevice>([](TFormSetDevice &d) {
        d.ComboBoxDeviceAddress->setCurrentIndex(1);
        d.ButtonOK->click();
    });
    answers.then<TFormSelect>([](TFormSelect &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Select Test Parameter"));
        pick(d, 3);
    });
    press('C');
    ASSERT_TRUE(messageArrives(CI_TEST_DEVICES));
    EXPECT_EQ(line->messages(tpr, CI_TEST_DEVICES)[0], (Bytes{lccEms, 3}));
}

// A DEVICE DATA text the dialog reports invalid used to clear the busy state although the polling
// went on.
TEST_F(MainWindowSetLcc, ARefusedDeviceDataTextKeepsTheWindowBusyWhilePolling)
{
    enterLcc();
    f.window->m_busy = true; // as the polling keeps it
    answers.then<TFormSetDevice>([](TFormSetDevice &d) {
        d.ComboBoxDeviceAddress->setCurrentIndex(1);
        EXPECT_EQ(d.GetDeviceAddress(), lccEms);
        d.ButtonOK->click();
    });
    answers.then<TFormMessage>([](TFormMessage &d) {
        EXPECT_TRUE(d.isRecallMsgChecked() == false);
        EXPECT_FALSE(d.m_composer->CheckBoxRecallMsg->isEnabled()) << "Recall Msg is locked off";
        d.m_composer->setLineTexts({" AB", ""});
        d.accept(); // past the OK button's own check
    });
    press('D');
    EXPECT_TRUE(answers.done());
    EXPECT_TRUE(f.window->m_busy);
    f.pumpUntil([] { return false; }, 200);
    EXPECT_TRUE(line->messages(tpr, CI_DEVICE_DATA).empty());

    // A valid text goes, and the EMS expects its CRC.
    answers.then<TFormSetDevice>([](TFormSetDevice &d) {
        d.ComboBoxDeviceAddress->setCurrentIndex(1);
        d.ButtonOK->click();
    });
    answers.then<TFormMessage>([](TFormMessage &d) {
        d.m_composer->setLineTexts({"AB", "CD"});
        d.findChild<QPushButton *>(QStringLiteral("ButtonOK"))->click();
    });
    press('D');
    ASSERT_TRUE(messageArrives(CI_DEVICE_DATA));
    const std::string data = commandChoices::multiMessageData("AB\nCD\n", 2);
    const Bytes sent = line->messages(tpr, CI_DEVICE_DATA)[0];
    ASSERT_GT(sent.size(), data.size());
    EXPECT_EQ(std::string(sent.begin() + 1, sent.begin() + 1 + static_cast<long>(data.size())), data);
    auto *ems = dynamic_cast<DynamicEMS *>(
        COBS::getInstance()->getLCC(lccNumber)->getTransponder(tpr)->getDynamicSign(lccEms));
    ASSERT_NE(ems, nullptr);
    EXPECT_EQ(ems->getExpectedCrc(), calculateCrc12(data.data(), static_cast<int>(data.size())));
}

} // namespace
