#include "forms/common/MessageBox.h"
#include "forms/common/QtMessageBox.h"
#include "support/qt/QtTestApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records what it is asked to show and answers Yes; a box may stand until nobody may be there, as
// one does when the program ends on a signal while it stands.
class RecordingBoxes : public MessageBox {
public:
    std::vector<std::string> shown;
    bool unattendedWhileStanding = false;

    // A box of the caller's own, or one of the kinds below.
    bool stand(const std::string &text)
    {
        shown.push_back(text);
        if (unattendedWhileStanding)
            setUnattended();
        return true;
    }

protected:
    void showBox(const std::string &text, Icon) override { stand(text); }
    bool askQuestion(const std::string &text) override { return stand(text); }
    bool askWarning(const std::string &text) override { return stand(text); }
};

// What each kind of box gives back: 1 for Yes (or the box's own answer), 0 for No, -1 for nothing.
struct Kind {
    const char *name;
    std::function<int(RecordingBoxes &)> use;
};

const Kind kinds[] = {
    {"show", [](RecordingBoxes &b) { return b.show("Line one\r\nLine two", MessageBox::Icon::Error), -1; }},
    {"confirm", [](RecordingBoxes &b) { return int(b.confirm("Line one\r\nLine two")); }},
    {"confirmWarning", [](RecordingBoxes &b) { return int(b.confirmWarning("Line one\r\nLine two")); }},
    {"showOwn",
     [](RecordingBoxes &b) {
         const std::string text = "Line one\r\nLine two";
         return int(b.showOwn(text, [&] { return b.stand(text) ? 7 : 0; }, 2) == 7);
     }},
};

} // namespace

// With someone there, every box is shown and answered, and nothing goes to standard error. Once
// nobody may be there, nothing is shown or asked: a question is No, and what a box with an OK button
// (or one of the caller's own) would say is one line on standard error, a question is not written.
// A box that stands when nobody may be there any more counts as not answered, and what it says is
// written too.
TEST(MessageBoxTest, BoxesAreShownOnlyWhileSomeoneMayBeThere)
{
    enum class When { Attended, Unattended, UnattendedWhileStanding };
    for (const When when : {When::Attended, When::Unattended, When::UnattendedWhileStanding}) {
        for (const Kind &kind : kinds) {
            SCOPED_TRACE(std::string(kind.name) + (when == When::Attended     ? " attended"
                                                   : when == When::Unattended ? " unattended"
                                                                              : " unattended while standing"));
            RecordingBoxes boxes;
            if (when == When::Unattended)
                boxes.setUnattended();
            boxes.unattendedWhileStanding = when == When::UnattendedWhileStanding;
            const bool question = std::string(kind.name).rfind("confirm", 0) == 0;
            testing::internal::CaptureStderr();
            const int answer = kind.use(boxes);
            const std::string written = testing::internal::GetCapturedStderr();

            EXPECT_EQ(boxes.shown.size(), when == When::Unattended ? 0u : 1u);
            if (when == When::Attended) {
                EXPECT_EQ(written, "");
                if (answer >= 0) {
                    EXPECT_EQ(answer, 1);
                }
                continue;
            }
            if (answer >= 0) {
                EXPECT_EQ(answer, 0);
            }
            EXPECT_EQ(written, question ? "" : "quarnel: Line one Line two\n");
        }
    }
}

// The site loaders' questions through the program's boxes: with nobody there no box comes up and
// the answer is No.
TEST(MessageBoxTest, TheOperatorPromptAsksNothingWhenNobodyIsThere)
{
    qtTestApp();
    QtMessageBox boxes;
    boxes.setUnattended();
    // A box that came up all the same is recorded and answered, so that the test ends.
    std::vector<std::string> cameUp;
    QTimer answerer;
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            cameUp.push_back(box->text().toStdString());
            box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click() : box->accept();
        }
    });
    answerer.start();
    EXPECT_FALSE(boxes.askYesNo("Sign type not known. Choose one?"));
    EXPECT_TRUE(cameUp.empty()) << cameUp.front();
}
