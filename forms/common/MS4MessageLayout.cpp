#include "forms/common/MS4MessageLayout.h"

#include "core/catalogue/ConfigurationManager.h"

#include <cctype>

namespace ms4message {

namespace {

constexpr const char *smallToken = "P ";
constexpr const char *smallToken2 = "SP ";
constexpr const char *largeToken = "LP ";

bool startsWith(const std::string &text, const char *prefix)
{
    // rfind starting at position 0 can only match at the start, so this is a prefix test.
    return text.rfind(prefix, 0) == 0;
}

// Lines 2 and 3 move down to 3 and 4 (the old line 4 goes) and line 2 takes the text.
void insertSecond(Prepared &message, const std::string &text)
{
    message.lines[3] = message.lines[2];
    message.lines[2] = message.lines[1];
    message.lines[1] = text;
    for (int i = 1; i < lineCount; ++i)
        message.present[i] = isPresent(message.lines[i]);
}

std::string bitmapKey(const std::string &name, PictogramSize size)
{
    std::string key;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // Example: "arrow" at Large gives "Arrow_large"; only the first character is upper-cased.
        key += static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
    }
    return key + (size == PictogramSize::Large ? "_large" : "_small");
}

} // namespace

bool isPresent(const std::string &line)
{
    // Any byte above space counts, so a line of spaces, tabs or control bytes is absent, while
    // bytes 0x80 and up are present.
    for (char c : line)
        if (static_cast<unsigned char>(c) > ' ')
            return true;
    return false;
}

Prepared prepare(const std::array<std::string, lineCount> &lines, bool testBitmap, const Catalogue &catalogue)
{
    Prepared message;
    message.lines = lines;
    for (int i = 0; i < lineCount; ++i)
        message.present[i] = isPresent(lines[i]);

    // Example: a first byte of 150 gives testPicture 7; the lines stay as written and no pictogram
    // is looked up.
    if (testBitmap && !lines[0].empty()) {
        const int code = static_cast<unsigned char>(lines[0][0]);
        if (code >= firstTestPictureCode && code <= lastTestPictureCode) {
            message.testPicture = code - testPictureBase;
            return message;
        }
    }

    // A pictogram by its code: 0xFF and the code, the rest of the line becomes line 2.
    std::string &first = message.lines[0];
    std::string text;
    // A code outside 0xA0..0xA6, one the catalogue lacks, or a missing pictogramByCode leaves the
    // line as written.
    if (message.present[0] && first.size() >= 2 && static_cast<unsigned char>(first[0]) == pictogramEscape) {
        const int code = static_cast<unsigned char>(first[1]);
        if (code >= firstPictogramCode && code <= lastPictogramCode && catalogue.pictogramByCode &&
            catalogue.pictogramByCode(code, text)) {
            if (first.size() > 2)
                insertSecond(message, first.substr(2));
            // The catalogue text then passes through the token parsing below like a written "P "
            // line.
            first = smallToken + text;
            message.present[0] = true;
        }
    }

    if (!message.present[0])
        return message;
    std::string name;
    if (startsWith(first, smallToken)) {
        name = first.substr(2);
        message.size = PictogramSize::Small;
    } else if (startsWith(first, smallToken2)) {
        name = first.substr(3);
        message.size = PictogramSize::Small;
    } else if (startsWith(first, largeToken)) {
        name = first.substr(3);
        message.size = PictogramSize::Large;
    } else {
        // A first line with none of the three tokens keeps size None and no bitmap name.
        return message;
    }
    // The key is set even for a name the catalogue lacks; choose's found flag decides whether the
    // pictogram shows.
    message.bitmapName = bitmapKey(name, message.size);
    bool displaySettingString = false;
    if (catalogue.pictogram && catalogue.pictogram(name, displaySettingString) && displaySettingString)
        insertSecond(message, name);
    return message;
}

Plan choose(const Prepared &message, bool emiActive, bool found)
{
    Plan plan;
    const auto &line = message.lines;
    const auto &present = message.present;
    // An absent line yields an empty string, which clears that text, unlike an unset optional,
    // which keeps it.
    auto text = [&](int i) { return present[i] ? line[i] : std::string(); };
    auto texts = [&](MS4State state, int from, int count) {
        plan.state = state;
        for (int i = 0; i < count; ++i)
            plan.texts[i] = text(from + i);
    };
    // Text3 shows line 4 only when line 3 is there.
    auto thirdFromFourth = [&] {
        if (present[2])
            plan.texts[2] = text(3);
    };

    if (message.testPicture > 0) {
        plan.state = MS4State::MS4Test;
        return plan;
    }
    if (!present[0]) {
        if (emiActive) {
            plan.state = MS4State::MS4Aspect;
            plan.texts[0] = plan.texts[1] = std::string();
        } else {
            texts(MS4State::MS4AllText, 0, 4);
        }
        return plan;
    }
    if (message.size == PictogramSize::None) {
        if (!emiActive)
            texts(MS4State::MS4AllText, 0, 4);
        else if (!present[1])
            texts(MS4State::MS4A1Text, 0, 1);
        else
            texts(MS4State::MS4A2Text, 0, 3);
        return plan;
    }
    const bool small = message.size == PictogramSize::Small;
    if (!emiActive) {
        if (!found) {
            texts(MS4State::MS4AllText, 0, 4);
        } else if (small && present[1] && present[2]) {
            texts(MS4State::MS4SP2Text, 1, 3);
        } else if (small && present[1]) {
            plan.state = MS4State::MS4SP1Text;
            plan.texts[0] = text(1);
            plan.texts[1] = std::string();
        } else if (small) {
            plan.state = MS4State::MS4SP1Text;
            plan.texts[0] = plan.texts[1] = std::string();
            thirdFromFourth();
        } else {
            plan.state = MS4State::MS4LP1Text;
            plan.texts[0] = present[1] ? text(1) : std::string();
            plan.texts[1] = present[1] ? text(2) : std::string();
            thirdFromFourth();
        }
        return plan;
    }
    if (!present[1]) {
        plan.state = small ? MS4State::MS4SPA1Text : MS4State::MS4LPA1Text;
        plan.texts[0] = plan.texts[1] = std::string();
    } else if (!found) {
        texts(MS4State::MS4A2Text, 0, 3);
    } else if (small) {
        texts(MS4State::MS4SPA2Text, 1, 3);
    } else {
        texts(MS4State::MS4LPA1Text, 1, 2);
    }
    return plan;
}

Catalogue loadedCatalogue()
{
    ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    // Both questions query the catalogue when called, not when loadedCatalogue runs.
    return {[catalogue](int code, std::string &text) {
                auto pictogram = catalogue->findPictogramByCode(code);
                if (pictogram)
                    text = pictogram->getText();
                return pictogram != nullptr;
            },
            [catalogue](const std::string &name, bool &displaySettingString) {
                auto pictogram = catalogue->findPictogram(name);
                if (pictogram)
                    displaySettingString = pictogram->isDisplaySettingString();
                return pictogram != nullptr;
            }};
}

} // namespace ms4message
