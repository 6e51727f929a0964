#include "support/qt/Gallery.h"
#include "support/qt/QtTestApp.h"
#include "widgets/IntegerField.h"
#include "widgets/Lamp.h"
#include "widgets/LedMatrix.h"
#include "widgets/LinkLabel.h"
#include "widgets/Meter.h"
#include "widgets/Spinner.h"
#include "widgets/StatusBar.h"
#include "widgets/StringGrid.h"
#include "widgets/TextEditor.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>
#include <QToolButton>
#include <QValidator>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

class WidgetsTest : public testing::Test {
protected:
    void SetUp() override { qtTestApp(); }
};

TEST_F(WidgetsTest, IntegerFieldShowsItsBaseWithLeadingZeros)
{
    struct Row {
        int base, digits, value;
        const char *text;
    };
    for (const Row &r :
         {Row{8, 3, 1, "001"}, Row{8, 3, 254, "376"}, Row{16, 2, 254, "FE"}, Row{10, 3, 17, "017"}}) {
        IntegerField field(r.base, r.digits);
        field.setValue(r.value);
        EXPECT_EQ(field.text().toStdString(), r.text);
    }
}

TEST_F(WidgetsTest, IntegerFieldReportsArrowKeysAndTypedValues)
{
    IntegerField field(8, 3);
    field.setValue(1);
    std::vector<int> asked;
    field.onUserChange = [&](int v) {
        asked.push_back(v);
        field.setValue(v);
    };
    field.step(1);
    field.step(-1);
    field.setText("377");
    field.commitTyped();
    // A digit outside the base is refused by the field.
    QString nine = QStringLiteral("9");
    int at = 0;
    EXPECT_EQ(field.validator()->validate(nine, at), QValidator::Invalid);
    EXPECT_EQ(asked, (std::vector<int>{2, 1, 0377}));
    EXPECT_EQ(field.text().toStdString(), "377");
}

// A bare letter that is none of a field's digits goes to the window's short cuts, once the typed
// value was reported; a letter that is a digit (A to F in a hexadecimal field) is typed.
TEST_F(WidgetsTest, IntegerFieldLeavesOtherLettersToTheWindow)
{
    QWidget window;
    auto *octal = new IntegerField(8, 3, &window);
    auto *hex = new IntegerField(16, 2, &window);
    hex->move(0, 40);
    std::vector<int> asked;
    octal->onUserChange = [&](int v) {
        asked.push_back(v);
        octal->setValue(v);
    };
    std::string pressed;
    for (const char *letter : {"B", "C"}) {
        auto *action = new QAction(&window);
        action->setShortcut(QKeySequence(QString::fromLatin1(letter)));
        QObject::connect(action, &QAction::triggered, [&pressed, letter, octal] {
            pressed += std::string(letter) + "@" + octal->text().toStdString() + " ";
        });
        window.addAction(action);
    }
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    octal->setFocus();
    octal->selectAll();
    QTest::keyClicks(octal, QStringLiteral("12"));
    QTest::keyClick(octal, Qt::Key_B);
    EXPECT_EQ(pressed, "B@012 ");
    EXPECT_EQ(asked, std::vector<int>{012});
    hex->setFocus();
    hex->selectAll();
    QTest::keyClick(hex, Qt::Key_C);
    EXPECT_EQ(hex->text().toUpper().toStdString(), "C");
    EXPECT_EQ(pressed, "B@012 ") << "C is a digit here";
    QTest::keyClick(hex, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(pressed, "B@012 ") << "only bare letters";
}

TEST_F(WidgetsTest, SpinnerStepsOnPressAndSpeedsUp)
{
    Spinner spinner;
    std::vector<int> steps;
    spinner.onStep = [&](int d) { steps.push_back(d); };
    spinner.upButton()->click();
    spinner.downButton()->click();
    EXPECT_EQ(steps, (std::vector<int>{1, -1}));
    EXPECT_EQ(Spinner::repeatInterval(0), Spinner::firstIntervalMs);
    EXPECT_LT(Spinner::repeatInterval(Spinner::acceleration), Spinner::repeatInterval(0));
    EXPECT_EQ(Spinner::repeatInterval(10000), Spinner::shortestIntervalMs);
}

TEST_F(WidgetsTest, MeterClampsAndFillsFromTheLeft)
{
    Meter meter;
    meter.resize(100, 16);
    meter.setPosition(150);
    EXPECT_EQ(meter.position(), 100);
    meter.setPosition(40);
    const QImage image = meter.grab().toImage();
    EXPECT_EQ(image.pixelColor(10, 8), QColor(0, 0, 160));
    EXPECT_NE(image.pixelColor(90, 8), QColor(0, 0, 160));
    saveToGallery(meter, "widget-meter-40");
}

TEST_F(WidgetsTest, LampShowsItsColourOnlyWhenLit)
{
    Lamp lamp(nullptr, Qt::red);
    lamp.resize(16, 16);
    EXPECT_NE(lamp.currentColour(), QColor(Qt::red));
    lamp.setLit(true);
    EXPECT_EQ(lamp.grab().toImage().pixelColor(8, 8), QColor(Qt::red));
}

} // namespace

