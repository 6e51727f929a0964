#pragma once
#include "components/TAspectLookup.h"
#include "components/TMimicFrame.h"

// A matrix indicator: the aspect picture in the middle of a black panel, an amber and a red
// lantern near each corner. Amber lanterns flash top pair against bottom pair, red ones left pair
// against right pair.
class TEMIMimic : public TMimicFrame {
    Q_OBJECT
public:
    enum LanternState { lsOff, lsRed, lsAmber };

    static constexpr int designWidth = 125;
    static constexpr int designHeight = 115;

    explicit TEMIMimic(QWidget *parent = nullptr);

    // Shows the aspect's picture from the lookup with the given lanterns; on failure nothing
    // changes and message says why.
    bool SetAspect(const std::string &mnemonic, LanternState lanterns, std::string &message);
    LanternState GetLanternState() const { return m_lanterns; }
    // Stored only; the next tick shows it.
    void SetLanternState(LanternState lanterns) { m_lanterns = lanterns; }
    void SetLanternInt(int interval) { setFlashInterval(interval); }
    int GetLanternInt() const { return m_lanternInterval; }
    void SetAspectLookup(const TAspectLookup *lookup) { m_aspectLookup = lookup; }
    const TAspectLookup *GetAspectLookup() const { return m_aspectLookup; }
    // Shows a copy of the picture (the mimic's own).
    void SetBitmap(const QImage &bitmap);
    const QImage *GetAspectBmp() const { return m_shown; }

    QSize designSize() const override { return QSize(designWidth, designHeight); }
    // The rectangle the aspect is stretched into at the present size.
    QRect aspectRect() const;

protected:
    // Shows a picture that stays its owner's (a step of the intelligent indicator's sequencing).
    void showSequencedPicture(const QImage *picture);
    int lanternValue() const { return m_lanterns; }
    void setLanternValue(int lanterns) { m_lanterns = static_cast<LanternState>(lanterns); }
    void DrawLanterns() override;
    void DrawContent() override;
    QSize keepShape(QSize client) const override;
    void CreateWnd() override;
    // The red lanterns keep their design places near the top and bottom edges while the header and
    // footer are centred there: a text longer than the room between the two red lanterns crosses
    // them at every size.
    bool textMayCrossLanterns() const override { return true; }

private:
    LanternState m_lanterns = lsOff;
    const TAspectLookup *m_aspectLookup = nullptr;
    QImage m_ownBitmap;
    const QImage *m_shown = &m_ownBitmap;
};
