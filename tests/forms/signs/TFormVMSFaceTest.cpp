/*
 * Checks the VMS face dialog against signs configured through AspectDialogsTest. It covers the
 * face field, its spinner and the drive-code combo, which hold one value that wraps at both ends
 * and is drawn on the mimic picture. It also checks that each sign kind reopens on its last
 * acknowledged face and lantern state, and that the function keys are handled. prepare must run
 * before each use: it sets the link mode, then loads the configured sign and its live state.
 * shownLine turns the picture's first text row into a trimmed string, so the expected text can be
 * compared directly.
 */
#include "AspectDialogsFixture.h"

#include "components/TVMSMimic.h"
#include "forms/common/DialogKeys.h"
#include "forms/signs/TFormVMSFace.h"
#include "widgets/IntegerField.h"
#include "widgets/Spinner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QToolButton>

namespace {

class VMSFaceformTest : public AspectDialogsTest {
protected:
    // The static configuration is loaded before the live sign state, and prepare is called again
    // for each address when one dialog is reused.
    void prepare(TFormVMSFace &dialog, uint8_t address, bool ip = false)
    {
        dialog.SetIpMode(ip);
        dialog.LoadStaticSign(configured(address));
        dialog.LoadDynamicSign(m_transponder->getDynamicSign(address));
    }
    // The picture's first line as text, blanks trimmed.
    static std::string shownLine(const TVMSMimic &picture)
    {
        // Zero character codes become blanks before trimming. For example, "  FACE 15   " gives
        // "FACE 15", and a row of only blanks or zeros gives an empty string.
        std::string line;
        for (int i = 0; i < picture.text().CharsPerLine; ++i)
            line += static_cast<char>(picture.text().code(0, i) ? picture.text().code(0, i) : ' ');
        const auto first = line.find_first_not_of(' ');
        return first == std::string::npos ? std::string()
                                          : line.substr(first, line.find_last_not_of(' ') - first + 1);
    }
    // Keys go to whichever widget holds focus, so shortcuts are tested the way a user reaches
    // them.
    static void key(int code) { QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(code)); }
};

} // namespace

