#include "components/MS4TextLayout.h"

#include <algorithm>

namespace ms4layout {

namespace {

constexpr int space = 32;
constexpr int digitZero = 48;
constexpr int digitOne = 49;
constexpr int digitNine = 57;

bool isSpace(int code)
{
    return code == space;
}
bool isNumber(int code)
{
    return code >= digitZero && code <= digitNine;
}
bool isNumber1(int code)
{
    return code == digitOne;
}
bool isAlpha(const Font &font, int code)
{
    return !isUndefined(font, code) && !isNumber(code) && !isSpace(code);
}

int codeAt(const std::string &line, size_t i)
{
    return static_cast<unsigned char>(line[i]);
}

bool isBlank(const std::string &line)
{
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= space; });
}

// Walks the defined characters of a line with the gap before each.
template <typename Visit> void walkLine(const Font &font, const std::string &line, Visit visit)
{
    int previous = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const int code = codeAt(line, i);
        if (isUndefined(font, code))
            continue;
        visit(code, getSpacing(font, previous, code));
        previous = code;
    }
}

bool glyphDrawn(const Font &font, int code)
{
    return font.present && !isSpace(code) && font.hasGlyph[code];
}

struct Layouter {
    const Input &in;
    const Font &font;
    Result result;

    Size size(int line) const { return measureLine(font, in.text[line]); }

    // Places a line centred on the face between top and bottom; an offset below 0 clears the fit.
    void place(int line, Size measured, int top)
    {
        const int offset = (faceWidth - measured.width) / 2;
        if (offset < 0)
            result.fit = false;
        if (!result.fit)
            return;
        int e = 0;
        const int x = offset + in.hMargin;
        walkLine(font, in.text[line], [&](int code, int gap) {
            if (!glyphDrawn(font, code))
                return;
            result.glyphs.push_back(
                {code, x + e + gap, top, x + e + gap + font.width[code], top + measured.height});
            e += gap + font.width[code];
        });
    }

    // One or two lines under a picture of height P at the face's top.
    void underPicture(int pictureHeight, int lines, bool thirdMustBeEmpty, bool secondMustBeEmpty, int extra)
    {
        if ((thirdMustBeEmpty && !in.text[2].empty()) || (secondMustBeEmpty && !in.text[1].empty()))
            result.fit = false;
        const Size first = size(0);
        const int top = faceTop + pictureHeight + pictureToText;
        if (lines == 1) {
            if (first.height + pictureHeight + pictureToText > faceHeight)
                result.fit = false;
            place(0, first, top);
            return;
        }
        const Size second = size(1);
        if (first.height + second.height + in.lineGap + pictureHeight + extra - 2 * blankRows > faceHeight)
            result.fit = false;
        place(0, first, top);
        place(1, second, top + first.height + in.lineGap - blankRows);
    }

    int blockHeight(const std::vector<Size> &sizes) const
    {
        int total = 0;
        for (const auto &s : sizes)
            total += s.height - blankRows;
        return total + (static_cast<int>(sizes.size()) - 1) * in.lineGap;
    }

    void allText()
    {
        std::vector<Size> sizes;
        for (int k = 0; k < result.lineCount; ++k)
            sizes.push_back(size(k));
        const int s = (faceHeight - blockHeight(sizes)) / 2;
        if (in.lanternsOn && s < in.lanternDiameter)
            result.fit = false;
        if (s < 0) {
            result.fit = false;
            return;
        }
        int top = faceTop + s;
        for (int k = 0; k < result.lineCount; ++k) {
            place(k, sizes[k], top);
            top += sizes[k].height - blankRows + in.lineGap;
        }
    }

    void textStep()
    {
        switch (in.state) {
        case MS4State::MS4LP1Text:
        case MS4State::MS4LPA1Text:
            underPicture(largePictogramHeight, 1, true, true, pictureToText);
            break;
        case MS4State::MS4SP1Text:
        case MS4State::MS4SPA1Text:
            underPicture(smallPictogramHeight, 1, false, false, pictureToText);
            break;
        case MS4State::MS4SP2Text:
        case MS4State::MS4SPA2Text:
            underPicture(smallPictogramHeight, 2, true, false, pictureToText);
            break;
        case MS4State::MS4A1Text:
            underPicture(aspectHeight, 1, false, false, pictureToText);
            break;
        case MS4State::MS4A2Text:
            // This check counts no gap under the aspect.
            underPicture(aspectHeight, 2, true, false, 0);
            break;
        case MS4State::MS4AllText:
            allText();
            break;
        default:
            break;
        }
    }

    void lanternStep()
    {
        int widest = 0;
        int heights = 0;
        std::vector<Size> sizes;
        for (int k = 0; k < result.lineCount; ++k) {
            sizes.push_back(size(k));
            widest = std::max(widest, sizes.back().width);
            heights += sizes.back().height;
        }
        result.blockHeight = blockHeight(sizes);
        const int room = (faceWidth - widest) / 2;
        const bool needsLanternRoom =
            in.lanternsOn && (in.state == MS4State::MS4LP || in.state == MS4State::MS4LP1Text ||
                              in.state == MS4State::MS4SP1Text || in.state == MS4State::MS4SP2Text ||
                              in.state == MS4State::MS4AllText);
        if (room < (needsLanternRoom ? in.lanternDiameter : 0))
            result.fit = false;
        if (in.state == MS4State::MS4AllText && heights == 0)
            result.lanternsSwitchedOff = true;
    }
};

} // namespace

bool isUndefined(const Font &font, int code)
{
    return font.present && (code < 0 || code >= codes || !font.hasGlyph[code]);
}

int getSpacing(const Font &font, int a, int b)
{
    if (isSpace(a) && !isSpace(b))
        return font.Word;
    if (isNumber1(a) && isNumber1(b))
        return font.OneOne;
    if (isNumber(a) && isNumber(b))
        return font.NumberNumber;
    if ((isNumber(b) && isAlpha(font, a)) || (isAlpha(font, b) && isNumber(a)))
        return font.AlphaNumber;
    if (isAlpha(font, a) && isAlpha(font, b))
        return font.AlphaAlpha;
    return 0;
}

Size measureLine(const Font &font, const std::string &line)
{
    Size size;
    walkLine(font, line, [&](int code, int gap) {
        size.width += gap;
        if (glyphDrawn(font, code)) {
            size.width += font.width[code];
            size.height = std::max(size.height, font.height[code]);
        }
    });
    return size;
}

int lineCount(const std::array<std::string, lineCountMax> &text, int previous)
{
    int count = previous;
    bool any = false;
    for (int k = 0; k < lineCountMax; ++k)
        if (!isBlank(text[k])) {
            count = k + 1;
            any = true;
        }
    return any ? count : previous;
}

Result layout(const Input &input, const Font &font, bool lanternStep)
{
    Layouter layouter{input, font, {}};
    layouter.result.lineCount = lineCount(input.text, input.lineCount);
    layouter.textStep();
    if (lanternStep && input.state != MS4State::MS4Test)
        layouter.lanternStep();
    if (!layouter.result.fit)
        layouter.result.glyphs.clear();
    return layouter.result;
}

} // namespace ms4layout
