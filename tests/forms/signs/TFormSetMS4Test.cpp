// The MS4 set and test dialogs of both kinds, answered as the engineer would, against real devices
// made by the device factory from the device tests' catalogue and the build's pictures.
#include "forms/signs/TFormSetMS4.h"
#include "components/TAspectLookup.h"
#include "components/TBS4730LookUp.h"
#include "components/TMS4FontLookUp.h"
#include "components/TMS4IntMimic.h"
#include "components/TPictogramLookup.h"
#include "configuration/DeviceFactory.h"
#include "configuration/Transponder.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/settings/Signaller.h"
#include "devices/DeviceFixture.h"
#include "devices/StaticMS4Normal.h"
#include "forms/signs/TFormSetMS4Int.h"
#include "support/RecordingSink.h"
#include "support/SpecialFiles.h"
#include "support/TempProgramFolder.h"
#include "support/qt/Gallery.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/ScriptedMessageBox.h"
#include "widgets/IntegerField.h"
#include "widgets/Spinner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Type = DeviceFactory::DeviceType;
using ms4layout::MS4State;

// These pictogram rows are appended to the device catalogue. Codes 160 and 161 are the A0 and A1
// that the pictogram tests expect to see in hex.
const char *const pictograms = "Pictogram, 160, Accident, Accident_small.bmp, Accident_large.bmp, no\n"
                               "Pictogram, 161, Queue, Queue_small.bmp, Queue_large.bmp, yes\n";

// Builds a real catalogue, site and lookups and then both MS4 dialogs. Each test adds the devices
// it needs through the device factory.
class SetMS4Dialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object must exist before any dialog is constructed.
        qtTestApp();
        const std::filesystem::path bin = QUARNEL_BIN_DIR;
        // The glyph files are found through the program folder, so before it moves to a temporary one.
        m_font.SetMS4FontFile((bin / "MS4Font.ini").string());
        // The catalogue is written into the temporary program folder, and the configuration is
        // loaded from it.
        m_folder = std::make_unique<TempProgramFolder>();
        const std::string path = (m_folder->path() / "quarnel.csv").string();
        // The ofstream is a temporary, so it is flushed and closed at the end of this statement,
        // before load reads the file.
        std::ofstream(path) << DEVICE_TEST_CATALOGUE << pictograms;
        ASSERT_TRUE(ConfigurationManager::getInstance()->load(path));
        // TearDown sets the sink back to nullptr, so the signaller never holds this test's sink
        // after it ends.
        Signaller::setSink(m_sink);
        // The site's devices hang off this transponder. Resetting it frees every sign that add
        // created.
        m_transponder = std::make_unique<Transponder>(0, "UNKNOWN");
        m_map.SetBS4730MapFile((bin / "bs4730.fnt").string());
        std::string message;
        // Only these five aspects get pictures. The message output is not checked.
        for (const char *mnemonic : {"STOP", "OFF", "AMB", "50", "HSD"})
            m_aspects.addAspect(mnemonic, (bin / "Aspects" / (std::string(mnemonic) + ".bmp")).string(),
                                message);
        // Only Accident gets small and large pictures. Queue exists in the catalogue rows alone,
        // yet it can still be chosen later.
        m_small.addPictogram("Accident_small", (bin / "Aspects" / "Accident_small.bmp").string(), message);
        m_large.addPictogram("Accident_large", (bin / "Aspects" / "Accident_large.bmp").string(), message);
        // Both dialogs share the lookups and the scripted boxes, so they are built only after
        // every lookup is loaded.
        normal =
            std::make_unique<TFormSetMS4>(nullptr, &m_font, &m_small, &m_large, &m_map, &m_aspects, boxes);
        integrated =
            std::make_unique<TFormSetMS4Int>(nullptr, &m_font, &m_small, &m_large, &m_map, &m_aspects, boxes);
    }

    void TearDown() override
    {
        // The dialogs go first, then the devices, and the configuration last, which is the reverse
        // of setup.
        normal.reset();
        integrated.reset();
        m_transponder.reset();
        Signaller::setSink(nullptr);
        ConfigurationManager::destroyInstance();
    }

    // Every sign gets the same geographic address and serial. Tests assert the result is non-null
    // before using it.
    DynamicSign *add(Type type, const char *mnemonic, uint8_t address, const char *emi, uint8_t emiAddress)
    {
        DeviceFactory::Entry entry;
        entry.type = type;
        entry.mnemonic = mnemonic;
        entry.geographicAddress = "M1/1234A";
        entry.serialNumber = "SN1";
        entry.address = address;
        entry.emiMnemonic = emi;
        entry.emiAddress = emiAddress;
        return DeviceFactory::create(*m_transponder, entry);
    }
    // IP signs have no bus address and are found by name, so the entry carries names for the sign
    // and for its indicator.
    DynamicSign *addIp(Type type, const char *name, const char *emi, const char *emiName)
    {
        DeviceFactory::Entry entry;
        entry.type = type;
        entry.mnemonic = "MS4_4";
        entry.geographicAddress = "NOT SPECIFIED";
        entry.name = name;
        entry.emiMnemonic = emi;
        entry.emiName = emiName;
        return DeviceFactory::create(*m_transponder, entry);
    }
    StaticSign *configured(uint8_t address) { return m_transponder->getStaticSign(address); }

    // The main window's preparation for a SET with the given caption.
    template <class Dialog> void prepareSet(Dialog &dialog, uint8_t address, const char *caption)
    {
        dialog.SetTestMode(false);
        dialog.SetIpMode(false);
        dialog.LoadStaticSign(configured(address));
        dialog.LoadDynamicSign(m_transponder->getDynamicSign(address));
        // The caption is set last. It decides which parts are enabled, as the display-state table
        // below shows.
        dialog.setWindowTitle(QString::fromLatin1(caption));
    }
    // No caption is set, because in test mode the dialog titles itself.
    template <class Dialog> void prepareTest(Dialog &dialog, uint8_t address)
    {
        dialog.SetTestMode(true);
        dialog.SetIpMode(false);
        dialog.LoadStaticSign(configured(address));
        dialog.LoadDynamicSign(m_transponder->getDynamicSign(address));
    }
    static void showActive(QDialog &dialog)
    {
        dialog.show();
        dialog.activateWindow();
        // The ASSERT here ends only this helper. The calling test goes on without an active
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    // QComboBox::setCurrentIndex never emits activated, so the helper emits it too. Handlers tied
    // to the engineer's choice then run as they would for a real pick.
    static void choose(QComboBox *list, const char *text)
    {
        const int row = list->findText(QString::fromLatin1(text));
        ASSERT_GE(row, 0) << text;
        list->setCurrentIndex(row);
        emit list->activated(row);
    }
    static void type(QLineEdit *line, const char *text)
    {
        line->clear();
        QTest::keyClicks(line, QString::fromLatin1(text));
    }

    std::unique_ptr<TempProgramFolder> m_folder;
    std::shared_ptr<RecordingSink> m_sink = std::make_shared<RecordingSink>();
    std::unique_ptr<Transponder> m_transponder;
    TBS4730LookUp m_map;
    TMS4FontLookUp m_font;
    TAspectLookup m_aspects;
    TPictogramLookup m_small, m_large;
    // Records each box the dialog shows, with its text and icon, instead of blocking on it.
    ScriptedMessageBox boxes;
    std::unique_ptr<TFormSetMS4> normal;
    std::unique_ptr<TFormSetMS4Int> integrated;
};