TEST_F(VMSFaceformTest, FaceAndDriveCodeAreOneNumberThatWrapsAndShowsOnThePicture)
{
    add(Type::VMSSET, "TR2095", 3);
    TFormVMSFace dialog(nullptr, &m_characters);
    prepare(dialog, 3);
    // Sixteen drive codes, shown as 00H to 0FH, match faces 0 to 15.
    EXPECT_EQ(dialog.ComboBoxDriveCode->count(), 16);
    activate(dialog);
    ASSERT_TRUE(dialog.FaceEdit->hasFocus());
    EXPECT_EQ(dialog.FaceEdit->text(), QStringLiteral("00"));
    // Down from face 0 wraps to 15. The combo then shows 0FH and the picture shows "FACE 15".
    key(Qt::Key_Down);
    EXPECT_EQ(dialog.face(), 15) << "face 0 stepped down";
    EXPECT_EQ(dialog.ComboBoxDriveCode->currentText(), QStringLiteral("0FH"));
    EXPECT_EQ(shownLine(*dialog.VMSMimic), "FACE 15");
    // Up from 15 wraps back to 0, and face 0 leaves the picture blank.
    key(Qt::Key_Up);
    EXPECT_EQ(dialog.face(), 0) << "face 15 stepped up";
    EXPECT_EQ(dialog.ComboBoxDriveCode->currentText(), QStringLiteral("00H"));
    EXPECT_EQ(shownLine(*dialog.VMSMimic), "");

    // The spinner's up button steps the face to 01 and leaves focus in the edit.
    QTest::mouseClick(dialog.OvcSpinnerFace->upButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.FaceEdit->text(), QStringLiteral("01"));
    EXPECT_TRUE(dialog.FaceEdit->hasFocus());

    dialog.ComboBoxDriveCode->setFocus();
    // Choosing 0AH sets the face edit to its decimal value, "10".
    dialog.ComboBoxDriveCode->setCurrentIndex(dialog.ComboBoxDriveCode->findText(QStringLiteral("0AH")));
    EXPECT_EQ(dialog.FaceEdit->text(), QStringLiteral("10"));
    EXPECT_EQ(shownLine(*dialog.VMSMimic), "FACE 10");
    dialog.ComboBoxDriveCode->setCurrentIndex(0);
    EXPECT_EQ(shownLine(*dialog.VMSMimic), "") << "00H clears the picture";

    // A typed face counts on Enter, which is OK from any control; one out of range takes the bound.
    key(Qt::Key_F);
    ASSERT_TRUE(dialog.FaceEdit->hasFocus());
    dialog.FaceEdit->selectAll();
    QTest::keyClicks(dialog.FaceEdit, QStringLiteral("12"));
    // The typed "12" is committed by Return, which also accepts the dialog.
    key(Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    uint8_t face = 0;
    int bright = -1;
    bool lanterns = true;
    int protocol = -1;
    dialog.GetFaceSelection(face, bright, lanterns, protocol);
    EXPECT_EQ(face, 12);
    // 40 is above the top face, so committing it takes the bound, 15.
    dialog.FaceEdit->setText(QStringLiteral("40"));
    dialog.FaceEdit->commitTyped();
    EXPECT_EQ(dialog.face(), 15);
}

TEST_F(VMSFaceformTest, EachKindOpensOnItsLastFaceAndLanterns)
{
    add(Type::VMSSET, "TR2095", 3);
    add(Type::VMSMM, "VMS_MM", 4);
    add(Type::VMSCIE, "VMS_CIE", 5);
    // Acknowledged set-face commands give addresses 3 and 5 a last face of 7 and 9. Address 4 gets
    // none.
    acknowledged([](Rs485Encoder &e) { e.encodeSetFace(3, 7, 1, true); });
    acknowledged([](Rs485Encoder &e) { e.encodeSetFace(5, 9, 1, true); });
    struct Case {
        uint8_t address;
        int face;
        bool lanterns;
        bool lanternsEnabled;
        int protocol;
    };
    // The expected protocol follows the kind: 0 for the set, 1 for multi-message and 2 for CIE.
    // Address 5 expects lanterns off and its box disabled.
    const Case cases[] = {
        {3, 7, true, true, 0},
        {4, 0, false, true, 1}, // its multi-message is not complete
        {5, 9, false, false, 2},
    };
    TFormVMSFace dialog(nullptr, &m_characters);
    activate(dialog);
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.address));
        prepare(dialog, c.address);
        EXPECT_EQ(dialog.face(), c.face);
        EXPECT_EQ(dialog.ComboBoxDriveCode->currentIndex(), c.face);
        EXPECT_EQ(dialog.CheckBoxLanterns->isChecked(), c.lanterns);
        EXPECT_EQ(dialog.VMSMimic->GetLanternsOn(), c.lanterns);
        EXPECT_EQ(dialog.CheckBoxLanterns->isEnabled(), c.lanternsEnabled);
        // F2 reaches the box and toggles it where the sign has lanterns.
        dialog.FaceEdit->setFocus();
        dialog.keys().press(Qt::Key_F2);
        // F2 flips the box only where it is enabled. Otherwise the box stays unchecked.
        EXPECT_EQ(dialog.CheckBoxLanterns->isChecked(), c.lanternsEnabled ? !c.lanterns : false);
        EXPECT_EQ(dialog.VMSMimic->GetLanternsOn(), dialog.CheckBoxLanterns->isChecked());
        EXPECT_FALSE(dialog.keys().press(Qt::Key_F3)) << "dim and bright are not offered";
        uint8_t face = 0;
        int bright = -1;
        bool lanterns = false;
        int protocol = -1;
        dialog.GetFaceSelection(face, bright, lanterns, protocol);
        EXPECT_EQ(face, c.face);
        EXPECT_EQ(bright, 0) << "the selection always reports dim";
        EXPECT_EQ(lanterns, dialog.CheckBoxLanterns->isChecked());
        EXPECT_EQ(protocol, c.protocol);
    }
    // The header reflects the last sign prepared, address 5, written as decimal with hex in
    // brackets.
    EXPECT_EQ(dialog.VMSMimic->GetStrHeader(), QStringLiteral("005(05H) VMS_CIE"));

    dialog.keys().press(Qt::Key_F4);
    EXPECT_TRUE(dialog.m_autoStatus) << "one press toggles";
    key(Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}
