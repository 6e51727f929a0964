#pragma once
#include "components/TAspectLookup.h"
#include "components/TTextMimic.h"

// An MS3 sign: dot-matrix text and, at the right-hand end of the same board, an indicator's aspect
// picture, with ten lanterns in three groups (a left pair, a group beside the aspect, a right
// group). The display state chooses text across the whole width, nothing, or a 12-column text
// beside the aspect.
class TMS3Mimic : public TTextMimic {
    Q_OBJECT
public:
    enum MS3State { MS3AllText, MS3Off, MS3PartEMI, MS3Both };
    enum MS3LanternState { lsMS3Off, lsMS3Red, lsMS3Amber };

    static constexpr int defaultWidth = 226;
    static constexpr int defaultHeight = 120;
    static constexpr int columnsBesideAspect = 12;

    explicit TMS3Mimic(QWidget *parent = nullptr);

    void SetLine(int index, const std::string &text);
    void Clear();
    // Chooses the picture from the lookup; shown from the next paint.
    bool SetAspect(const std::string &mnemonic, std::string &message);
    void SetBitmap(const QImage &bitmap);
    const QImage *GetAspectBmp() const { return m_shownAspect; }

    MS3State GetMS3State() const { return m_display; }
    void SetMS3State(MS3State display);
    MS3LanternState GetLanternState() const { return m_lanterns; }
    void SetLanternState(MS3LanternState lanterns);
    void SetLanternInterval(int interval);
    void SetBoardColor(mimicColour::TColor colour);
    void SetCharColor(mimicColour::TColor colour) { m_text.CharColor = colour; }
    int GetCharsPerLine() const { return m_charsPerLine; }
    void SetAspectLookup(const TAspectLookup *lookup) { m_aspectLookup = lookup; }
    const TAspectLookup *GetAspectLookup() const { return m_aspectLookup; }
    // Takes the matrix-style smallest size whatever OfflineUpdate says, and updates the display.
    void GraphicUpdate();
    // The values that the windows showing an MS3 picture give it: lanterns of 15 at margins of 5
    // flashing every 400 ms, full brightness, text margins of 25 and 45, amber dots of 2 x 2 with
    // spacings of 2, 18 characters on 3 lines; the gap between characters and between lines is the
    // window's own.
    void storeFormValues(int gap);

    int GetMinMS3Width() const { return m_minSize.width(); }
    int aspectAreaWidth() const { return m_aspectAreaWidth; }
    // Where the text and the aspect go at the present size.
    QRect messageRect() const;
    QRect aspectRect() const;

protected:
    void SetsMinSize() override;
    void storeCharsPerLine(int value) override { m_charsPerLine = value; }
    void DrawLanterns() override;
    void DrawContent() override;
    QSize keepShape(QSize client) const override;
    bool paintsBeforeCreation() const override { return false; }
    void CreateWnd() override;
    void mouseResizeEnded() override { CreateMessageBuffer(); }
    // Shows a step of the intelligent indicator's sequencing at once (a plain MS3's aspect waits
    // for the next paint).
    void showSequencedPicture(const QImage *picture)
    {
        m_shownAspect = picture;
        Paint();
    }
    int lanternValue() const { return m_lanterns; }
    void setLanternValue(int lanterns) { SetLanternState(static_cast<MS3LanternState>(lanterns)); }

private:
    QSize ms3MinSize(bool matrix) const;
    int textWidth() const;
    void UpdateMS3();
    void CreateMessageBuffer();

    MS3State m_display = MS3AllText;
    MS3LanternState m_lanterns = lsMS3Off;
    int m_charsPerLine = 16;
    int m_aspectAreaWidth = 96;
    int m_textInset = 25;
    mimicColour::TColor m_boardColor = mimicColour::clBlack;
    bool m_leftPair = false;
    bool m_aspectLanterns = false;
    bool m_rightLanterns = false;
    const TAspectLookup *m_aspectLookup = nullptr;
    QImage m_ownAspect;
    const QImage *m_shownAspect = &m_ownAspect;
};