// ---- Normal kind ----------------------------------------------------------------------------------

TEST_F(SetMS4Dialog, AspectChoiceGivesLanternsBrightnessAndDriveCode)
{
    ASSERT_NE(add(Type::MS4Normal, "MS4_4", 8, "EMI442", 9), nullptr);
    prepareSet(*normal, 8, TextSignMessageMS4::captionBoth);
    showActive(*normal);
    // Each aspect fixes the EMI lanterns, the brightness (1 bright, 0 dim), the drive code and the
    // SAC shown.
    const struct {
        const char *mnemonic;
        uint8_t amber, red;
        int bright, driveCode;
        const char *sac;
    } cases[] = {{"OFF", 0, 0, 1, 0, "1"},
                 {"AMB", 1, 0, 0, 3, "6"},
                 {"50", 0, 0, 0, 5, "10"},
                 {"HSD", 0, 0, 0, 9, "4"}};
    for (const auto &c : cases) {
        choose(normal->ComboBoxMnemonic, c.mnemonic);
        // The aspect list and the drive-code list are kept on the same row.
        EXPECT_EQ(normal->ComboBoxDriveCode->currentIndex(), normal->ComboBoxMnemonic->currentIndex());
        // Seeding the outputs with 9 and 99 proves the getter writes every one of them.
        uint8_t amber = 9, red = 9;
        int bright = 9, driveCode = 99;
        normal->GetAspectSelection(amber, red, bright, driveCode);
        EXPECT_EQ(amber, c.amber) << c.mnemonic;
        EXPECT_EQ(red, c.red) << c.mnemonic;
        EXPECT_EQ(bright, c.bright) << c.mnemonic;
        EXPECT_EQ(driveCode, c.driveCode) << c.mnemonic;
        EXPECT_EQ(normal->EditSAC->text(), QString::fromLatin1(c.sac)) << c.mnemonic;
    }
    // Choosing a drive code row selects the same aspect.
    choose(normal->ComboBoxDriveCode, "05H");
    // Picking 05H in the drive-code list moves the aspect list to 50, so the two lists stay in
    // step from either side.
    EXPECT_EQ(normal->ComboBoxMnemonic->currentText(), QStringLiteral("50"));
}

