#include "components/TMS4Mimic.h"

#include "components/PictureFile.h"
#include "core/base/Utilities.h"
#include "platform/ProgramFolder.h"

#include <QPainter>
#include <QString>

using namespace mimicColour;
using ms4layout::MS4State;

namespace {

constexpr int face = 30; // the face's left and top in the canvas
constexpr QSize largePictogram(101, ms4layout::largePictogramHeight);
constexpr QSize smallPictogram(85, ms4layout::smallPictogramHeight);
constexpr QSize aspectPicture(80, ms4layout::aspectHeight);
constexpr int tooBigPixels = 16;
const char *const tooBig = "TOO BIG TO FIT";

bool isBlank(const std::string &line)
{
    return line.find_first_not_of(" \t\r\n") == std::string::npos;
}

bool showsLP(MS4State s)
{
    return s == MS4State::MS4LP || s == MS4State::MS4LP1Text || s == MS4State::MS4LPA1Text;
}
bool showsSP(MS4State s)
{
    return s == MS4State::MS4SP1Text || s == MS4State::MS4SP2Text || s == MS4State::MS4SPA1Text ||
           s == MS4State::MS4SPA2Text;
}
bool besidePictogram(MS4State s)
{
    return s == MS4State::MS4LPA1Text || s == MS4State::MS4SPA1Text || s == MS4State::MS4SPA2Text;
}
bool aspectAlone(MS4State s)
{
    return s == MS4State::MS4Aspect || s == MS4State::MS4A1Text || s == MS4State::MS4A2Text;
}

// Shows the picture a lookup holds under the key, with the kind's texts on failure.
bool choose(const TBitmapLookup *lookup, const std::string &key, const char *kind, const QImage *&shown,
            std::string &message)
{
    const QImage *found = TBitmapLookup::pick(lookup, key, kind, message);
    if (found)
        shown = found;
    return found != nullptr;
}

} // namespace

TMS4Mimic::TMS4Mimic(QWidget *parent) : TMimicFrame(parent)
{
    setFlashPhase(true);
}

void TMS4Mimic::SetMS4State(MS4State display)
{
    m_display = display;
    Paint();
}

void TMS4Mimic::SetMS4TextType(MS4TextType type)
{
    m_textType = type;
    Paint();
}

void TMS4Mimic::SetMS4HMargin(int value)
{
    if (value < 0)
        return;
    m_hMargin = value;
    SetsMinSize();
}

void TMS4Mimic::SetMS4VMargin(int value)
{
    if (value < 0)
        return;
    m_vMargin = value;
    SetsMinSize();
}

void TMS4Mimic::SetLanternHMargin(int value)
{
    if (value >= 0)
        m_lanternHMargin = value;
}

void TMS4Mimic::SetLanternVMargin(int value)
{
    if (value >= 0)
        m_lanternVMargin = value;
}

void TMS4Mimic::SetLanternInterval(int interval)
{
    if (interval < lowestInterval)
        return;
    setFlashInterval(interval);
}

void TMS4Mimic::SetLanternsOn(int lanterns)
{
    m_lanternsOn = lanterns;
    startFlashing();
}

const std::string &TMS4Mimic::GetStrText(int line) const
{
    static const std::string none;
    return line >= 1 && line <= ms4layout::lineCountMax ? m_text[line - 1] : none;
}

void TMS4Mimic::SetStrText(int line, const std::string &text)
{
    if (line >= 1 && line <= ms4layout::lineCountMax)
        m_text[line - 1] = text;
}

void TMS4Mimic::SetCharLines(int value)
{
    if (value >= 0 && value <= ms4layout::lineCountMax)
        m_lineCount = value;
}

void TMS4Mimic::SetLineGap(int value)
{
    if (value < 0)
        return;
    m_lineGap = value;
    SetsMinSize();
}

void TMS4Mimic::SetLPBmp(const QImage &picture)
{
    m_ownLP = picture;
    m_shownLP = &m_ownLP;
    Paint();
}

void TMS4Mimic::SetSPBmp(const QImage &picture)
{
    m_ownSP = picture;
    m_shownSP = &m_ownSP;
    Paint();
}

void TMS4Mimic::SetAspectBmp(const QImage &picture)
{
    m_ownAspect = picture;
    m_shownAspect = &m_ownAspect;
    Paint();
}

void TMS4Mimic::showSequencedPicture(const QImage *picture)
{
    m_shownAspect = picture;
    Paint();
}

bool TMS4Mimic::SetLP(const std::string &name, std::string &message)
{
    if (!choose(m_lpLookup, name, "LP", m_shownLP, message))
        return false;
    Paint();
    return true;
}