namespace {

TEST_F(WidgetsTest, LedMatrixLightsOnlyItsOwnLeds)
{
    LedMatrix matrix(7, 5);
    matrix.resize(50, 70);
    matrix.setLed(0, 0, true);
    matrix.setLed(7, 0, true); // outside: ignored
    matrix.setLed(-1, 2, true);
    EXPECT_TRUE(matrix.led(0, 0));
    EXPECT_FALSE(matrix.led(7, 0));
    const QImage image = matrix.grab().toImage();
    EXPECT_EQ(image.pixelColor(matrix.ledCentre(0, 0)), matrix.onColour());
    EXPECT_EQ(image.pixelColor(matrix.ledCentre(6, 4)), matrix.offColour());
    saveToGallery(matrix, "widget-led-matrix");
}

TEST_F(WidgetsTest, LinkLabelReportsActivation)
{
    LinkLabel link(QStringLiteral("quarnel.ini"));
    int clicks = 0;
    link.onClick = [&] { ++clicks; };
    link.activate();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(link.font().underline());
}

TEST_F(WidgetsTest, TextEditorRoundTripsAFileAndTracksChanges)
{
    const std::string path = (std::filesystem::temp_directory_path() / "quarnel-editor-test.sif").string();
    {
        std::ofstream out(path, std::ios::binary);
        out << "SEND 1\nWAIT 200\n\xA3 sign\n"; // a Latin-1 pound sign stays one byte
    }
    TextEditor editor;
    ASSERT_TRUE(editor.loadFile(path));
    EXPECT_FALSE(editor.isModified());
    editor.selectLine(1);
    EXPECT_EQ(editor.textCursor().selectedText(), QStringLiteral("WAIT 200"));
    editor.moveCursor(QTextCursor::End);
    editor.insertPlainText(QStringLiteral("END"));
    EXPECT_TRUE(editor.isModified());
    ASSERT_TRUE(editor.saveFile(path));
    EXPECT_FALSE(editor.isModified());
    std::ifstream in(path, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(saved, "SEND 1\nWAIT 200\n\xA3 sign\nEND");
    EXPECT_FALSE(editor.loadFile(path + ".missing"));
    std::filesystem::remove(path);
}

// A message too long for the status bar keeps what it means: the middle of its longest path gives
// way first (a path in brackets ends at the bracket, one before a colon at the colon), its end only
// when that is not enough; a message that fits stays as it is.
TEST_F(WidgetsTest, StatusBarFitsALongMessageByItsPathFirst)
{
    const QFontMetrics metrics(QApplication::font());
    const QString ellipsis(QChar(0x2026));
    struct Case {
        QString text;
        int narrowerBy; // pixels
        QString start;
        QString end;
    };
    const QString gone =
        QStringLiteral("Serial port COM3 (/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-"
                       "port0) has gone; it is opened again when it comes back");
    const QString log =
        QStringLiteral("The log file cannot be written: Cannot open the log file "
                       "/home/engineer/quarnel/LOG/TPR_2026_12_15_10_00_00(1).LOG: Permission denied");
    const Case cases[] = {
        {gone, 0, gone, gone},
        {gone, 100, QStringLiteral("Serial port COM3 (/dev"),
         QStringLiteral(") has gone; it is opened again when it comes back")},
        {log, 120, QStringLiteral("The log file cannot be written: Cannot open the log file /"),
         QStringLiteral(".LOG: Permission denied")},
        // The path is not enough to give way: the end goes too.
        {gone, metrics.horizontalAdvance(gone) / 2, QStringLiteral("Serial port COM3 (/"), ellipsis},
        {QStringLiteral("A notice without any path in it that is too long"), 60, QStringLiteral("A notice"),
         ellipsis},
    };
    for (const Case &c : cases) {
        const int width = metrics.horizontalAdvance(c.text) - c.narrowerBy;
        const QString fitted = StatusBar::fitted(c.text, metrics, width);
        SCOPED_TRACE(fitted.toStdString());
        EXPECT_LE(metrics.horizontalAdvance(fitted), width);
        EXPECT_TRUE(fitted.startsWith(c.start));
        EXPECT_TRUE(fitted.endsWith(c.end));
        EXPECT_EQ(fitted == c.text, c.narrowerBy == 0);
    }
}

TEST_F(WidgetsTest, StringGridCopiesTheSelectionWithoutHiddenColumns)
{
    StringGrid grid;
    grid.cells().setSize(3, 3);
    grid.cells().setFixed(1, 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            grid.cells().setCell(r, c, QStringLiteral("%1%2").arg(QChar('a' + r)).arg(c));
    grid.cells().setCell(5, 5, QStringLiteral("outside"));
    EXPECT_TRUE(grid.cells().cell(5, 5).isEmpty());
    EXPECT_TRUE(grid.cells().isFixed(0, 2));
    grid.setColumnHidden(1, true);
    EXPECT_EQ(grid.selectionAsText(), QStringLiteral("a0\ta2\nb0\tb2\nc0\tc2"));
    grid.selectionModel()->select(grid.cells().index(1, 0), QItemSelectionModel::Select);
    grid.selectionModel()->select(grid.cells().index(2, 2), QItemSelectionModel::Select);
    EXPECT_EQ(grid.selectionAsText(), QStringLiteral("b0\tb2\nc0\tc2"));
}

} // namespace

// The windows are laid out for Tahoma 8 pt: the program loads the Tahoma-metric face by file and
// makes it the default, and fixed-pitch text keeps DejaVu Sans Mono.
TEST(Fonts, TheTahomaMetricFaceIsTheDefaultAtTheDesignSize)
{
    qtTestApp();
    ASSERT_TRUE(fonts::hasDesignFace()) << "fonts-wine is not installed (scripts/setup)";
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(QApplication::font().pointSize(), 8);
    const QFontMetrics metrics(fonts::design());
    // Tahoma's widths, as the windows' captions were measured against: DejaVu Sans needs 128 and 101.
    EXPECT_LE(metrics.horizontalAdvance(QStringLiteral("LANTERNS NOT AS SET")), 116);
    EXPECT_LE(metrics.horizontalAdvance(QStringLiteral("AMBER LANTERNS")), 91);
    EXPECT_TRUE(QFontInfo(fonts::design(8, true)).bold());
    EXPECT_EQ(QFontInfo(fonts::fixed(10)).family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_TRUE(QFontInfo(fonts::fixed(10)).fixedPitch());
}