TEST_F(SetMS4Dialog, DisplayStateAndLineCountFollowTextAspectAndCaption)
{
    ASSERT_NE(add(Type::MS4Normal, "MS4_4", 8, "EMI442", 9), nullptr);
    const struct {
        const char *caption;
        const char *aspect;
        const char *line3;
        // State 1 means aspect and text, 2 text only, and 3 aspect only. lines is the line count
        // the getter reports, 0 when no text goes out. The EMI caption always gives 3, and the
        // text caption gives 2 when there is text and 3 when there is none.
        int state, lines;
    } cases[] = {
        {TextSignMessageMS4::captionBoth, "OFF", "TEXT", 2, 3},
        {TextSignMessageMS4::captionBoth, "50", "", 3, 0},
        {TextSignMessageMS4::captionBoth, "50", "TEXT", 1, 3},
        {TextSignMessageMS4::captionEmi, "50", "TEXT", 3, 3},
        {TextSignMessageMS4::captionText, "50", "TEXT", 2, 3},
        {TextSignMessageMS4::captionText, "50", "", 3, 0},
    };
    for (const auto &c : cases) {
        // Preparing and showing anew for each row, then hiding, lets each caption take effect from
        // a clean show.
        prepareSet(*normal, 8, c.caption);
        normal->show();
        choose(normal->ComboBoxMnemonic, c.aspect);
        normal->EditLine[2]->setText(QString::fromLatin1(c.line3));
        EXPECT_EQ(normal->GetDisplayState(), c.state) << c.caption << " " << c.aspect << " " << c.line3;
        EXPECT_EQ(normal->GetLineCount(), c.lines) << c.caption;
        normal->hide();
    }
    uint8_t lanterns = 9;
    std::string text;
    ASSERT_TRUE(normal->GetMessageSelection(lanterns, text));
    // The last row left no text, so the selection succeeds with an empty string.
    EXPECT_EQ(text, "");
}