bool TMS4Mimic::SetSP(const std::string &name, std::string &message)
{
    if (!choose(m_spLookup, name, "SP", m_shownSP, message))
        return false;
    Paint();
    return true;
}

bool TMS4Mimic::SetAspect(const std::string &mnemonic, std::string &message)
{
    if (!choose(m_aspectLookup, mnemonic, "aspect", m_shownAspect, message))
        return false;
    Paint();
    return true;
}

bool TMS4Mimic::SetTest(int number, std::string &message)
{
    const std::string path = platform::programPath("TestBitmaps/Test" + std::to_string(number) + ".bmp");
    QImage picture;
    if (!readPictureFile(path, picture)) {
        message = formatText("Test bitmap '%d' not found.", number);
        return false;
    }
    m_test = picture;
    Paint();
    return true;
}

void TMS4Mimic::Clear()
{
    for (auto &line : m_text)
        line.clear();
    Paint();
}

void TMS4Mimic::SetsMinSize()
{
    if (m_offlineUpdate)
        return;
    m_designSize = QSize(faceWidth + 2 * m_hMargin, faceHeight + 2 * m_vMargin);
    setClientSize(m_designSize);
}

ms4layout::Font TMS4Mimic::layoutFont() const
{
    ms4layout::Font font;
    if (!m_fontLookup)
        return font;
    font.present = true;
    for (int code = 0; code < ms4layout::codes; ++code)
        if (const QImage *glyph = m_fontLookup->GetMS4Font(code)) {
            font.hasGlyph[code] = true;
            font.width[code] = glyph->width();
            font.height[code] = glyph->height();
        }
    font.AlphaAlpha = m_fontLookup->AlphaAlpha;
    font.AlphaNumber = m_fontLookup->AlphaNumber;
    font.NumberNumber = m_fontLookup->NumberNumber;
    font.OneOne = m_fontLookup->OneOne;
    font.Word = m_fontLookup->Word;
    return font;
}

ms4layout::Result TMS4Mimic::runLayout(const ms4layout::Font &font, bool lanternStep)
{
    ms4layout::Input input;
    input.text = m_text;
    input.state = m_display;
    input.lineGap = m_lineGap;
    input.hMargin = m_hMargin;
    input.lanternsOn = m_lanternsOn != lanternsOff;
    input.lanternDiameter = m_lanternDiameter;
    input.lineCount = m_lineCount;
    ms4layout::Result result = ms4layout::layout(input, font, lanternStep);
    m_lineCount = result.lineCount;
    return result;
}

bool TMS4Mimic::IsFit()
{
    const bool fit = runLayout(layoutFont(), m_display == MS4State::MS4Aspect).fit;
    m_fit = true;
    return fit;
}

int TMS4Mimic::pictureGap(int pictureWidth) const
{
    return (faceWidth - pictureWidth - aspectPicture.width() - 2 * m_lanternDiameter) / 2;
}

QRect TMS4Mimic::lpRect() const
{
    if (m_display == MS4State::MS4LPA1Text)
        return QRect(QPoint(face, face), largePictogram);
    if (showsLP(m_display))
        return QRect(QPoint(face + (faceWidth - largePictogram.width()) / 2, face), largePictogram);
    return {};
}

QRect TMS4Mimic::spRect() const
{
    if (m_display == MS4State::MS4SPA1Text || m_display == MS4State::MS4SPA2Text)
        return QRect(QPoint(face, face), smallPictogram);
    if (showsSP(m_display))
        return QRect(QPoint(face + (faceWidth - smallPictogram.width()) / 2, face), smallPictogram);
    return {};
}

QRect TMS4Mimic::aspectRect() const
{
    if (aspectAlone(m_display))
        return QRect(QPoint((designSize().width() - aspectPicture.width()) / 2, face), aspectPicture);
    if (besidePictogram(m_display)) {
        const QSize picture = m_display == MS4State::MS4LPA1Text ? largePictogram : smallPictogram;
        const int left = face + picture.width() + pictureGap(picture.width()) + m_lanternDiameter;
        // Bottom-aligned with the pictogram.
        return QRect(QPoint(left, face + picture.height() - aspectPicture.height()), aspectPicture);
    }
    return {};
}

