// The contrast of each line of a text picture on a captured frame (see TextContrast.h).
//   text_contrast FRAME.png TEXT.png X Y Z XSCALE YSCALE [MIN]
// X Y Z XSCALE YSCALE: the DisplayTexture's position and half sizes. Prints one row per line, top
// line first: its rows on the text picture (from its top), the letters' and the background's
// luminance and their ratio.
// Exit 0 when every line reaches MIN (default 3), 1 when one does not or a line is not on the
// frame, 2 when a picture cannot be read or an argument is not a number.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "TextContrast.h"
#include "assets/PngLoader.h"

namespace {

bool load(const std::string& path, PngImage& image) {
    if (loadPng(path, image) && image.decoded && image.bytesPerPixel >= 3)
        return true;
    std::cerr << "text_contrast: cannot read the picture " << path << "\n";
    return false;
}

bool number(const char* text, float& value) {
    char* end = nullptr;
    value = std::strtof(text, &end);
    return end != text && *end == '\0';
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 8 && argc != 9) {
        std::cerr << "usage: text_contrast FRAME.png TEXT.png X Y Z XSCALE YSCALE [MIN]\n";
        return 2;
    }
    textcontrast::Placement at;
    float minimum = 3.0f;
    if (!number(argv[3], at.x) || !number(argv[4], at.y) || !number(argv[5], at.z) ||
        !number(argv[6], at.xscale) || !number(argv[7], at.yscale) ||
        (argc == 9 && !number(argv[8], minimum))) {
        std::cerr << "text_contrast: X Y Z XSCALE YSCALE and MIN are numbers\n";
        return 2;
    }
    PngImage frame, text;
    if (!load(argv[1], frame) || !load(argv[2], text))
        return 2;
    if (text.bytesPerPixel != 4) {
        std::cerr << "text_contrast: the text picture needs an alpha channel: " << argv[2] << "\n";
        return 2;
    }
    const auto lines =
        textcontrast::measure({frame.width, frame.height, frame.bytesPerPixel, frame.pixels.data()},
                              {text.width, text.height, 4, text.pixels.data()}, at);
    int status = lines.empty() ? 1 : 0;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const auto& line = *it;
        const bool ok = line.letterPixels > 0 && line.behindPixels > 0 && line.ratio >= minimum;
        std::printf("rows %3d-%3d  letters %.3f  behind %.3f  ratio %5.2f  %s\n",
                    text.height - 1 - line.lastRow, text.height - 1 - line.firstRow, line.letters,
                    line.behind, line.ratio, ok ? "ok" : "LOW");
        if (!ok)
            status = 1;
    }
    return status;
}