TEST_F(SetMS4Dialog, KeysFocusToggleAndStep)
{
    ASSERT_NE(add(Type::MS4Normal, "MS4_4", 8, "EMI442", 9), nullptr);
    prepareSet(*normal, 8, TextSignMessageMS4::captionBoth);
    showActive(*normal);
    choose(normal->ComboBoxMnemonic, "OFF");
    EXPECT_TRUE(normal->RadioButBright->isChecked());

    QWidget *focus = QApplication::focusWidget();
    // The key goes to whatever widget holds focus, so F11 must reach the dialog from anywhere. One
    // press ticks Auto.
    QTest::keyClick(focus, Qt::Key_F11);
    EXPECT_TRUE(normal->m_autoStatus) << "one press focuses and toggles";
    // F10 both focuses the message lantern box and ticks it, and the label next to it becomes
    // visible.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    EXPECT_TRUE(normal->CheckBoxMsgLan->hasFocus());
    EXPECT_TRUE(normal->CheckBoxMsgLan->isChecked());
    EXPECT_TRUE(normal->Label1->isVisible());

    // F9 steps the EMI lanterns: none, amber, red, none.
    const std::pair<bool, bool> steps[] = {{true, false}, {false, true}, {false, false}};
    for (const auto &[amber, red] : steps) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
        EXPECT_EQ(normal->CheckBoxAmb->isChecked(), amber);
        EXPECT_EQ(normal->CheckBoxRed->isChecked(), red);
    }
    // F8 selects dim and moves focus to it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    EXPECT_TRUE(normal->RadioButDim->isChecked());
    EXPECT_TRUE(normal->RadioButDim->hasFocus());

    // F2 walks the lines; the special character goes into the current one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_TRUE(normal->EditLine[0]->hasFocus());
    QTest::keyClick(normal->EditLine[0], Qt::Key_F2);
    EXPECT_TRUE(normal->EditLine[1]->hasFocus());
    QTest::keyClicks(normal->EditLine[1], QStringLiteral("ab"));
    // Special character row 2 is inserted as "#82" after the typed "ab".
    normal->ComboBoxSpecialCharChange(2);
    EXPECT_EQ(normal->EditLine[1]->text(), QStringLiteral("ab#82"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    EXPECT_TRUE(normal->ComboBoxMnemonic->hasFocus());
    // Escape closes the dialog as rejected.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(normal->isVisible());
    EXPECT_EQ(normal->result(), QDialog::Rejected);
}

TEST_F(SetMS4Dialog, MessageLanternsOnlyWithDriveCodeZeroAndNoEmiLanterns)
{
    ASSERT_NE(add(Type::MS4Normal, "MS4_4", 8, "EMI442", 9), nullptr);
    prepareSet(*normal, 8, TextSignMessageMS4::captionBoth);
    normal->show();
    // The picture shows no lanterns around an empty message.
    normal->EditLine[0]->setText(QStringLiteral("SLOW"));
    // click rather than setChecked, so the box's toggled signal runs as it would for the engineer.
    normal->CheckBoxMsgLan->click();
    const struct {
        const char *aspect;
        uint8_t lanterns;
        // OFF gives message lanterns 1 and an amber picture. 50 gives 0 and no lanterns. AMB also
        // gives 0 to the caller, yet the picture is amber from the EMI's own amber lantern.
        int picture;
    } cases[] = {{"OFF", 1, TMS4Mimic::lanternsAmber},
                 {"50", 0, TMS4Mimic::lanternsOff},
                 {"AMB", 0, TMS4Mimic::lanternsAmber}};
    for (const auto &c : cases) {
        choose(normal->ComboBoxMnemonic, c.aspect);
        uint8_t lanterns = 9;
        std::string text;
        ASSERT_TRUE(normal->GetMessageSelection(lanterns, text));
        EXPECT_EQ(lanterns, c.lanterns) << c.aspect;
        EXPECT_EQ(normal->MS4Mimic->GetLanternsOn(), c.picture) << c.aspect;
    }
}

TEST_F(SetMS4Dialog, PictogramsBySelectionByNameAndBySymbolCode)
{
    ASSERT_NE(add(Type::MS4Normal, "MS4_4", 8, "EMI442", 9), nullptr);
    prepareSet(*normal, 8, TextSignMessageMS4::captionText);
    showActive(*normal);

    choose(normal->ComboBoxTextType, "Set Small Pictogram (Text)");
    EXPECT_FALSE(normal->EditLine[0]->isEnabled());
    EXPECT_TRUE(normal->ComboBoxPictogram->isEnabled());
    choose(normal->ComboBoxPictogram, "Accident");
    EXPECT_EQ(normal->EditLine[0]->text(), QStringLiteral("SP Accident"));
    EXPECT_EQ(normal->EditPicHexCode->text(), QStringLiteral("A0"));
    EXPECT_EQ(normal->MS4Mimic->GetMS4State(), MS4State::MS4SP1Text);
    EXPECT_EQ(normal->GetPictogramCode(), 160);

    choose(normal->ComboBoxTextType, "Set Pictogram (Symbol Code)");
    choose(normal->ComboBoxPictogram, "Queue");
    // The symbol-code type writes the pictogram's code in "#" hex form, here for Queue at 161.
    EXPECT_EQ(normal->EditLine[0]->text(), QStringLiteral("#FF#A1"));

    choose(normal->ComboBoxTextType, "SIGNAL UNDER TEST");
    // The SIGNAL UNDER TEST type fills two lines and disables the picker.
    EXPECT_EQ(normal->EditLine[0]->text(), QStringLiteral("SIGNAL"));
    EXPECT_EQ(normal->EditLine[1]->text(), QStringLiteral("UNDER TEST"));
    EXPECT_FALSE(normal->ComboBoxPictogram->isEnabled());

    choose(normal->ComboBoxTextType, "No Pictogram");
    // With No Pictogram, a typed line that names a listed pictogram selects it and its code. An
    // unknown name falls back to row 0 and "00".
    type(normal->EditLine[0], "P ACCIDENT");
    EXPECT_EQ(normal->ComboBoxPictogram->currentText(), QStringLiteral("Accident"));
    EXPECT_EQ(normal->EditPicHexCode->text(), QStringLiteral("A0"));
    type(normal->EditLine[0], "LP fog");
    EXPECT_EQ(normal->ComboBoxPictogram->currentIndex(), 0);
    EXPECT_EQ(normal->EditPicHexCode->text(), QStringLiteral("00"));
}

TEST_F(SetMS4Dialog, TestPictureFromLineOneOrTheBoxAndItsSpinner)
{
    ASSERT_NE(add(Type::MS4Normal, "MS4_4", 8, "EMI442", 9), nullptr);
    prepareSet(*normal, 8, TextSignMessageMS4::captionText);
    showActive(*normal);
    type(normal->EditLine[0], "#9B");
    EXPECT_TRUE(normal->m_testBitmap);
    EXPECT_EQ(normal->GetTestBitmapNumber(), 12);
    EXPECT_EQ(normal->MS4Mimic->GetMS4State(), MS4State::MS4Test);
    EXPECT_EQ(normal->iIntegerOutputTestBitmap->text(), QStringLiteral("9B"));
    type(normal->EditLine[0], "#9C");
    EXPECT_FALSE(normal->m_testBitmap);
    EXPECT_EQ(normal->MS4Mimic->GetMS4State(), MS4State::MS4AllText);
    normal->EditLine[0]->clear();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    ASSERT_TRUE(normal->CheckBoxTestBitmap->isChecked());
    EXPECT_TRUE(normal->m_testBitmap);
    EXPECT_FALSE(normal->EditLine[0]->isEnabled());
    // The spinner wraps both ways between 90 and 9B.
    QTest::mouseClick(normal->OvcSpinnerTestBitmap->upButton(), Qt::LeftButton);
    EXPECT_EQ(normal->GetTestBitmapNumber(), 1);
    EXPECT_EQ(normal->iIntegerOutputTestBitmap->text(), QStringLiteral("90"));
    QTest::mouseClick(normal->OvcSpinnerTestBitmap->downButton(), Qt::LeftButton);
    EXPECT_EQ(normal->GetTestBitmapNumber(), 12);
}

// The test picture composed its code and "23" as decimal digits, which the main window could send
// as message text; it now composes the picture's code alone on line 1, shown or not.
TEST_F(SetMS4Dialog, TestPictureTextIsTheSameWhetherOrNotTheDialogIsShown)
{
    ASSERT_NE(add(Type::MS4Normal, "MS4_4", 8, "EMI442", 9), nullptr);
    prepareSet(*normal, 8, TextSignMessageMS4::captionText);
    normal->CheckBoxTestBitmap->setChecked(true);
    uint8_t lanterns = 9;
    std::string hidden;
    ASSERT_TRUE(normal->GetMessageSelection(lanterns, hidden));
    EXPECT_EQ(hidden, "#90\r\n");
    EXPECT_EQ(hidden.find("23"), std::string::npos);

    showActive(*normal);
    // Showing takes the remembered state of the box; the engineer ticks it again.
    normal->CheckBoxTestBitmap->click();
    ASSERT_TRUE(normal->CheckBoxTestBitmap->isChecked());
    std::string shown;
    ASSERT_TRUE(normal->GetMessageSelection(lanterns, shown));
    EXPECT_EQ(shown, hidden);
    EXPECT_EQ(normal->GetTestBitmapNumber(), 1);
}

// The test picture was read straight from its path: a FIFO in its place held the dialog for ever
// when Test Bitmap was ticked.
TEST_F(SetMS4Dialog, AFifoInTheTestPicturesPlaceIsPassedOver)
{
    ASSERT_NE(add(Type::MS4Normal, "MS4_4", 8, "EMI442", 9), nullptr);
    prepareSet(*normal, 8, TextSignMessageMS4::captionText);
    showActive(*normal);
    std::filesystem::create_directories(m_folder->path() / "TestBitmaps");
    // A FIFO sits where picture 1's file would be.
    specialfiles::Fifo fifo(m_folder->path() / "TestBitmaps" / "Test1.bmp");
    ASSERT_TRUE(fifo.made());
    // F4 must finish ticking without blocking and still enter the test state on picture 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    EXPECT_TRUE(fifo.done()) << "ticking Test Bitmap waited on the FIFO";
    EXPECT_TRUE(normal->CheckBoxTestBitmap->isChecked());
    EXPECT_EQ(normal->MS4Mimic->GetMS4State(), MS4State::MS4Test);
    EXPECT_EQ(normal->GetTestBitmapNumber(), 1);
}

TEST_F(SetMS4Dialog, BlankEdgesRefuseOkAndKeepTheDialogOpen)
{
    ASSERT_NE(add(Type::MS4Normal, "MS4_4", 8, "EMI442", 9), nullptr);
    prepareSet(*normal, 8, TextSignMessageMS4::captionBoth);
    showActive(*normal);
    choose(normal->ComboBoxMnemonic, "50");
    normal->EditLine[1]->setText(QStringLiteral("TRAIL "));
    uint8_t lanterns = 9;
    std::string text = "unchanged";
    EXPECT_FALSE(normal->GetMessageSelection(lanterns, text));
    EXPECT_EQ(text, "unchanged");
    normal->ButtonOK->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Input messages with leading or trailing space(s) are not allowed!");
    EXPECT_EQ(boxes.shown[0].icon, MessageBox::Icon::Warning);
    EXPECT_TRUE(normal->isVisible());
    // The dialog stays open and its result stays Rejected, so nothing is sent.
    EXPECT_EQ(normal->result(), QDialog::Rejected);

    normal->EditLine[1]->setText(QStringLiteral("trail"));
    // After the Tx Caps click, the composed text is upper case while the memory slot keeps the
    // line as typed.
    normal->CheckBoxCapLock->click();
    normal->ButtonOK->click();
    EXPECT_EQ(normal->result(), QDialog::Accepted);
    ASSERT_TRUE(normal->GetMessageSelection(lanterns, text));
    EXPECT_EQ(text, "TRAIL\r\n");
    EXPECT_EQ(normal->currentSlot().lines[1], "trail");
}

// An EMI type missing from the catalogue leaves the aspect lists empty; OK would have sent drive
// code 0 as a choice.
TEST_F(SetMS4Dialog, OkWithoutAValidAspectIsRefused)
{
    // EMI999 is not in the catalogue, so the aspect list is empty and OK must refuse.
    ASSERT_NE(add(Type::MS4Normal, "MS4_4", 8, "EMI999", 9), nullptr);
    prepareTest(*normal, 8);
    showActive(*normal);
    EXPECT_EQ(normal->ComboBoxMnemonic->count(), 0);
    normal->ButtonOK->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Please select an aspect!");
    EXPECT_EQ(normal->result(), QDialog::Rejected);
    EXPECT_TRUE(normal->isVisible());
}

TEST_F(SetMS4Dialog, TestModeOffersOnlyTheAspectAndBlankAspectLanterns)
{
    ASSERT_NE(add(Type::MS4Normal, "MS4_4", 8, "EMI442", 9), nullptr);
    prepareTest(*normal, 8);
    showActive(*normal);
    EXPECT_EQ(normal->windowTitle(), QStringLiteral("Test MS4 Aspect Selection"));
    EXPECT_EQ(normal->CheckBoxAutoStatus->text(), QStringLiteral("A&uto Result"));
    // Test mode disables the text group and dim, and it puts focus on the aspect list.
    EXPECT_FALSE(normal->GroupBoxText->isEnabled());
    EXPECT_FALSE(normal->RadioButDim->isEnabled());
    EXPECT_TRUE(normal->ComboBoxMnemonic->hasFocus());
    choose(normal->ComboBoxMnemonic, "OFF");
    // The amber box is enabled only for OFF, which has drive code 0. Choosing AMB ticks it.
    EXPECT_TRUE(normal->CheckBoxAmb->isEnabled());
    choose(normal->ComboBoxMnemonic, "50");
    EXPECT_FALSE(normal->CheckBoxAmb->isEnabled());
    choose(normal->ComboBoxMnemonic, "AMB");
    EXPECT_TRUE(normal->CheckBoxAmb->isChecked());
    normal->ButtonOK->click();
    EXPECT_EQ(normal->result(), QDialog::Accepted);
}

// The memory had 255 slots by RS485 address: a sign at 255 wrote past them, and every IP sign
// shared the slot of address 0.
TEST_F(SetMS4Dialog, MessageMemoryIsKeptPerAddressAndPerIpName)
{
    // The site tables end at 254, but a sign object may still carry address 255.
    StaticMS4Normal at255(m_transponder.get(), 255, "M1/1234A", 3, "MS4_4", "SN1");
    // The sign at 255 is built directly, since the factory path takes addresses only from the site
    // tables.
    at255.setEmiMnemonic("EMI442");
    ASSERT_NE(add(Type::MS4Normal, "MS4_4", 1, "EMI442", 10), nullptr);
    ASSERT_NE(addIp(Type::MS4Normal, "10.0.0.1:4000", "EMI442", "10.0.0.2:4000"), nullptr);
    ASSERT_NE(addIp(Type::MS4Normal, "10.0.0.3:4000", "EMI442", "10.0.0.4:4000"), nullptr);
    // Only the static sign is loaded, which is enough to select the memory slot. The ASSERT ends
    // this lambda, not the test.
    auto remember = [&](StaticSign *sign, const char *text) {
        normal->SetTestMode(false);
        normal->LoadStaticSign(sign);
        normal->setWindowTitle(QString::fromLatin1(TextSignMessageMS4::captionText));
        normal->show();
        normal->EditLine[0]->setText(QString::fromLatin1(text));
        normal->ButtonOK->click();
        ASSERT_EQ(normal->result(), QDialog::Accepted);
    };
    // IP signs are looked up by name because they share no address.
    StaticSign *signs[] = {&at255, configured(1), m_transponder->getStaticSignByName("10.0.0.1:4000"),
                           m_transponder->getStaticSignByName("10.0.0.3:4000")};
    const char *texts[] = {"AT 255", "AT 1", "IP ONE", "IP THREE"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(signs[i], nullptr);
        remember(signs[i], texts[i]);
    }
    // Reloading each sign must bring back its own first line, so no two of the four share a slot.
    for (int i = 0; i < 4; ++i) {
        normal->LoadStaticSign(signs[i]);
        EXPECT_EQ(normal->currentSlot().lines[0], texts[i]);
    }
    // ClearMessages empties the slot of the sign loaded last.
    normal->ClearMessages();
    EXPECT_EQ(normal->currentSlot().lines[0], "");
}

TEST_F(SetMS4Dialog, IncompleteMultiMessageShowsEmptyLinesAndNoTestPicture)
{
    ASSERT_NE(add(Type::MS4Normal, "MS4_4", 8, "EMI442", 9), nullptr);
    prepareSet(*normal, 8, TextSignMessageMS4::captionText);
    normal->show();
    normal->EditLine[0]->setText(QStringLiteral("KEPT"));
    normal->CheckBoxTestBitmap->click();
    // No completion of the multi-message is fed after this OK. Preparing again therefore shows
    // empty lines, an unticked test box and No Pictogram.
    normal->ButtonOK->click();
    ASSERT_EQ(normal->result(), QDialog::Accepted);
    prepareSet(*normal, 8, TextSignMessageMS4::captionText);
    normal->show();
    EXPECT_EQ(normal->EditLine[0]->text(), QString());
    EXPECT_FALSE(normal->CheckBoxTestBitmap->isChecked());
    EXPECT_EQ(normal->ComboBoxTextType->currentText(), QStringLiteral("No Pictogram"));
}

// ---- Integrated kind --------------------------------------------------------------------------------

TEST_F(SetMS4Dialog, IntegratedCombinationsSacAndLanternBoxes)
{
    ASSERT_NE(add(Type::MS4Int, "MS4_4", 12, "EMI94xx", 13), nullptr);
    prepareSet(*integrated, 12, TextSignMessageMS4::captionBoth);
    showActive(*integrated);
    // Set mode offers the eight catalogue combinations without "Heater & Lanterns".
    EXPECT_EQ(integrated->ComboBoxMnemonic->count(), 8);
    EXPECT_EQ(integrated->ComboBoxMnemonic->findText(QStringLiteral("Heater & Lanterns")), -1);
    const struct {
        const char *mnemonic;
        int sac;
        bool amber, red;
    } cases[] = {{"BLANK", 1, false, false},
                 {"STOP94", 2, false, true},
                 {"FLASH", 7, true, false},
                 {"L50", 5, false, false}};
    // Each combination fixes the SAC and the lantern boxes and locks both boxes. Delay stays 0 for
    // every one.
    for (const auto &c : cases) {
        choose(integrated->ComboBoxMnemonic, c.mnemonic);
        int sac = -1, delay = -1;
        ASSERT_TRUE(integrated->GetSacSelection(sac, delay));
        EXPECT_EQ(sac, c.sac) << c.mnemonic;
        EXPECT_EQ(delay, 0) << c.mnemonic;
        EXPECT_EQ(integrated->CheckBoxAmb->isChecked(), c.amber) << c.mnemonic;
        EXPECT_EQ(integrated->CheckBoxRed->isChecked(), c.red) << c.mnemonic;
        EXPECT_FALSE(integrated->CheckBoxAmb->isEnabled());
        EXPECT_FALSE(integrated->CheckBoxRed->isEnabled());
    }
    // Message lanterns go with the blank aspect only; F7 toggles the box and F8 the Auto box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    // F7 ticks the message lantern box from the focused widget.
    ASSERT_TRUE(integrated->CheckBoxMsgLan->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    EXPECT_TRUE(integrated->m_autoStatus);
    uint8_t lanterns = 9;
    std::string text;
    ASSERT_TRUE(integrated->GetMessageSelection(lanterns, text));
    // The last combination was L50, so no message lanterns go out.
    EXPECT_EQ(lanterns, 0);
    integrated->EditLine[0]->setText(QStringLiteral("SLOW"));
    choose(integrated->ComboBoxMnemonic, "BLANK");
    ASSERT_TRUE(integrated->GetMessageSelection(lanterns, text));
    EXPECT_EQ(lanterns, 1);
    EXPECT_EQ(integrated->MS4IntMimic->GetLanternState(), TMS4IntMimic::lsMS4IntAmber);
    EXPECT_EQ(integrated->GetDisplayState(), 2);
}

TEST_F(SetMS4Dialog, IntegratedTestModeEndsWithHeaterAndLanterns)
{
    ASSERT_NE(add(Type::MS4Int, "MS4_4", 12, "EMI94xx", 13), nullptr);
    prepareTest(*integrated, 12);
    showActive(*integrated);
    // Showing in test mode leaves the previewed aspect on the picture (the Normal kind shows the test
    // state there).
    EXPECT_EQ(integrated->MS4IntMimic->GetMS4State(), MS4State::MS4Aspect);
    ASSERT_EQ(integrated->ComboBoxMnemonic->count(), 9);
    EXPECT_EQ(integrated->ComboBoxMnemonic->itemText(8), QStringLiteral("Heater & Lanterns"));
    choose(integrated->ComboBoxMnemonic, "STOP94");
    // In test mode STOP94 leaves red unticked, unlike in set mode.
    EXPECT_FALSE(integrated->CheckBoxRed->isChecked());
    choose(integrated->ComboBoxMnemonic, "Heater & Lanterns");
    // "Heater & Lanterns" shows SAC 0 and clears both boxes.
    EXPECT_EQ(integrated->EditSAC->text(), QStringLiteral("0"));
    int sac = -1, delay = -1;
    ASSERT_TRUE(integrated->GetSacSelection(sac, delay));
    EXPECT_EQ(sac, 0);
    EXPECT_FALSE(integrated->CheckBoxAmb->isChecked());
    EXPECT_FALSE(integrated->CheckBoxRed->isChecked());
}

// With no combination applied the SAC field is empty: the getter failed on it, and OK went ahead.
TEST_F(SetMS4Dialog, IntegratedEmptySacIsRefusedNotThrown)
{
    ASSERT_NE(add(Type::MS4Int, "MS4_4", 12, "EMI9999", 13), nullptr);
    prepareTest(*integrated, 12);
    showActive(*integrated);
    ASSERT_TRUE(integrated->EditSAC->text().isEmpty());
    int sac = -1, delay = -1;
    // On failure this getter sets sac and delay to 0, while the MS3 integrated getter leaves them
    // untouched.
    EXPECT_FALSE(integrated->GetSacSelection(sac, delay));
    EXPECT_EQ(sac, 0);
    EXPECT_EQ(delay, 0);
    // An empty SAC must refuse OK with the aspect warning and keep the dialog open.
    integrated->ButtonOK->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Please select an aspect!");
    EXPECT_EQ(integrated->result(), QDialog::Rejected);
    EXPECT_TRUE(integrated->isVisible());
}

// The dialog kept the device given to LoadDynamicSign and read it in GetSacSelection, after a
// configuration reset could have freed it.
TEST_F(SetMS4Dialog, IntegratedKeepsNoPointerToTheLiveDevice)
{
    ASSERT_NE(add(Type::MS4Int, "MS4_4", 12, "EMI94xx", 13), nullptr);
    prepareSet(*integrated, 12, TextSignMessageMS4::captionEmi);
    integrated->show();
    choose(integrated->ComboBoxMnemonic, "L50");
    // Every device is freed here. The SAC for L50 must then come from the dialog's own state.
    m_transponder.reset();
    int sac = -1, delay = -1;
    ASSERT_TRUE(integrated->GetSacSelection(sac, delay));
    EXPECT_EQ(sac, 5);
    EXPECT_EQ(delay, 0);
}

// ---- Gallery -------------------------------------------------------------------------------------------

TEST_F(SetMS4Dialog, Gallery)
{
    ASSERT_NE(add(Type::MS4Normal, "MS4_4", 8, "EMI442", 9), nullptr);
    ASSERT_NE(add(Type::MS4Int, "MS4_4", 12, "EMI94xx", 13), nullptr);
    prepareSet(*normal, 8, TextSignMessageMS4::captionBoth);
    normal->show();
    choose(normal->ComboBoxMnemonic, "50");
    normal->EditLine[0]->setText(QStringLiteral("QUEUE"));
    normal->EditLine[1]->setText(QStringLiteral("AHEAD"));
    normal->CheckBoxMsgLan->click();
    // Aspect with two lines of text gives the A2Text state, and the picture's text lines are
    // numbered from 1.
    EXPECT_EQ(normal->MS4Mimic->GetMS4State(), MS4State::MS4A2Text);
    EXPECT_EQ(normal->MS4Mimic->GetStrText(1), "QUEUE");
    EXPECT_EQ(normal->MS4Mimic->GetStrText(2), "AHEAD");
    EXPECT_TRUE(saveToGallery(*normal, QStringLiteral("setms4_set")));
    // "&E" marks the accelerator of the first line, drawn underlined, not as an ampersand.
    int editLabels = 0;
    for (QLabel *label : normal->findChildren<QLabel *>())
        if (label->text() == QStringLiteral("F2  &Edit Message")) {
            ++editLabels;
            EXPECT_EQ(label->buddy(), normal->EditLine[0]);
        }
    EXPECT_EQ(editLabels, 1);
    // Hiding before preparing the test lets the next show start fresh.
    normal->hide();
    prepareTest(*normal, 8);
    normal->show();
    EXPECT_TRUE(saveToGallery(*normal, QStringLiteral("setms4_test")));

    prepareSet(*integrated, 12, TextSignMessageMS4::captionText);
    integrated->show();
    // The integrated kind takes the small pictogram type too, and its picture is saved with
    // Accident chosen.
    choose(integrated->ComboBoxTextType, "Set Small Pictogram (Text)");
    choose(integrated->ComboBoxPictogram, "Accident");
    EXPECT_TRUE(saveToGallery(*integrated, QStringLiteral("setms4int_set")));
    integrated->hide();
    prepareTest(*integrated, 12);
    integrated->show();
    choose(integrated->ComboBoxMnemonic, "STOP94");
    EXPECT_TRUE(saveToGallery(*integrated, QStringLiteral("setms4int_test")));
}

} // namespace