QRect TMS4Mimic::lanternBox(int blockHeight) const
{
    const int D = m_lanternDiameter;
    const int W0 = designSize().width();
    const bool textBlank = isBlank(m_text[0]);
    auto box = [](int l, int r, int t, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); };
    switch (m_display) {
    case MS4State::MS4LP:
    case MS4State::MS4LP1Text:
    case MS4State::MS4SP1Text:
    case MS4State::MS4SP2Text: {
        const QSize picture = showsLP(m_display) ? largePictogram : smallPictogram;
        const int inset = (faceWidth - picture.width()) / 2 - D;
        return textBlank ? box(inset, W0 - inset, face, face + picture.height() + D)
                         : box(face, W0 - face, face, face + picture.height() + D);
    }
    case MS4State::MS4LPA1Text:
    case MS4State::MS4SPA1Text:
    case MS4State::MS4SPA2Text: {
        const QSize picture = m_display == MS4State::MS4LPA1Text ? largePictogram : smallPictogram;
        const int left = face + picture.width() + pictureGap(picture.width());
        const int top = aspectRect().top();
        return box(left, left + aspectPicture.width() + 2 * D, top, top + aspectPicture.height() + D);
    }
    case MS4State::MS4Aspect:
    case MS4State::MS4A1Text:
    case MS4State::MS4A2Text: {
        const int left = aspectRect().left() - D;
        return box(left, W0 - aspectRect().left() + D, face, face + aspectPicture.height() + D);
    }
    case MS4State::MS4AllText: {
        if (m_lineCount < 1)
            return {};
        const int top = face + (faceHeight - blockHeight) / 2 - D;
        return box(face, W0 - face, top, top + blockHeight + 2 * D);
    }
    default:
        return {};
    }
}

void TMS4Mimic::drawPictures(QPainter &p) const
{
    auto draw = [&p](const QRect &where, const QImage *picture) {
        if (!where.isEmpty() && !picture->isNull())
            p.drawImage(where, *picture);
    };
    draw(lpRect(), m_shownLP);
    draw(spRect(), m_shownSP);
    draw(aspectRect(), m_shownAspect);
    if (m_display == MS4State::MS4Test && !m_test.isNull())
        p.drawImage(QRect(face, face, faceWidth, faceHeight), m_test);
}

void TMS4Mimic::drawLanternBox(QPainter &p, int blockHeight) const
{
    if (m_lanternsOn == lanternsOff || m_display == MS4State::MS4Test)
        return;
    const QRect box = lanternBox(blockHeight);
    if (box.isEmpty())
        return;
    const int D = m_lanternDiameter;
    const bool on = flashPhase();
    const struct {
        QPoint at;
        bool top, right;
    } lanterns[] = {{box.topLeft(), true, false},
                    {QPoint(box.right() + 1 - D, box.top()), true, true},
                    {QPoint(box.left(), box.bottom() + 1 - D), false, false},
                    {QPoint(box.right() + 1 - D, box.bottom() + 1 - D), false, true}};
    p.setPen(Qt::NoPen);
    for (const auto &lantern : lanterns) {
        const bool lit = (m_lanternsOn == lanternsAmber && lantern.top == on) ||
                         (m_lanternsOn == lanternsRed && lantern.right == on);
        const TColor colour = !lit ? clBlack : m_lanternsOn == lanternsRed ? clRed : clYellow;
        p.setBrush(toQColor(colour));
        p.drawEllipse(QRect(lantern.at, QSize(D, D)));
    }
}

void TMS4Mimic::drawTooBig()
{
    DrawBackground();
    DrawHeaderFooter();
    QFont font = GetStrFont();
    font.setPixelSize(tooBigPixels);
    QPainter p(&m_canvas);
    p.setFont(font);
    p.setPen(toQColor(clYellow));
    const QFontMetrics metrics(font);
    const QString text = QString::fromLatin1(tooBig);
    p.drawText((m_canvas.width() - metrics.horizontalAdvance(text)) / 2,
               (m_canvas.height() - metrics.height()) / 2 + metrics.ascent(), text);
}

void TMS4Mimic::compose()
{
    DrawBackground();
    DrawHeaderFooter();
    const ms4layout::Result result = runLayout(layoutFont(), true);
    if (result.lanternsSwitchedOff)
        lanternsSwitchedOff();
    // The fit flag is true again after every paint; what this one showed is kept apart.
    m_fit = true;
    m_tooBig = !result.fit;
    if (m_tooBig) {
        drawTooBig();
        return;
    }
    QPainter p(&m_canvas);
    drawPictures(p);
    if (m_fontLookup)
        for (const auto &glyph : result.glyphs)
            p.drawImage(QRect(QPoint(glyph.x1, glyph.y1), QPoint(glyph.x2 - 1, glyph.y2 - 1)),
                        *m_fontLookup->GetMS4Font(glyph.code));
    drawLanternBox(p, result.blockHeight);
}

QSize TMS4Mimic::keepShape(QSize client) const
{
    return keepRatio(designSize(), client);
}

void TMS4Mimic::CreateWnd()
{
    if (width() <= 0 || height() <= 0)
        resize(designSize());
    TMimicFrame::CreateWnd();
}
