#pragma once
#include "components/MS4TextLayout.h"
#include "components/TAspectLookup.h"
#include "components/TMS4FontLookUp.h"
#include "components/TMimicFrame.h"
#include "components/TPictogramLookup.h"

#include <array>
#include <string>

// An MS4 sign: a 192 x 128 face that shows, by its display state, a large or small pictogram, an
// aspect, up to six lines of glyph text, or a test picture, with four lanterns around what is
// shown. The picture is composed at its design size and only stretched onto the window; content
// that does not fit shows "TOO BIG TO FIT".
class TMS4Mimic : public TMimicFrame {
    Q_OBJECT
public:
    using MS4State = ms4layout::MS4State;
    enum MS4TextType { tt320mm, tt360mm, tt400mm, tt440mm };
    enum Lantern { lanternsOff, lanternsRed, lanternsAmber };

    static constexpr int lowestInterval = 400;
    static constexpr int testPictureCount = 12;

    explicit TMS4Mimic(QWidget *parent = nullptr);

    MS4State GetMS4State() const { return m_display; }
    void SetMS4State(MS4State display);
    MS4TextType GetMS4TextType() const { return m_textType; }
    void SetMS4TextType(MS4TextType type);
    int GetMS4HMargin() const { return m_hMargin; }
    void SetMS4HMargin(int value);
    int GetMS4VMargin() const { return m_vMargin; }
    void SetMS4VMargin(int value);
    int GetLanternDiameter() const { return m_lanternDiameter; }
    void SetLanternDiameter(int value) { m_lanternDiameter = value; }
    void SetLanternHMargin(int value);
    void SetLanternVMargin(int value);
    void SetLanternInterval(int interval);
    // 0 off, 1 red, 2 amber.
    int GetLanternsOn() const { return m_lanternsOn; }
    void SetLanternsOn(int lanterns);
    // Lines 1..6, as SetStrText numbers them; another number reads as an empty text.
    const std::string &GetStrText(int line) const;
    // Lines 1..6; shown at the next paint.
    void SetStrText(int line, const std::string &text);
    int GetCharLines() const { return m_lineCount; }
    void SetCharLines(int value);
    int GetLineGap() const { return m_lineGap; }
    void SetLineGap(int value);
    void SetLPBmp(const QImage &picture);
    void SetSPBmp(const QImage &picture);
    void SetAspectBmp(const QImage &picture);
    const QImage *GetLPBmp() const { return m_shownLP; }
    const QImage *GetSPBmp() const { return m_shownSP; }
    const QImage *GetAspectBmp() const { return m_shownAspect; }
    void SetLPLookup(const TPictogramLookup *lookup) { m_lpLookup = lookup; }
    void SetSPLookup(const TPictogramLookup *lookup) { m_spLookup = lookup; }
    void SetAspectLookup(const TAspectLookup *lookup) { m_aspectLookup = lookup; }
    const TAspectLookup *GetAspectLookup() const { return m_aspectLookup; }
    void SetMS4FontLookup(const TMS4FontLookUp *lookup) { m_fontLookup = lookup; }
    void SetOffLineUpdate(bool offline) { m_offlineUpdate = offline; }

    bool SetLP(const std::string &name, std::string &message);
    bool SetSP(const std::string &name, std::string &message);
    bool SetAspect(const std::string &mnemonic, std::string &message);
    // Loads TestBitmaps/Test<n>.bmp of the program's folder.
    bool SetTest(int number, std::string &message);
    void Clear();
    // Whether the present texts fit the present display state.
    bool IsFit();
    bool GetFit() const { return m_fit; }
    // Whether the last paint showed "TOO BIG TO FIT".
    bool showsTooBig() const { return m_tooBig; }

    QSize designSize() const override { return m_designSize; }
    // The face rectangles of the pictures in the present state (empty when not shown).
    QRect lpRect() const;
    QRect spRect() const;
    QRect aspectRect() const;
    // The box the four lanterns stand in, or an empty rectangle.
    QRect lanternBox(int blockHeight) const;

protected:
    static constexpr int faceWidth = ms4layout::faceWidth;
    static constexpr int faceHeight = ms4layout::faceHeight;

    void compose() override;
    QSize canvasSize() const override { return designSize(); }
    bool refusesBelowDesign() const override { return false; }
    bool paintsBeforeCreation() const override { return false; }
    QSize keepShape(QSize client) const override;
    void CreateWnd() override;
    void DrawLanterns() override {}
    void DrawContent() override {}
    // Shows a step of the intelligent indicator's sequencing.
    void showSequencedPicture(const QImage *picture);
    int lanternValue() const { return m_lanternsOn; }
    void setLanternValue(int lanterns) { SetLanternsOn(lanterns); }
    // The lantern setting changed by the layout (no glyph on an all-text message).
    virtual void lanternsSwitchedOff() { m_lanternsOn = lanternsOff; }

private:
    ms4layout::Font layoutFont() const;
    ms4layout::Result runLayout(const ms4layout::Font &font, bool lanternStep);
    void drawPictures(QPainter &p) const;
    void drawLanternBox(QPainter &p, int blockHeight) const;
    void drawTooBig();
    void SetsMinSize();
    int pictureGap(int pictureWidth) const;

    MS4State m_display = MS4State::MS4AllText;
    MS4TextType m_textType = tt320mm;
    int m_hMargin = 30;
    int m_vMargin = 30;
    int m_lanternDiameter = 10;
    int m_lanternHMargin = 3;
    int m_lanternVMargin = 3;
    int m_lanternsOn = lanternsOff;
    std::array<std::string, ms4layout::lineCountMax> m_text;
    int m_lineCount = 0;
    int m_lineGap = 6;
    bool m_fit = true;
    bool m_tooBig = false;
    bool m_offlineUpdate = false;
    QSize m_designSize{faceWidth + 2 * 30, faceHeight + 2 * 30};
    QImage m_ownLP, m_ownSP, m_ownAspect, m_test;
    const QImage *m_shownLP = &m_ownLP;
    const QImage *m_shownSP = &m_ownSP;
    const QImage *m_shownAspect = &m_ownAspect;
    const TPictogramLookup *m_lpLookup = nullptr;
    const TPictogramLookup *m_spLookup = nullptr;
    const TAspectLookup *m_aspectLookup = nullptr;
    const TMS4FontLookUp *m_fontLookup = nullptr;
};
