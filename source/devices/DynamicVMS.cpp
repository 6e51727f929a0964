#include "devices/DynamicVMS.h"

#include "devices/Result.h"
#include "devices/StaticVMS.h"

#include <cstdio>

std::string DynamicVMS::getMnemonic() const
{
    const StaticSign *sign = findStaticSign(
        [](const StaticSign *candidate) { return dynamic_cast<const StaticVMS *>(candidate) != nullptr; });
    return sign != nullptr ? sign->getMnemonic() : std::string(UNKNOWN_NAME);
}

std::string DynamicVMS::faceText(int face)
{
    char text[24];
    std::snprintf(text, sizeof text, " FACE %.2d", face);
    return text;
}

void DynamicVMS::fillFaces(FaceResults &results, int value)
{
    for (int face = 0; face < FACE_COUNT; ++face)
        results[faceText(face)] = value;
}

int DynamicVMS::faceResult(FaceResults &results, const std::string &faceText)
{
    // operator[] adds a missing text with 0, the no-failure result.
    static_assert(RESULT_NO_FAILURE == 0);
    return results[faceText];
}
