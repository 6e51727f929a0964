// Draws the data files that the sign pictures read, into the program folder given as the first
// argument: the BS4730 character map, the MS4 glyph font and its glyphs, the aspect and pictogram
// pictures, the MS4 test pictures and the warning picture. The catalogue (second argument) names
// the aspect and pictogram files; the glyphs come from the DejaVu font file (third argument).
// Everything is drawn from scratch, so a fresh machine builds the same files.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

#include <array>
#include <cstdint>
#include <cstdio>

namespace {

// Printable codes 0x20..0x7E, five columns each, bit 0 the top row (a public-domain 5x7 font).
constexpr int firstPrintable = 0x20;
constexpr std::array<std::uint8_t, 95 * 5> font5x7 = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5F, 0x00, 0x00, 0x00, 0x07, 0x00, 0x07, 0x00, 0x14, 0x7F,
    0x14, 0x7F, 0x14, 0x24, 0x2A, 0x7F, 0x2A, 0x12, 0x23, 0x13, 0x08, 0x64, 0x62, 0x36, 0x49, 0x55, 0x22,
    0x50, 0x00, 0x05, 0x03, 0x00, 0x00, 0x00, 0x1C, 0x22, 0x41, 0x00, 0x00, 0x41, 0x22, 0x1C, 0x00, 0x08,
    0x2A, 0x1C, 0x2A, 0x08, 0x08, 0x08, 0x3E, 0x08, 0x08, 0x00, 0x50, 0x30, 0x00, 0x00, 0x08, 0x08, 0x08,
    0x08, 0x08, 0x00, 0x60, 0x60, 0x00, 0x00, 0x20, 0x10, 0x08, 0x04, 0x02, 0x3E, 0x51, 0x49, 0x45, 0x3E,
    0x00, 0x42, 0x7F, 0x40, 0x00, 0x42, 0x61, 0x51, 0x49, 0x46, 0x21, 0x41, 0x45, 0x4B, 0x31, 0x18, 0x14,
    0x12, 0x7F, 0x10, 0x27, 0x45, 0x45, 0x45, 0x39, 0x3C, 0x4A, 0x49, 0x49, 0x30, 0x01, 0x71, 0x09, 0x05,
    0x03, 0x36, 0x49, 0x49, 0x49, 0x36, 0x06, 0x49, 0x49, 0x29, 0x1E, 0x00, 0x36, 0x36, 0x00, 0x00, 0x00,
    0x56, 0x36, 0x00, 0x00, 0x00, 0x08, 0x14, 0x22, 0x41, 0x14, 0x14, 0x14, 0x14, 0x14, 0x41, 0x22, 0x14,
    0x08, 0x00, 0x02, 0x01, 0x51, 0x09, 0x06, 0x32, 0x49, 0x79, 0x41, 0x3E, 0x7E, 0x11, 0x11, 0x11, 0x7E,
    0x7F, 0x49, 0x49, 0x49, 0x36, 0x3E, 0x41, 0x41, 0x41, 0x22, 0x7F, 0x41, 0x41, 0x22, 0x1C, 0x7F, 0x49,
    0x49, 0x49, 0x41, 0x7F, 0x09, 0x09, 0x01, 0x01, 0x3E, 0x41, 0x41, 0x51, 0x32, 0x7F, 0x08, 0x08, 0x08,
    0x7F, 0x00, 0x41, 0x7F, 0x41, 0x00, 0x20, 0x40, 0x41, 0x3F, 0x01, 0x7F, 0x08, 0x14, 0x22, 0x41, 0x7F,
    0x40, 0x40, 0x40, 0x40, 0x7F, 0x02, 0x04, 0x02, 0x7F, 0x7F, 0x04, 0x08, 0x10, 0x7F, 0x3E, 0x41, 0x41,
    0x41, 0x3E, 0x7F, 0x09, 0x09, 0x09, 0x06, 0x3E, 0x41, 0x51, 0x21, 0x5E, 0x7F, 0x09, 0x19, 0x29, 0x46,
    0x46, 0x49, 0x49, 0x49, 0x31, 0x01, 0x01, 0x7F, 0x01, 0x01, 0x3F, 0x40, 0x40, 0x40, 0x3F, 0x1F, 0x20,
    0x40, 0x20, 0x1F, 0x7F, 0x20, 0x18, 0x20, 0x7F, 0x63, 0x14, 0x08, 0x14, 0x63, 0x03, 0x04, 0x78, 0x04,
    0x03, 0x61, 0x51, 0x49, 0x45, 0x43, 0x00, 0x00, 0x7F, 0x41, 0x41, 0x02, 0x04, 0x08, 0x10, 0x20, 0x41,
    0x41, 0x7F, 0x00, 0x00, 0x04, 0x02, 0x01, 0x02, 0x04, 0x40, 0x40, 0x40, 0x40, 0x40, 0x00, 0x01, 0x02,
    0x04, 0x00, 0x20, 0x54, 0x54, 0x54, 0x78, 0x7F, 0x48, 0x44, 0x44, 0x38, 0x38, 0x44, 0x44, 0x44, 0x20,
    0x38, 0x44, 0x44, 0x48, 0x7F, 0x38, 0x54, 0x54, 0x54, 0x18, 0x08, 0x7E, 0x09, 0x01, 0x02, 0x08, 0x14,
    0x54, 0x54, 0x3C, 0x7F, 0x08, 0x04, 0x04, 0x78, 0x00, 0x44, 0x7D, 0x40, 0x00, 0x20, 0x40, 0x44, 0x3D,
    0x00, 0x00, 0x7F, 0x10, 0x28, 0x44, 0x00, 0x41, 0x7F, 0x40, 0x00, 0x7C, 0x04, 0x18, 0x04, 0x78, 0x7C,
    0x08, 0x04, 0x04, 0x78, 0x38, 0x44, 0x44, 0x44, 0x38, 0x7C, 0x14, 0x14, 0x14, 0x08, 0x08, 0x14, 0x14,
    0x18, 0x7C, 0x7C, 0x08, 0x04, 0x04, 0x08, 0x48, 0x54, 0x54, 0x54, 0x20, 0x04, 0x3F, 0x44, 0x40, 0x20,
    0x3C, 0x40, 0x40, 0x20, 0x7C, 0x1C, 0x20, 0x40, 0x20, 0x1C, 0x3C, 0x40, 0x30, 0x40, 0x3C, 0x44, 0x28,
    0x10, 0x28, 0x44, 0x0C, 0x50, 0x50, 0x50, 0x3C, 0x44, 0x64, 0x54, 0x4C, 0x44, 0x00, 0x08, 0x36, 0x41,
    0x00, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x41, 0x36, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

using Rows = std::array<const char *, 7>;

// Shapes that differ from the ASCII font: the British variant puts the pound sign on 0x23 and the
// overline on 0x7E; 0x80..0x83 and 0x90..0x92 are the test characters of the message dialog.
struct SpecialShape {
    int code;
    Rows rows;
};
const std::array<SpecialShape, 9> specialShapes = {{
    {0x23, {"..XX.", ".X..X", ".X...", "XXX..", ".X...", ".X..X", "XXXX."}},
    {0x7E, {"XXXXX", ".....", ".....", ".....", ".....", ".....", "....."}},
    {0x80, {"XXXXX", "XXXXX", "XXXXX", "XXXXX", "XXXXX", "XXXXX", "XXXXX"}},
    {0x81, {"X.X.X", ".X.X.", "X.X.X", ".X.X.", "X.X.X", ".X.X.", "X.X.X"}},
    {0x82, {".X.X.", "X.X.X", ".X.X.", "X.X.X", ".X.X.", "X.X.X", ".X.X."}},
    {0x83, {"XXXXX", "X...X", "X...X", "X...X", "X...X", "X...X", "XXXXX"}},
    {0x90, {"XX...", "XX...", "XX...", "XX...", "XX...", "XX...", "XX..."}},
    {0x91, {"...XX", "...XX", "...XX", "...XX", "...XX", "...XX", "...XX"}},
    {0x92, {"XXXXX", ".....", "XXXXX", ".....", "XXXXX", ".....", "XXXXX"}},
}};

bool writeText(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    file.write(text.toLatin1());
    return true;
}

bool saveBmp(const QImage &image, const QString &path)
{
    if (!image.convertToFormat(QImage::Format_RGB32).save(path, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// A picture named by the catalogue goes into the Aspects folder and nowhere else.
bool saveAspectsPicture(const QImage &image, const QString &folder, const QString &file)
{
    if (file.isEmpty() || file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')) ||
        file.contains(QLatin1String(".."))) {
        std::fprintf(stderr, "refusing the picture name %s\n", qPrintable(file));
        return false;
    }
    return saveBmp(image, folder + QStringLiteral("/Aspects/") + file);
}

bool writeCharacterMap(const QString &folder)
{
    QString text = QStringLiteral("[HEADER]\r\nTYPE=BS4730\r\n");
    auto addSection = [&text](int code, const Rows &rows) {
        text += QStringLiteral("[%1]\r\n").arg(code);
        for (int r = 0; r < 7; ++r)
            text += QStringLiteral("R%1=%2\r\n").arg(r + 1).arg(QLatin1String(rows[r]));
    };
    for (int code = firstPrintable; code < firstPrintable + 95; ++code) {
        const SpecialShape *special = nullptr;
        for (const auto &shape : specialShapes)
            if (shape.code == code)
                special = &shape;
        if (special) {
            addSection(code, special->rows);
            continue;
        }
        std::array<std::array<char, 6>, 7> rowText{};
        Rows rows{};
        for (int r = 0; r < 7; ++r) {
            for (int k = 0; k < 5; ++k)
                rowText[r][k] = (font5x7[(code - firstPrintable) * 5 + k] >> r) & 1 ? 'X' : '.';
            rows[r] = rowText[r].data();
        }
        addSection(code, rows);
    }
    for (const auto &shape : specialShapes)
        if (shape.code >= firstPrintable + 95)
            addSection(shape.code, shape.rows);
    return writeText(folder + QStringLiteral("/bs4730.fnt"), text);
}

// MS4 glyphs: amber on black, 20 rows of which the lowest 3 stay blank.
constexpr int glyphHeight = 20;
constexpr int glyphBlankRows = 3;
const QColor amber(255, 176, 0);

bool writeGlyphFont(const QString &folder, const QString &family)
{
    QDir(folder).mkpath(QStringLiteral("MS4Font"));
    QString ini =
        QStringLiteral("[HEADER]\r\nMS4FontSize=360\r\n[SPACING]\r\nAlphaAlpha=4\r\nAlphaNumber=8\r\n"
                       "NumberNumbe=8\r\nOneOne=5\r\nWord=15\r\nLowerBlankPixel=3\r\n");
    QFont font(family);
    font.setBold(true);
    font.setPixelSize(glyphHeight - glyphBlankRows);
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(font);
    for (int code = 0x21; code <= 0x7E; ++code) {
        const QChar ch(code);
        const int width = std::max(1, metrics.horizontalAdvance(ch) - 1);
        QImage glyph(width, glyphHeight, QImage::Format_RGB32);
        glyph.fill(Qt::black);
        QPainter p(&glyph);
        p.setFont(font);
        p.setPen(amber);
        p.drawText(QRect(0, 0, width, glyphHeight - glyphBlankRows), Qt::AlignCenter, QString(ch));
        p.end();
        const QString name = QStringLiteral("G%1.BMP").arg(code, 3, 10, QLatin1Char('0'));
        if (!saveBmp(glyph, folder + QStringLiteral("/MS4Font/") + name))
            return false;
        ini += QStringLiteral("[%1]\r\nFileName=%2\r\n").arg(code).arg(name);
    }
    // The space has a glyph too (the layout never draws it, but a font without one joins words).
    QImage space(6, glyphHeight, QImage::Format_RGB32);
    space.fill(Qt::black);
    if (!saveBmp(space, folder + QStringLiteral("/MS4Font/G032.BMP")))
        return false;
    ini += QStringLiteral("[32]\r\nFileName=G032.BMP\r\n");
    return writeText(folder + QStringLiteral("/MS4Font.ini"), ini);
}

// The aspect pictures fill the 135 x 120 middle of an indicator at its design size.
constexpr int aspectWidth = 135;
constexpr int aspectHeight = 120;
const QColor white(240, 240, 240);
const QColor red(230, 0, 0);

void drawCentredText(QPainter &p, const QRectF &box, const QString &text, const QColor &colour,
                     const QString &family, int pixels)
{
    QFont font(family);
    font.setBold(true);
    font.setPixelSize(pixels);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, text);
}

void drawCross(QPainter &p, const QRectF &box, const QColor &colour, qreal width)
{
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
}

// An arrow from `from` to `to` with a filled head.
void drawArrow(QPainter &p, QPointF from, QPointF to, const QColor &colour, qreal width)
{
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    const QLineF line(from, to);
    QLineF shaft(from, line.pointAt(1.0 - 2.2 * width / line.length()));
    p.drawLine(shaft);
    QLineF normal = line.normalVector().unitVector();
    const QPointF side(normal.dx() * width * 1.6, normal.dy() * width * 1.6);
    const QPointF base = shaft.p2();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({to, base + side, base - side}));
    p.setBrush(Qt::NoBrush);
}

void drawLanterns(QPainter &p, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const qreal d = 22;
    for (QPointF at : {QPointF(6, 6), QPointF(aspectWidth - 6 - d, 6), QPointF(6, aspectHeight - 6 - d),
                       QPointF(aspectWidth - 6 - d, aspectHeight - 6 - d)})
        p.drawEllipse(QRectF(at, QSizeF(d, d)));
    p.setBrush(Qt::NoBrush);
}

// Lanes from left to right: '1' an open lane (a down arrow), 'T' a closed lane (a cross).
void drawLanes(QPainter &p, const QString &lanes, const QColor &openColour)
{
    const qreal laneWidth = qreal(aspectWidth - 10) / lanes.size();
    for (int i = 0; i < lanes.size(); ++i) {
        const qreal x = 5 + i * laneWidth;
        const qreal middle = x + laneWidth / 2;
        if (lanes[i] == QLatin1Char('1'))
            drawArrow(p, QPointF(middle, 15), QPointF(middle, aspectHeight - 15), openColour, laneWidth / 6);
        else {
            const qreal half = std::min(laneWidth / 2 - 4, 40.0);
            drawCross(p, QRectF(middle - half, 60 - half, 2 * half, 2 * half), red, laneWidth / 7);
        }
    }
}

void drawSpeed(QPainter &p, const QString &speed, const QColor &ring, const QString &family)
{
    p.setPen(QPen(ring, 9));
    p.drawEllipse(QRectF(aspectWidth / 2.0 - 52, 8, 104, 104));
    drawCentredText(p, QRectF(0, 0, aspectWidth, aspectHeight), speed, white, family,
                    speed.size() > 2 ? 38 : 50);
}

QImage drawAspect(const QString &mnemonic, const QString &family)
{
    QImage image(aspectWidth, aspectHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, aspectWidth, aspectHeight);
    const QRectF middle(22, 15, aspectWidth - 44, aspectHeight - 30);
    static const QRegularExpression speed(QStringLiteral("^(\\d+)(R?)$"));
    static const QRegularExpression lanes(QStringLiteral("^[1T]+$"));
    static const QRegularExpression oneLane(QStringLiteral("^1\\(([LRC])\\)(g?)$"));
    const auto speedMatch = speed.match(mnemonic);
    const auto oneLaneMatch = oneLane.match(mnemonic);
    if (speedMatch.hasMatch())
        drawSpeed(p, speedMatch.captured(1), speedMatch.captured(2).isEmpty() ? white : red, family);
    else if (oneLaneMatch.hasMatch()) {
        const QString where = oneLaneMatch.captured(1);
        const qreal x = where == QLatin1String("L")   ? 30
                        : where == QLatin1String("R") ? aspectWidth - 30
                                                      : aspectWidth / 2.0;
        drawArrow(p, QPointF(x, 12), QPointF(x, aspectHeight - 12),
                  oneLaneMatch.captured(2).isEmpty() ? white : QColor(0, 200, 60), 16);
    } else if (lanes.match(mnemonic).hasMatch())
        drawLanes(p, mnemonic, white);
    else if (mnemonic == QLatin1String("STOP") || mnemonic == QLatin1String("REDX"))
        drawCross(p, middle, red, 16);
    else if (mnemonic.startsWith(QLatin1String("NR"))) {
        p.setPen(QPen(white, 8));
        p.drawEllipse(QRectF(aspectWidth / 2.0 - 50, 10, 100, 100));
        p.drawLine(QPointF(aspectWidth / 2.0 - 35, 95), QPointF(aspectWidth / 2.0 + 35, 25));
        if (mnemonic.contains(QLatin1Char('P')))
            drawCentredText(p, QRectF(0, 0, 40, 40), QStringLiteral("P"), white, family, 26);
    } else if (mnemonic == QLatin1String("RE") || mnemonic == QLatin1String("END(P)"))
        drawCentredText(p, all,
                        mnemonic == QLatin1String("RE") ? QStringLiteral("END") : QStringLiteral("END\nP"),
                        white, family, 40);
    else if (mnemonic == QLatin1String("LDR") || mnemonic == QLatin1String("LDL")) {
        const bool right = mnemonic == QLatin1String("LDR");
        drawArrow(p, QPointF(right ? 30 : aspectWidth - 30, aspectHeight - 15),
                  QPointF(right ? aspectWidth - 25 : 25, 20), white, 14);
    } else if (mnemonic == QLatin1String("MDVL") || mnemonic == QLatin1String("MDVR") ||
               mnemonic == QLatin1String("TDL") || mnemonic == QLatin1String("HSD")) {
        const bool right = mnemonic == QLatin1String("MDVR");
        drawArrow(p, QPointF(aspectWidth / 2.0, aspectHeight - 10), QPointF(aspectWidth / 2.0, 50), white,
                  12);
        drawArrow(p, QPointF(aspectWidth / 2.0, 56), QPointF(right ? aspectWidth - 12 : 12, 56), white, 12);
        const QString label = mnemonic == QLatin1String("TDL")   ? QStringLiteral("T")
                              : mnemonic == QLatin1String("HSD") ? QStringLiteral("HS")
                                                                 : QStringLiteral("M");
        drawCentredText(p, QRectF(right ? 0 : aspectWidth / 2.0, 0, aspectWidth / 2.0, 40), label, white,
                        family, 30);
    } else if (mnemonic == QLatin1String("TWAY")) {
        drawArrow(p, QPointF(40, aspectHeight - 10), QPointF(40, 10), white, 12);
        drawArrow(p, QPointF(aspectWidth - 40, 10), QPointF(aspectWidth - 40, aspectHeight - 10), white, 12);
    } else if (mnemonic == QLatin1String("FOG"))
        drawCentredText(p, all, QStringLiteral("FOG"), white, family, 44);
    else if (mnemonic == QLatin1String("Q"))
        drawCentredText(p, all, QStringLiteral("QUEUE"), white, family, 30);
    else if (mnemonic == QLatin1String("AMB"))
        drawLanterns(p, QColor(255, 190, 0));
    else if (mnemonic == QLatin1String("RED"))
        drawLanterns(p, red);
    else if (mnemonic == QLatin1String("TST1"))
        image.fill(white);
    else if (mnemonic == QLatin1String("TST2") || mnemonic == QLatin1String("TST3")) {
        const int odd = mnemonic == QLatin1String("TST2") ? 0 : 1;
        for (int y = 0; y < aspectHeight; y += 8)
            for (int x = 0; x < aspectWidth; x += 8)
                if (((x + y) / 8 + odd) % 2 == 0)
                    p.fillRect(x, y, 8, 8, white);
    } else if (mnemonic == QLatin1String("TST4")) {
        p.setPen(QPen(white, 6));
        p.drawRect(QRectF(3, 3, aspectWidth - 6, aspectHeight - 6));
        drawCross(p, QRectF(3, 3, aspectWidth - 6, aspectHeight - 6), white, 6);
    } else if (mnemonic == QLatin1String("UNDEFINED"))
        drawCentredText(p, all, QStringLiteral("?"), QColor(128, 128, 128), family, 70);
    // OFF, MOFF and BLNK show a dark indicator.
    return image;
}

// Pictograms: a red warning triangle round the hazard's name, in two sizes.
constexpr int largePictogramHeight = 90;
constexpr int smallPictogramHeight = 75;

QImage drawPictogram(const QString &name, int height, const QString &family)
{
    const int width = height * 4 / 3;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = height - 6;
    const QPointF top(width / 2.0, 3);
    const QPolygonF triangle({top, QPointF(width / 2.0 - side * 0.58, height - 3),
                              QPointF(width / 2.0 + side * 0.58, height - 3)});
    p.setPen(QPen(red, height / 12.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(white);
    p.drawPolygon(triangle);
    QStringList words = name.split(QLatin1Char(' '));
    drawCentredText(p, QRectF(0, height * 0.45, width, height * 0.45), words.join(QLatin1Char('\n')),
                    Qt::black, family, std::max(8, int(height / (6.0 + words.size() * 2))));
    return image;
}

constexpr int testPictureCount = 12;
constexpr int testWidth = 192;
constexpr int testHeight = 128;

QImage drawTestPicture(int number)
{
    QImage image(testWidth, testHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    const int cell = 4 << ((number - 1) % 3);
    for (int y = 0; y < testHeight; y += cell)
        for (int x = 0; x < testWidth; x += cell) {
            const int i = x / cell, j = y / cell;
            bool lit = false;
            switch ((number - 1) / 3) {
            case 0:
                lit = (i + j) % 2 == 0;
                break;
            case 1:
                lit = j % 2 == 0;
                break;
            case 2:
                lit = i % 2 == 0;
                break;
            default:
                lit = (i + j) % 2 == 1;
                break;
            }
            if (lit)
                p.fillRect(x, y, cell, cell, amber);
        }
    p.setPen(white);
    p.drawRect(0, 0, testWidth - 1, testHeight - 1);
    return image;
}

QImage drawWarning(const QString &family)
{
    constexpr int size = 105;
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(red, 8, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(QColor(255, 210, 0));
    p.drawPolygon(QPolygonF({QPointF(size / 2.0, 6), QPointF(6, size - 10), QPointF(size - 6, size - 10)}));
    drawCentredText(p, QRectF(0, 30, size, size - 40), QStringLiteral("!"), Qt::black, family, 56);
    return image;
}

// The catalogue lines "<keyword>, field, field, ..." as their fields, comments dropped.
QList<QStringList> catalogueRecords(const QString &path, const QString &keyword)
{
    QList<QStringList> records;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return records;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().section(QLatin1Char(';'), 0, 0);
        QStringList fields = line.split(QLatin1Char(','));
        for (auto &field : fields)
            field = field.trimmed();
        if (fields.size() > 1 && fields[0] == keyword)
            records.append(fields.mid(1));
    }
    return records;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <program folder> <catalogue> <font file>\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int fontId = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[3]));
    if (fontId < 0) {
        std::fprintf(stderr, "cannot read the font %s\n", argv[3]);
        return 1;
    }
    const QString family = QFontDatabase::applicationFontFamilies(fontId).value(0);
    QDir dir(folder);
    dir.mkpath(QStringLiteral("Aspects"));
    dir.mkpath(QStringLiteral("TestBitmaps"));
    bool ok = writeCharacterMap(folder) && writeGlyphFont(folder, family);

    // Every aspect of the catalogue, and every code the intelligent indicators can show.
    QStringList aspects;
    for (const auto &record : catalogueRecords(QString::fromLocal8Bit(argv[2]), QStringLiteral("Aspect")))
        if (record.size() >= 3)
            aspects.append(record[0] + QLatin1Char('|') + record[2]);
    aspects.append(QStringLiteral("UNDEFINED|UNDEFINED.bmp"));
    for (const QString &entry : aspects) {
        const QString mnemonic = entry.section(QLatin1Char('|'), 0, 0);
        const QString file = entry.section(QLatin1Char('|'), 1);
        ok = ok && saveAspectsPicture(drawAspect(mnemonic, family), folder, file);
    }
    for (const auto &record :
         catalogueRecords(QString::fromLocal8Bit(argv[2]), QStringLiteral("Pictogram"))) {
        if (record.size() < 4)
            continue;
        ok = ok &&
             saveAspectsPicture(drawPictogram(record[1], smallPictogramHeight, family), folder, record[2]);
        ok = ok &&
             saveAspectsPicture(drawPictogram(record[1], largePictogramHeight, family), folder, record[3]);
    }
    for (int n = 1; n <= testPictureCount; ++n)
        ok = ok && saveBmp(drawTestPicture(n), folder + QStringLiteral("/TestBitmaps/Test%1.bmp").arg(n));
    ok = ok && saveBmp(drawWarning(family), folder + QStringLiteral("/Warning.bmp"));
    return ok ? 0 : 1;
}
