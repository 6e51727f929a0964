#pragma once
#include "components/TTextMimic.h"

// A message sign: up to 4 lines of up to 18 dot-matrix characters on a black panel, and four
// round lanterns in the corners that flash top pair against bottom pair while the lanterns are on.
// The smallest size follows from the text layout and the margins.
class TEMSMimic : public TTextMimic {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 398;
    static constexpr int defaultHeight = 156;

    explicit TEMSMimic(QWidget *parent = nullptr);

    // A text longer than CharsPerLine + 1 shows as a blank line; then the line store rule.
    void SetLine(int index, const std::string &text);
    void Clear();

    void SetBoardColor(mimicColour::TColor colour);
    void SetCharColor(mimicColour::TColor colour);
    void SetLanternsOn(bool on);
    bool GetLanternsOn() const { return m_lanternsOn; }
    void SetLanternInterval(int interval);
    // Recomputes the smallest size and takes it, whatever OfflineUpdate says.
    void GraphicUpdate();

    const QImage &messageBitmap() const { return m_message; }

protected:
    void SetsMinSize() override;
    void DrawLanterns() override;
    void DrawContent() override;
    QSize keepShape(QSize client) const override;
    bool paintsBeforeCreation() const override { return false; }
    void CreateWnd() override;
    void mouseResizeEnded() override { CreateMessageBuffer(); }

private:
    void CreateMessageBuffer();

    mimicColour::TColor m_boardColor = mimicColour::clBlack;
};
