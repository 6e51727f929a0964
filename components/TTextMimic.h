#pragma once
#include "components/TDotMatrixText.h"
#include "components/TMimicFrame.h"

// What the dot-matrix sign pictures (EMS, MS3, VMS) share: the text, its layout properties with
// their ranges, the lantern and message margins and OfflineUpdate. A layout property that is
// accepted runs the kind's minimum-size update; one out of range is ignored without a message.
class TTextMimic : public TMimicFrame {
    Q_OBJECT
public:
    using csStyle = TDotMatrixText::CharStyle;

    explicit TTextMimic(QWidget *parent = nullptr) : TMimicFrame(parent) {}

    const TDotMatrixText &text() const { return m_text; }
    bool GetFit() const { return m_text.GetFit(); }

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
    // Seen at the next rebuild of the text (and of the lanterns at the next paint).
    void SetLuminanceLevel(int level);
    void SetDimBright(mimicColour::DimBright dimBright) { m_text.DimBright = dimBright; }
    void SetLanternDiameter(int value) { m_lanternDiameter = value; }
    void SetLanternHMargin(int value);
    void SetLanternVMargin(int value);
    void SetBS4730Lookup(const TBS4730LookUp *lookup) { m_text.BS4730Lookup = lookup; }
    void SetOffLineUpdate(bool offline) { m_offlineUpdate = offline; }
    bool GetOffLineUpdate() const { return m_offlineUpdate; }
    int GetMinWidth() const { return m_minSize.width(); }
    QSize designSize() const override { return m_minSize; }
    // The rectangle the message is stretched into at the present size (inside the message margins).
    QRect messageRect() const;

protected:
    virtual void SetsMinSize() = 0;
    // Where the kind keeps its column count (the MS3 keeps its own beside the effective one).
    virtual void storeCharsPerLine(int value) { m_text.CharsPerLine = value; }
    // Whether a message margin is acceptable (the VMS also keeps it outside its board margin).
    virtual bool acceptsMessageMargin(bool, int value) const { return value >= 0; }
    // The lit lantern colour: the fixed amber plus the luminance step.
    mimicColour::TColor litLanternColour() const;
    // The four corner lanterns of the EMS and VMS, lit while on.
    void drawSwitchedLanterns(mimicColour::TColor unlit);
    // The smallest size from the text area and the message margins.
    QSize textMinSize() const;
    // A window created smaller than the kind's default takes the default first.
    void enforceDefaultSize(QSize defaultSize);
    // Lanterns that are only on or off (EMS, VMS): on restarts the flash timer, off stops it and
    // paints them unlit.
    void switchLanterns(bool on);
    // Takes an interval of 400 ms or more (false for a shorter one); the flash timer restarts with
    // it when `restart`.
    bool changeLanternInterval(int interval, bool restart);

    static constexpr int lowestInterval = 400;
    bool m_lanternsOn = false;

    TDotMatrixText m_text;
    QImage m_message;
    QSize m_minSize;
    int m_lanternDiameter = 15;
    int m_lanternHMargin = 10;
    int m_lanternVMargin = 10;
    int m_messageHMargin = 30;
    int m_messageVMargin = 30;
    bool m_offlineUpdate = false;

private:
    void setLayout(int &member, int value, bool accepted);
};
