#pragma once
#include "components/MimicColours.h"

#include <chrono>

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

// What every sign picture shares: the picture is composed off-screen in a canvas at the client
// size and shown by one stretch; a header above and a footer below; lanterns flashed by a timer
// (the flash phase inverts on every tick, FlasherSynch restarts it in a known phase); a fixed
// shape with a smallest (design) size; and moving and corner-resizing with the mouse while
// Draggable. Each sign kind says how its lanterns and content are drawn and how it keeps its shape.
class TMimicFrame : public QWidget {
    Q_OBJECT
public:
    explicit TMimicFrame(QWidget *parent = nullptr);

    const QFont &GetStrFont() const { return m_font; }
    void SetStrFont(const QFont &font) { m_font = font; }
    const QString &GetStrHeader() const { return m_header; }
    void SetStrHeader(const QString &header) { m_header = header; }
    const QString &GetStrFooter() const { return m_footer; }
    void SetStrFooter(const QString &footer) { m_footer = footer; }
    int GetAddress() const { return m_address; }
    void SetAddress(int address) { m_address = address; }
    int GetLink() const { return m_link; }
    void SetLink(int link) { m_link = link; }
    bool GetDraggable() const { return m_draggable; }
    void SetDraggable(bool draggable) { m_draggable = draggable; }
    int GetLanternInterval() const { return m_lanternInterval; }

    // Phase on, the flash timer restarted, painted: pictures synchronised together flash in step.
    void FlasherSynch();
    // One tick of the flash timer: the phase inverts and the picture is painted again.
    void flashTick();
    bool flashPhase() const { return m_flashPhase; }
    // Whether the lanterns flash. Only a picture that is shown runs its timer; a hidden one keeps
    // the time of its phase and, when shown, takes up the phase it would have reached.
    bool isFlashing() const { return m_flashing; }
    bool isFlashTimerRunning() const { return m_flashTimer.isActive(); }
    bool windowCreated() const { return m_created; }
    // Creates the picture's window now if it does not exist yet, as its form does when it is built:
    // a form that sizes its picture for each device before first showing it creates the window
    // with its own design first, so that the creation rules act on that design and not on a
    // device's.
    void HandleNeeded();

    // Composes the whole picture into the canvas and asks for it to be shown.
    void Paint();
    // The last composed picture, at the client size.
    const QImage &canvas() const { return m_canvas; }
    // The size below which the picture never shrinks.
    virtual QSize designSize() const = 0;
    // A layout gives the picture the size it last asked for (its own size until it has asked).
    QSize sizeHint() const override { return m_room.isValid() ? m_room : size(); }
    // For a check of the picture's layout: how many pixels of what the picture draws (lanterns,
    // content, the edge of its panel) lie under the text of its header or footer, said in words;
    // empty when both texts stand clear. The lanterns of a kind whose texts may cross them are left
    // out. The picture shown is left as it is.
    Q_INVOKABLE QString partsOverText();

signals:
    void mousePressed();

protected:
    static constexpr int textMargin = 5;
    static constexpr int resizeCorner = 7;
    static constexpr int cornerConstant = 10;
    static constexpr int defaultInterval = 400;
    static constexpr int defaultFontPixels = 11;

    virtual void DrawLanterns() = 0;
    virtual void DrawContent() = 0;
    // The kind's shape rule, given the client size now; answers the size to take.
    virtual QSize keepShape(QSize client) const = 0;
    // The size a mouse drag of the corner asks for, from the tracked size.
    virtual QSize MouseResize(int dx, int dy) const;
    // The composition of one picture, into the canvas (already at canvasSize()).
    virtual void compose();
    // The size the picture is composed at; shown stretched to the client size.
    virtual QSize canvasSize() const { return size(); }
    // Whether the picture refuses to shrink below its design size once its window exists.
    virtual bool refusesBelowDesign() const { return true; }
    // Whether the kind paints before its window is created.
    virtual bool paintsBeforeCreation() const { return true; }
    // The window has been created (first shown); the kind may set its starting size.
    virtual void CreateWnd();
    // A mouse resize has ended (the text kinds rebuild their text then).
    virtual void mouseResizeEnded() {}
    // Whether the kind's layout places its header or footer across its lanterns.
    virtual bool textMayCrossLanterns() const { return false; }
    // Whether a mouse press takes the present size as the start of a corner drag; the intelligent
    // indicator keeps the size of its window creation or last drag instead.
    virtual bool refreshTrackedOnPress() const { return true; }

    void DrawBackground();
    // The panel's colour behind everything (black but for the variable message sign).
    virtual mimicColour::TColor panelColour() const { return mimicColour::clBlack; }
    // Four round lanterns in the corners, the top pair lit in the on phase and the bottom pair in
    // the off phase; sizes in design units of `design`, scaled to the canvas.
    void DrawCornerLanterns(QSize design, int diameter, int hMargin, int vMargin, bool lanternsOn,
                            mimicColour::TColor lit, mimicColour::TColor unlit);
    // The text signs keep the ratio of their design size: a taller client decides the width, else
    // a wider one the height, else the design size itself.
    static QSize keepRatio(QSize design, QSize client);
    void DrawLantern(int x1, int x2, int y1, int y2, mimicColour::TColor colour);
    void DrawHeaderFooter();
    void setFlashInterval(int interval);
    void setFlashPhase(bool on) { m_flashPhase = on; }
    void stopFlashing();
    void startFlashing();
    // Sets the client size and the canvas to it.
    void setClientSize(QSize size);

    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    QImage m_canvas;
    int m_lanternInterval = defaultInterval;

private:
    bool inResizeCorner(QPoint at) const;
    // The header's and footer's font at the canvas size, and where a text of it starts (the left
    // end of its base line), as DrawHeaderFooter draws it.
    QFont textFont() const;
    QPoint textOrigin(const QFontMetrics &metrics, const QString &text, bool footer) const;
    void sizeCanvas();
    // The layout the picture sits in is asked to make room for its present size.
    void askForRoom();

    QFont m_font;
    QString m_header;
    QString m_footer;
    int m_address = 0;
    int m_link = 0;
    bool m_draggable = false;
    bool m_flashPhase = false;
    bool m_created = false;
    bool m_resizing = false;
    bool m_moving = false;
    QPoint m_lastPos;
    QSize m_tracked;
    QTimer m_flashTimer;
    QSize m_room;
    // A request for room is out: the layout has not answered it yet.
    bool m_roomAsked = false;
    bool m_flashing = false;
    // The header and footer, and the lanterns, are left out of a composition (partsOverText looks
    // beneath the texts).
    bool m_textHidden = false;
    bool m_lanternsHidden = false;
    // When the phase now shown began (the last tick or the start).
    std::chrono::steady_clock::time_point m_phaseSince{};

    void flashTimerTimeout();
    void resumeFlashing();
};
