#pragma once
// How one MS4 multi-message is shown on an MS4 picture (plain C++, no Qt): its four lines, the
// pictogram it names, the test picture it asks for, and the display state with the texts that go
// with it. The status window and the MS4 dialog's preview both ask this one function, so a message
// looks the same in both.
#include "components/MS4TextLayout.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace ms4message {

using ms4layout::MS4State;

constexpr int lineCount = 4;
constexpr int pictogramEscape = 0xFF;
constexpr int firstPictogramCode = 0xA0;
constexpr int lastPictogramCode = 0xA6;
constexpr int firstTestPictureCode = 144;
constexpr int lastTestPictureCode = 155;
constexpr int testPictureBase = 143;

enum class PictogramSize { None, Small, Large };

// What the layout asks of the catalogue.
struct Catalogue {
    // The text of the pictogram of that code; false when the catalogue has none.
    std::function<bool(int code, std::string &text)> pictogramByCode;
    // Whether the catalogue has a pictogram of that name (ignoring case), and its display-setting-
    // string flag.
    std::function<bool(const std::string &name, bool &displaySettingString)> pictogram;
};

// The layout's questions answered from the loaded catalogue (ConfigurationManager).
Catalogue loadedCatalogue();

// The message taken apart, before the picture is asked for the pictogram.
struct Prepared {
    std::array<std::string, lineCount> lines;
    std::array<bool, lineCount> present{};
    PictogramSize size = PictogramSize::None;
    std::string bitmapName; // the lookup key, "Name_small" or "Name_large"
    int testPicture = 0;    // 1 to 12 for a test-picture message, else 0
};

// The state and the texts for the picture; a text left empty (no value) keeps what it showed.
struct Plan {
    MS4State state = MS4State::MS4AllText;
    std::array<std::optional<std::string>, lineCount> texts;
};

bool isPresent(const std::string &line);

// Takes the lines (already split from the message) and whether the message is a test picture.
Prepared prepare(const std::array<std::string, lineCount> &lines, bool testBitmap,
                 const Catalogue &catalogue);
// The state and texts, given whether the EMI part is active and whether the picture found the
// pictogram (`SetSP` or `SetLP` with the bitmap name).
Plan choose(const Prepared &message, bool emiActive, bool found);

} // namespace ms4message
