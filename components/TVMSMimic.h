#pragma once
#include "components/TTextMimic.h"

// A variable message sign: dot-matrix text (only its lit dots) on a coloured board framed by a
// border, all on a background colour, with four lanterns in the corners that flash in pairs.
// Lines may carry characters as hexadecimal escapes ("#41" is 'A'; '?' stands for '#').
class TVMSMimic : public TTextMimic {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 218;
    static constexpr int defaultHeight = 138;

    explicit TVMSMimic(QWidget *parent = nullptr);

    // Escapes decoded, CR and LF dropped, then the length rule and centring of the text signs.
    static bool PreProcessLine(const std::string &raw, std::string &prepared, int charsPerLine);
    // A line that cannot be prepared, or an index outside the shown lines, stores nothing.
    void SetLine(int index, const std::string &text);
    void Clear();

    void SetCharColor(mimicColour::TColor colour);
    void SetLanternsOn(bool on);
    bool GetLanternsOn() const { return m_lanternsOn; }
    void SetLanternInterval(int interval);
    void SetBoardColor(mimicColour::TColor colour);
    void SetBorderHSize(int value);
    void SetBorderVSize(int value);
    void SetBorderColor(mimicColour::TColor colour);
    void SetBackgroundColor(mimicColour::TColor colour);
    void SetBoardHMargin(int value);
    void SetBoardVMargin(int value);
    // Takes the smallest size counting one gap per character and per line, whatever OfflineUpdate
    // says.
    void GraphicUpdate();

    QRect boardRect() const;
    QRect borderRect() const;
    const QImage &messageBitmap() const { return m_message; }

protected:
    void SetsMinSize() override;
    bool acceptsMessageMargin(bool horizontal, int value) const override;
    mimicColour::TColor panelColour() const override { return m_backgroundColor; }
    void DrawLanterns() override;
    void DrawContent() override;
    QSize keepShape(QSize client) const override;
    bool paintsBeforeCreation() const override { return false; }
    void CreateWnd() override;
    void mouseResizeEnded() override { CreateMessageBuffer(); }

private:
    void takeMinSize(QSize size);
    void CreateMessageBuffer();
    void rebuild();
    int cornerRadius() const;

    int m_borderHSize = 5;
    int m_borderVSize = 5;
    int m_boardHMargin = 30;
    int m_boardVMargin = 30;
    mimicColour::TColor m_boardColor = 0xFF0000; // clBlue
    mimicColour::TColor m_borderColor = 0xFFFFFF;
    mimicColour::TColor m_backgroundColor = mimicColour::clGray;
};
