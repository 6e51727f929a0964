#pragma once

// The drive code (0 to 31) with which one matrix-indicator type selects one aspect, and the
// lanterns lit together with the aspect when this drive code is set.
class AspectDriveCode {
public:
    static constexpr int maxDriveCode = 31;

    AspectDriveCode(int indicatorId, int aspectId, int driveCode, bool amberLanterns, bool redLanterns);
    virtual ~AspectDriveCode() = default;
    AspectDriveCode(const AspectDriveCode &) = delete;
    AspectDriveCode &operator=(const AspectDriveCode &) = delete;

    int getIndicatorId() const { return m_indicatorId; }
    int getAspectId() const { return m_aspectId; }
    int getDriveCode() const { return m_driveCode; }
    bool getAmberLanterns() const { return m_amberLanterns; }
    bool getRedLanterns() const { return m_redLanterns; }

private:
    const int m_indicatorId;
    const int m_aspectId;
    const int m_driveCode;
    const bool m_amberLanterns;
    const bool m_redLanterns;
};
