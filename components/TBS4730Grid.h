#pragma once
#include "components/MimicColours.h"
#include "components/TBS4730LookUp.h"

#include <QTimer>
#include <QWidget>

#include <string>

// A viewer of a BS4730 character map file: the 120 printable codes 32..151 in 5 rows of 24 cells,
// with one cell that can carry a focus and be moved with the arrow operations. It keeps its own
// copy of the map.
class TBS4730Grid : public QWidget {
    Q_OBJECT
public:
    enum asStyle { asFixed, asVariable };

    static constexpr int firstCode = 32;
    static constexpr int columns = 24;
    static constexpr int rows = 5;
    static constexpr int lastCode = firstCode + columns * rows - 1;
    static constexpr int lowestInterval = 400;
    static constexpr int lowestHSpacing = 15;
    static constexpr int lowestVSpacing = 19;

    explicit TBS4730Grid(QWidget *parent = nullptr);

    // The map file as the character map lookup takes it: a missing or foreign file blanks the map.
    void SetBS4730MapFile(const std::string &fileName) { m_map.SetBS4730MapFile(fileName); }
    const std::string &GetBS4730MapFile() const { return m_map.GetBS4730MapFile(); }
    const TBS4730LookUp &map() const { return m_map; }

    int GetUpdateInterval() const { return m_updateInterval; }
    void SetUpdateInterval(int interval);
    int GetCellHSpacing() const { return m_cellHSpacing; }
    void SetCellHSpacing(int value);
    int GetCellVSpacing() const { return m_cellVSpacing; }
    void SetCellVSpacing(int value);
    void SetAspectRatio(asStyle style) { m_aspectRatio = style; }
    double GetHScaleFactor() const { return m_hScale; }
    void SetHScaleFactor(double factor);
    double GetVScaleFactor() const { return m_vScale; }
    void SetVScaleFactor(double factor);
    void SetCellColor(mimicColour::TColor colour) { m_cellColor = colour; }
    void SetCellBorderColor(mimicColour::TColor colour) { m_cellBorderColor = colour; }
    void SetCharColor(mimicColour::TColor colour) { m_charColor = colour; }
    void SetWorkAreaColor(mimicColour::TColor colour) { m_workAreaColor = colour; }
    void SetSolid(bool solid) { m_solid = solid; }

    // The focused code, 0 for none.
    int focusedCode() const { return m_focused; }
    void ToggleCellFocus();
    void MoveRight();
    void MoveLeft();
    void MoveUp();
    void MoveDown();

    // The size of the grid in design units (359 x 94 with the default pitches).
    QSize designSize() const;
    // The scale factors from the client size, and the work area they give.
    void SetScaleFactors();
    QSize workArea() const { return m_workArea; }
    // Draws the grid into an image of the client size (what a paint shows).
    QImage picture();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void ResizeControl();
    void moveFocus(int step, bool allowed);

    TBS4730LookUp m_map;
    int m_updateInterval = lowestInterval;
    int m_cellHSpacing = lowestHSpacing;
    int m_cellVSpacing = lowestVSpacing;
    asStyle m_aspectRatio = asFixed;
    double m_hScale = 1.0;
    double m_vScale = 1.0;
    mimicColour::TColor m_cellColor = mimicColour::clBlack;
    mimicColour::TColor m_cellBorderColor = mimicColour::clGray;
    mimicColour::TColor m_charColor = mimicColour::clYellow;
    mimicColour::TColor m_workAreaColor = mimicColour::clBtnFace;
    bool m_solid = false;
    int m_focused = 0;
    bool m_created = false;
    QSize m_workArea;
    QTimer m_repaintTimer;
};
