#pragma once
#include "components/TDotMatrixText.h"
#include "components/TMimicFrame.h"

// A message sign: up to 4 lines of up to 18 dot-matrix characters on a black panel, and four
// round lanterns in the corners that flash top pair against bottom pair while the lanterns are on.
// The smallest size follows from the text layout and the margins.
class TEMSMimic : public TMimicFrame {
    Q_OBJECT
public:
    using csStyle = TDotMatrixText::CharStyle;

    static constexpr int defaultWidth = 398;
    static constexpr int defaultHeight = 156;
    static constexpr int lowestInterval = 400;

    explicit TEMSMimic(QWidget *parent = nullptr);

    // A text longer than CharsPerLine + 1 shows as a blank line; then the line store rule.
    void SetLine(int index, const std::string &text);
    void Clear();
    bool GetFit() const { return m_text.GetFit(); }
    const TDotMatrixText &text() const { return m_text; }

    void SetCharsPerLine(int value);
    void SetCharLines(int value);
    void SetCellWidth(int value);
    void SetCellHeight(int value);
    void SetCellHSpacing(int value);
    void SetCellVSpacing(int value);
    void SetCharGap(int value);
    void SetLineGap(int value);
    void SetMessageHMargin(int value);
    void SetMessageVMargin(int value);
    void SetCharStyle(csStyle style);
    void SetBoardColor(mimicColour::TColor colour);
    void SetCharColor(mimicColour::TColor colour);
    void SetLanternsOn(bool on);
    bool GetLanternsOn() const { return m_lanternsOn; }
    void SetLanternInterval(int interval);
    void SetLuminanceLevel(int level);
    void SetDimBright(mimicColour::DimBright dimBright) { m_text.DimBright = dimBright; }
    void SetLanternDiameter(int value) { m_lanternDiameter = value; }
    void SetLanternHMargin(int value);
    void SetLanternVMargin(int value);
    void SetBS4730Lookup(const TBS4730LookUp *lookup) { m_text.BS4730Lookup = lookup; }
    void SetOffLineUpdate(bool offline) { m_offlineUpdate = offline; }
    bool GetOffLineUpdate() const { return m_offlineUpdate; }
    // Recomputes the smallest size and takes it, whatever OfflineUpdate says.
    void GraphicUpdate();

    int GetMinWidth() const { return m_minSize.width(); }
    QSize designSize() const override { return m_minSize; }
    // The rectangle the message is stretched into at the present size.
    QRect messageRect() const;
    const QImage &messageBitmap() const { return m_message; }

protected:
    void DrawLanterns() override;
    void DrawContent() override;
    QSize keepShape(QSize client) const override;
    bool paintsBeforeCreation() const override { return false; }
    void CreateWnd() override;
    void mouseResizeEnded() override { CreateMessageBuffer(); }

private:
    void SetsMinSize();
    void CreateMessageBuffer();
    void UpdateLanternTimer();
    QSize computedMinSize() const;
    // Stores a layout value when `accepted`, then relayouts.
    void setLayout(int &member, int value, bool accepted);

    TDotMatrixText m_text;
    QImage m_message;
    QSize m_minSize{defaultWidth, defaultHeight};
    int m_lanternDiameter = 15;
    int m_lanternHMargin = 10;
    int m_lanternVMargin = 10;
    int m_messageHMargin = 30;
    int m_messageVMargin = 30;
    mimicColour::TColor m_boardColor = mimicColour::clBlack;
    bool m_lanternsOn = false;
    bool m_offlineUpdate = false;
};
