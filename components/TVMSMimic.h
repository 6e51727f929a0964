#pragma once
#include "components/TDotMatrixText.h"
#include "components/TMimicFrame.h"

// A variable message sign: dot-matrix text (only its lit dots) on a coloured board framed by a
// border, all on a background colour, with four lanterns in the corners that flash in pairs.
// Lines may carry characters as hexadecimal escapes ("#41" is 'A'; '?' stands for '#').
class TVMSMimic : public TMimicFrame {
    Q_OBJECT
public:
    using csStyle = TDotMatrixText::CharStyle;

    static constexpr int defaultWidth = 218;
    static constexpr int defaultHeight = 138;
    static constexpr int lowestInterval = 400;

    explicit TVMSMimic(QWidget *parent = nullptr);

    // Escapes decoded, CR and LF dropped, then the length rule and centring of the text signs.
    static bool PreProcessLine(const std::string &raw, std::string &prepared, int charsPerLine);
    // A line that cannot be prepared, or an index outside the shown lines, stores nothing.
    void SetLine(int index, const std::string &text);
    void Clear();
    const TDotMatrixText &text() const { return m_text; }

    void SetCharColor(mimicColour::TColor colour);
    void SetCharStyle(csStyle style);
    void SetLanternDiameter(int value) { m_lanternDiameter = value; }
    void SetLanternHMargin(int value);
    void SetLanternVMargin(int value);
    void SetMessageHMargin(int value);
    void SetMessageVMargin(int value);
    void SetLanternsOn(bool on);
    bool GetLanternsOn() const { return m_lanternsOn; }
    void SetLanternInterval(int interval);
    void SetCharsPerLine(int value);
    void SetCharLines(int value);
    void SetCellHSpacing(int value);
    void SetCellVSpacing(int value);
    void SetLuminanceLevel(int level);
    void SetDimBright(mimicColour::DimBright dimBright) { m_text.DimBright = dimBright; }
    void SetLineGap(int value);
    void SetCharGap(int value);
    void SetCellWidth(int value);
    void SetCellHeight(int value);
    void SetBoardColor(mimicColour::TColor colour);
    void SetBS4730Lookup(const TBS4730LookUp *lookup) { m_text.BS4730Lookup = lookup; }
    void SetBorderHSize(int value);
    void SetBorderVSize(int value);
    void SetBorderColor(mimicColour::TColor colour);
    void SetBackgroundColor(mimicColour::TColor colour);
    void SetBoardHMargin(int value);
    void SetBoardVMargin(int value);
    void SetOffLineUpdate(bool offline) { m_offlineUpdate = offline; }
    // Takes the smallest size counting one gap per character and per line, whatever OfflineUpdate
    // says.
    void GraphicUpdate();

    int GetMinWidth() const { return m_minSize.width(); }
    QSize designSize() const override { return m_minSize; }
    QRect boardRect() const;
    QRect borderRect() const;
    QRect messageRect() const;
    const QImage &messageBitmap() const { return m_message; }

protected:
    mimicColour::TColor panelColour() const override { return m_backgroundColor; }
    void DrawLanterns() override;
    void DrawContent() override;
    QSize keepShape(QSize client) const override;
    bool paintsBeforeCreation() const override { return false; }
    void CreateWnd() override;
    void mouseResizeEnded() override { CreateMessageBuffer(); }

private:
    QSize computedMinSize() const;
    void SetsMinSize();
    void takeMinSize(QSize size);
    void CreateMessageBuffer();
    void rebuild();
    void UpdateLanternTimer();
    void setLayout(int &member, int value, bool accepted);
    int cornerRadius() const;

    TDotMatrixText m_text;
    QImage m_message;
    QSize m_minSize{defaultWidth, defaultHeight};
    int m_lanternDiameter = 15;
    int m_lanternHMargin = 10;
    int m_lanternVMargin = 10;
    int m_messageHMargin = 60;
    int m_messageVMargin = 60;
    int m_borderHSize = 5;
    int m_borderVSize = 5;
    int m_boardHMargin = 30;
    int m_boardVMargin = 30;
    mimicColour::TColor m_boardColor = 0xFF0000; // clBlue
    mimicColour::TColor m_borderColor = 0xFFFFFF;
    mimicColour::TColor m_backgroundColor = mimicColour::clGray;
    bool m_lanternsOn = false;
    bool m_offlineUpdate = false;
};
