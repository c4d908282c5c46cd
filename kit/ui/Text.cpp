/*
 * Measures and draws single lines of text through NanoVG. Each public function that takes a
 * context sets the font state first, since both measuring and drawing read it, and puts the letter
 * spacing back to 0 at the end. Labels are the same work with a fixed font and capitals.
 */
#include "kit/ui/Text.h"

#include "kit/ui/Fonts.h"

namespace kit::ui {

namespace {

void setFont(NVGcontext* context, const char* font, float size, float letterSpacing) {
    nvgFontFace(context, font);
    nvgFontSize(context, size);
    nvgTextLetterSpacing(context, letterSpacing);
}

// NanoVG reads a null end as "up to the terminating zero", so empty texts never reach it.
float advance(NVGcontext* context, std::string_view text) {
    return text.empty() ? 0 : nvgTextBounds(context, 0, 0, text.data(), text.data() + text.size(), nullptr);
}

void draw(NVGcontext* context, float x, float y, std::string_view text) {
    if (!text.empty()) {
        nvgText(context, x, y, text.data(), text.data() + text.size());
    }
}

} // namespace

std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        // A plain range test does not depend on the locale, and the bytes of multi-byte UTF-8
        // characters fall outside it.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}

float labelWidth(NVGcontext* context, std::string_view text) {
    // Measures the capitals, not the text as given, so the width matches what drawLabel draws. The
    // temporary string lives until the call returns.
    return textWidth(context, upper(text), fonts::monoMedium, labelSize, labelSpacing);
}

void drawLabel(NVGcontext* context, float x, float y, std::string_view text, NVGcolor colour, int align) {
    // Kept in a named string because draw receives only a view of it.
    const std::string label = upper(text);
    setFont(context, fonts::monoMedium, labelSize, labelSpacing);
    nvgFillColor(context, colour);
    nvgTextAlign(context, align);
    draw(context, x, y, label);
    nvgTextLetterSpacing(context, 0);
}

float drawText(NVGcontext* context, float x, float y, std::string_view text, const char* font, float size,
               NVGcolor colour, int align, float letterSpacing) {
    setFont(context, font, size, letterSpacing);
    nvgFillColor(context, colour);
    nvgTextAlign(context, align);
    // nvgText answers where the text ends, which depends on the alignment; the advance does not.
    const float width = advance(context, text);
    draw(context, x, y, text);
    nvgTextLetterSpacing(context, 0);
    return width;
}

float textWidth(NVGcontext* context, std::string_view text, const char* font, float size,
                float letterSpacing) {
    setFont(context, font, size, letterSpacing);
    const float width = advance(context, text);
    // Only the spacing is put back; the font and size stay as set here, so callers must not count
    // on their own surviving a measurement.
    nvgTextLetterSpacing(context, 0);
    return width;
}

} // namespace kit::ui
