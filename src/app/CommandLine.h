#pragma once
// The command line: showcore [SCRIPT] [OPTIONS].
#include <string>

struct CommandLine {
    std::string script;      // empty: the default script
    bool window = false;     // --window[=WxH]
    bool fullscreen = false; // --fullscreen[=WxH]
    int width = 0;           // WxH of --window or --fullscreen, 0 when not given
    int height = 0;
    bool check = false;
    std::string start;   // --start=mm:ss:mmm, empty when not given
    std::string stop;    // --stop=mm:ss:mmm
    std::string capture; // --capture=DIR or FILE.mp4/.mkv/.webm
    int fps = 60;
    bool rehearse = false; // --rehearse: keys pause, seek, jump and reload while playing
    std::string timeline;  // --timeline=FILE.svg: the checked timeline as a picture, no window
    std::string scale;     // --scale=F|auto, empty when not given
    bool profile = false;  // --profile: per-effect times per checkpoint span at the end
    bool help = false;
    bool version = false;

    // Whether the capture target is a video file (by its extension) rather than a folder.
    bool captureToVideo() const;
};

// Fills `result`; on a line it cannot read, returns false with the reason in `error`.
bool parseCommandLine(int argc, const char* const* argv, CommandLine& result, std::string& error);

std::string usageText();
