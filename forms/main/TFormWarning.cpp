/*
 * A fixed-size warning dialog that stays on top, with a painted warning triangle beside bold
 * yellow lines of text on black. Any mouse press or key press closes it.
 */
#include "forms/main/TFormWarning.h"
#include "widgets/Fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int pictureSide = 105;
constexpr int linePixels = 15;

const char *const warningLines[] = {
    "WARNING! IF CONNECTED TO A MOTORWAY DEVICE, HAVE YOU:",
    "(1) OBTAINED FULL APPROVAL FROM THE POLICE",
    "(2) COMPLIED WITH TRAFFIC MANAGEMENT REGULATIONS",
    "(3) ERECTED APPROVED \"SIGNAL UNDER TEST\" SIGNS OR",
    "    COVERED THE DEVICE FROM VIEW FROM THE CARRIAGEWAY",
};

// A road warning triangle with an exclamation mark.
QPixmap warningPicture()
{
    QPixmap picture(pictureSide, pictureSide);
    picture.fill(Qt::black);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    // The apex sits at the top centre (52.5, 6) and the base corners are 4 px in from each side at
    // y = 95. Half of the 8 px pen, 4 px, falls outside the path, so the red border reaches the
    // picture's edges without being cut off.
    triangle.moveTo(pictureSide / 2.0, 6);
    triangle.lineTo(pictureSide - 4, pictureSide - 10);
    triangle.lineTo(4, pictureSide - 10);
    triangle.closeSubpath();
    p.setPen(QPen(Qt::red, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // The bar is centred, 10 px wide, and runs from y = 34 to 72. The dot (y 76 to 88) leaves a 4
    // px gap below it and stays clear of the base stroke.
    p.drawRoundedRect(QRectF(pictureSide / 2.0 - 5, 34, 10, 38), 4, 4);
    p.drawEllipse(QPointF(pictureSide / 2.0, 82), 6, 6);
    return picture;
}

} // namespace

TFormWarning::TFormWarning(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Quarnel (Click to Close)"));
    setFixedSize(clientWidth, clientHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::yellow);
    setPalette(pal);

    auto *picture = new QLabel(this);
    picture->setPixmap(warningPicture());
    picture->setFixedSize(pictureSide, pictureSide);

    QFont font = fonts::design();
    // The size is set in pixels so the lines match the dialog's fixed pixel size.
    font.setPixelSize(linePixels);
    font.setBold(true);
    auto *lines = new QVBoxLayout;
    for (const char *text : warningLines) {
        auto *label = new QLabel(QString::fromLatin1(text), this);
        label->setFont(font);
        lines->addWidget(label);
    }
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(picture, 0, Qt::AlignVCenter);
    // Stretch 1 gives any spare width to the text column, while the picture keeps its fixed
    // square.
    layout->addLayout(lines, 1);
}

void TFormWarning::ButtonOKClick()
{
    close();
}

// The labels and the picture leave their clicks to the window.
void TFormWarning::mousePressEvent(QMouseEvent *)
{
    ButtonOKClick();
}

// Every key closes the dialog, not only Escape or Enter.
void TFormWarning::keyPressEvent(QKeyEvent *)
{
    ButtonOKClick();
}
