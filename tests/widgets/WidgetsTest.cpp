#include "support/qt/Gallery.h"
#include "support/qt/QtTestApp.h"
#include "widgets/IntegerField.h"
#include "widgets/Lamp.h"
#include "widgets/Meter.h"
#include "widgets/Spinner.h"

#include <QToolButton>
#include <QValidator>

#include <gtest/gtest.h>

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
