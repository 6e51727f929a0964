#include "core/catalogue/AspectDriveCode.h"

AspectDriveCode::AspectDriveCode(int indicatorId, int aspectId, int driveCode, bool amberLanterns,
                                 bool redLanterns)
    : m_indicatorId(indicatorId), m_aspectId(aspectId), m_driveCode(driveCode),
      m_amberLanterns(amberLanterns), m_redLanterns(redLanterns)
{}
