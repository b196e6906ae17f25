// Bad files and bad command lines through the real binary: each is refused with its exit status and
// a line saying why, never a hang (a time limit turns one into a failure), and --check catches what a
// run would fail on. SIGINT ends a capture with a playable file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assets/ObjectWriter.h"
#include "support/ParamNames.h"

#include "ShowcoreRun.h"

namespace fs = std::filesystem;

namespace {

// A script whose files live in small folders of the scratch demo; @BLOCKS@ takes the case's blocks.
const std::string kScript = R"({VRLDS1}
paths {
    definition = @DEFS@;
    gfx = gfx/;
    misc = misc/;
    object = objects/;
    shaders = shaders/;
    sound = sound/;
}
@BLOCKS@
fade*FadeEffect {
    label = test;
}
timeline {
    fade.start(00:00:000, 10@TARGET@);
@CALLS@}
)";

// `target`: the framebuffer the fade draws into, or "" for the window; `calls`: timeline lines after
// the start, from line 16 of the script on when `blocks` is empty.
std::string scriptWith(const std::string& blocks, const std::string& target = "",
                       const std::string& calls = "") {
    std::string text = kScript;
    text.replace(text.find("@BLOCKS@"), 8, blocks);
    text.replace(text.find("@TARGET@"), 8, target.empty() ? target : ", " + target);
    text.replace(text.find("@CALLS@"), 7, calls);
    return text;
}

std::string le32(uint32_t v) {
    return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                       static_cast<char>((v >> 16) & 0xff), static_cast<char>((v >> 24) & 0xff)};
}

std::string be32(uint32_t v) {
    return std::string{static_cast<char>((v >> 24) & 0xff), static_cast<char>((v >> 16) & 0xff),
                       static_cast<char>((v >> 8) & 0xff), static_cast<char>(v & 0xff)};
}

// A 16-bit mono PCM WAV at 8000 Hz whose header claims `frames` frames but holds `written`.
std::string wav(uint32_t frames, uint32_t written) {
    const uint32_t dataBytes = frames * 2;
    std::string out = "RIFF" + le32(36 + dataBytes) + "WAVEfmt " + le32(16) +
                      std::string("\x01\x00\x01\x00", 4) + le32(8000) + le32(16000) +
                      std::string("\x02\x00\x10\x00", 4) + "data" + le32(dataBytes);
    for (uint32_t i = 0; i < written; ++i)
        out += (i / 20) % 2 ? std::string("\x00\x10", 2) : std::string("\x00\xf0", 2);
    return out;
}

uint32_t crc32Of(const std::string& bytes) {
    uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string pngChunk(const std::string& type, const std::string& data) {
    return be32(static_cast<uint32_t>(data.size())) + type + data + be32(crc32Of(type + data));
}

// A PNG whose header claims width x height RGB pixels, followed by `dataBytes` of image data.
std::string pngClaiming(uint32_t width, uint32_t height, size_t dataBytes) {
    const std::string header = be32(width) + be32(height) + std::string("\x08\x02\x00\x00\x00", 5);
    // A stored (uncompressed) deflate block of zeros: valid data, far too little of it.
    std::string deflate = std::string("\x78\x01", 2);
    const uint16_t n = static_cast<uint16_t>(dataBytes);
    deflate += std::string{'\x00', static_cast<char>(n & 0xff), static_cast<char>(n >> 8),
                           static_cast<char>(~n & 0xff), static_cast<char>((~n >> 8) & 0xff)};
    deflate += std::string(dataBytes, '\0');
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", deflate) +
           pngChunk("IEND", "");
}

// An object file that promises one mesh with 100 vertices and ends after its vertex count.
std::string truncatedObject() {
    std::string out = le32(1) + std::string("box\0", 4) + le32(0);
    for (int i = 0; i < 9; ++i)
        out += le32(0);
    return out + le32(100) + std::string("\x03\x00\x00", 3);
}

struct HostileCase {
    const char* name;
    std::string blocks;                          // script blocks of the case
    std::function<void(const DemoFolder&)> make; // files of the case; may be empty
    std::vector<std::string> args;               // after the script name
    int exitCode;
    std::string expected; // the log must hold this
    long maxRssMb;        // 0: not measured
    bool once;            // the expected text appears exactly once
    std::string target;   // the framebuffer the fade draws into, "" for the window
    std::string calls;    // timeline lines after the fade's start
    std::string absent;   // the log must not hold this (unless empty)
    std::string script;   // the script argument; the script itself is resources/scripts/demo.txt

    // Most cases need none of the last five.
    HostileCase(const char* name, std::string blocks, std::function<void(const DemoFolder&)> make,
                std::vector<std::string> args, int exitCode, std::string expected, long maxRssMb,
                bool once = false, std::string target = "", std::string calls = "", std::string absent = "",
                std::string script = "demo.txt")
        : name(name), blocks(std::move(blocks)), make(std::move(make)), args(std::move(args)),
          exitCode(exitCode), expected(std::move(expected)), maxRssMb(maxRssMb), once(once),
          target(std::move(target)), calls(std::move(calls)), absent(std::move(absent)),
          script(std::move(script)) {}
};

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.name;
}

const std::vector<std::string> kCheck = {"--check"};
const std::vector<std::string> kRun = {"--window=64x36"};
const std::vector<std::string> kRunBriefly = {"--window=64x36", "--stop=00:00:100"};
const std::string kPicture = "pic*DisplayTexture {\n    texture = none;\n}\n";
const std::string kSceneBuffer = "framebuffers {\n    scene = 16, 16, COLOR_BUFFER;\n}\n";

std::string soundBlock(const std::string& file) {
    return "sound {\n    file = " + file + ";\n    play = 1;\n}\n";
}

void makeFifo(const DemoFolder& folder) {
    fs::create_directories(folder.root() / "sound");
    ASSERT_EQ(::mkfifo((folder.root() / "sound" / "pipe.wav").c_str(), 0644), 0);
}

void makeTextPng(const DemoFolder& folder) {
    folder.write("gfx/logo.png", "this is a text file, not a picture\n");
}

void makeBomb(const DemoFolder& folder) {
    folder.write("gfx/bomb.png", pngClaiming(16384, 16384, 20000));
}

void makeThinData(const DemoFolder& folder) {
    // 4096 x 4096 stays under the size cap; 1000 bytes of data cannot hold its 48 MiB of rows.
    folder.write("gfx/thin.png", pngClaiming(4096, 4096, 1000));
}

void makeObject(const DemoFolder& folder) {
    folder.write("objects/box.obj", truncatedObject());
}

void makeShortAnimation(const DemoFolder& folder) {
    folder.write("misc/path.ani", "VRLANI1\nn 3\np 1 2 3\nr 0 0\n");
}

void makeNegativeAnimation(const DemoFolder& folder) {
    folder.write("misc/path.ani", "VRLANI1\nn -5\n");
}

void makeCutMusic(const DemoFolder& folder) {
    folder.write("sound/cut.wav", wav(8000, 400));
}

void makeTextMusic(const DemoFolder& folder) {
    folder.write("sound/notes.wav", "la la la, this is not audio at all\n");
}

void makeMusic(const DemoFolder& folder) {
    folder.write("sound/one.wav", wav(8000, 8000)); // one second
}

void makeFifoTarget(const DemoFolder& folder) {
    ASSERT_EQ(::mkfifo((folder.root() / "out.mp4").c_str(), 0644), 0);
}

void makeFifoPicture(const DemoFolder& folder) {
    ASSERT_EQ(::mkfifo((folder.root() / "out.svg").c_str(), 0644), 0);
}

void makeFrameBlocked(const DemoFolder& folder) {
    fs::create_directories(folder.root() / "frames" / "frame-000002.png");
}

const char* kPlainFragment = "void main() { gl_FragColor = vec4(1.0); }\n";

void makeSyntaxError(const DemoFolder& folder) {
    folder.write("shaders/bad.vert", "void main() { gl_Position = ftransform() }\n");
    folder.write("shaders/bad.frag", kPlainFragment);
}

// A program with no uniforms at all, for an effect that sets some.
void makePlainShader(const DemoFolder& folder) {
    folder.write("shaders/plain.vert", "void main() { gl_Position = ftransform(); }\n");
    folder.write("shaders/plain.frag", kPlainFragment);
}

void makeBrokenFragment(const DemoFolder& folder) {
    folder.write("shaders/plain.vert", "void main() { gl_Position = ftransform(); }\n");
    folder.write("shaders/plain.frag", "void main() { gl_FragColor = vec4(1.0) }\n");
}

// The shader "plain" and an instance "glow" of ShaderEffect that draws with it, with more lines.
std::string shaderEffect(const std::string& lines) {
    return "shaders {\n    plain = plain;\n}\nglow*ShaderEffect {\n    shader = shaders[plain];\n" + lines +
           "}\n";
}

void makeLinkError(const DemoFolder& folder) {
    folder.write("shaders/unlinked.vert", "void main() { gl_Position = ftransform(); }\n");
    folder.write("shaders/unlinked.frag", "varying vec4 tint;\nvoid main() { gl_FragColor = tint; }\n");
}

void makeWordyCount(const DemoFolder& folder) {
    folder.write("misc/path.ani", "VRLANI1\nkeyframes abc\np 0 0 0\nr 0 0\np 1 1 1\nr 0 0\n");
}

void makeCountBelowPairs(const DemoFolder& folder) {
    folder.write("misc/path.ani", "VRLANI1\nkeyframes 1\np 0 0 0\nr 0 0\np 1 1 1\nr 0 0\n");
}

// A mirror ball of 5000 facets, each one triangle facing its own way.
void makeManyFacets(const DemoFolder& folder) {
    std::vector<MeshRecord> facets(5000);
    for (size_t i = 0; i < facets.size(); ++i) {
        MeshRecord& facet = facets[i];
        facet.name = "f" + std::to_string(i);
        facet.vectors[0] = {static_cast<float>(i % 7) - 3.0f, static_cast<float>(i % 5) - 2.0f, 1.0f};
        facet.vertexCount = 3;
        facet.vertexData = {0, 0, 0, 0.1f, 0, 0, 0, 0.1f, 0};
        facet.triangleCount = 1;
        facet.indices = {0, 1, 2};
    }
    fs::create_directories(folder.root() / "objects");
    ASSERT_TRUE(writeObjectFile((folder.root() / "objects" / "facets.obj").string(), facets));
}

// A blob of 96 MiB.
void makeLargeBlob(const DemoFolder& folder) {
    folder.write("misc/large.bin", std::string(96u << 20, '\x7f'));
}

// An animation of 24 MiB: a million keyframes.
void makeLargeAnimation(const DemoFolder& folder) {
    std::string text = "VRLANI1\nkeyframes 1000000\n";
    text.reserve(25u << 20);
    for (int k = 0; k < 1000000; ++k)
        text += "p 1.2345 2.3456 3.4567\nr 10.5 20.25\n";
    folder.write("misc/path.ani", text);
}

// The case's script again in a folder of the script folder.
void makeScriptInAFolder(const DemoFolder& folder) {
    fs::create_directories(folder.root() / "resources" / "scripts" / "shows");
    fs::copy_file(folder.root() / "resources" / "scripts" / "demo.txt",
                  folder.root() / "resources" / "scripts" / "shows" / "demo.txt");
}

void makeScriptFolder(const DemoFolder& folder) {
    fs::create_directories(folder.root() / "resources" / "scripts" / "folder");
}

std::string tempoBlock(const std::string& bpm) {
    return "sound {\n    bpm = " + bpm + ";\n}\n";
}

std::string tempoWarning(const std::string& bpm) {
    return "Warning : resources/scripts/demo.txt, block 'sound', line 11: bpm '" + bpm +
           "' is not a number from 1 to 1000; the show has no beat";
}

const std::string kFifoText = "Failed to load sound!\nFile : 'sound/pipe.wav'\nReason : is a FIFO";
const std::string kTextPng = "ResourceLoader:\nMessage :\nFailed to load texture!\nFile : 'gfx/logo.png'\n";
const std::string kObjectText = "Message :\nObject 'objects/box.obj' ";
const std::string kShortAnimation =
    "Error while loading animation data\nFile : 'misc/path.ani' declares 3 keyframes but holds only 1\n";
const std::string kNegativeAnimation =
    "Error while loading animation data\nFile : 'misc/path.ani' declares a negative keyframe count (-5)\n";
const std::string kCutMusic = "Failed to load sound!\nFile : 'sound/cut.wav'\nReason : truncated\n";
const std::string kTextMusic =
    "Failed to load sound!\nFile : 'sound/notes.wav'\nReason : not an audio file\n";
const std::string kBeyondMusic =
    "Cannot start the show: the start lies beyond the end of the music\n"
    "start = '99:59:999', stop = not set, music length = (0000001000)-[00:01:000]";
std::string framebufferWidth(const std::string& width) {
    return "framebuffers {\n    fb = " + width + ", height, COLOR_BUFFER;\n}\n";
}

// The run's text for a width that is no share of the stage.
std::string notAShare(const std::string& width) {
    return "Framebuffer width is not a fraction of the stage width\nFBO: fb\nvalue : " + width +
           "\nValid syntax: 'width/D' or 'width*N/D', N and D whole numbers from 1 to 100";
}

std::string notAnInt(const std::string& width) {
    return "Frambuffer width is not an int\nFBO: fb\nvalue : " + width +
           "\nValid syntax: 'width' or unsinged integer";
}

// width*100/1 at a 320x180 window: 32000 pixels, more than any renderer here takes.
const std::string kShareBeyondTheRenderer =
    "Framebuffer width is too large for the renderer\nFBO: fb\n"
    "value : width*100/1, 32000 pixels with the show drawn at 320x180\n"
    "Valid size: at most ";

const std::string kStartAfterStop =
    "Cannot start the show: the start is not before the stop\nstart = '00:02:000', stop = '00:01:000'";

std::vector<HostileCase> hostileCases() {
    const std::string graphics = "graphics {\n    logo = logo.png;\n}\n";
    const std::string objects = "objects {\n    box = box.obj;\n}\n";
    const std::string animation = "animation {\n    path = path.ani;\n}\n";
    const std::string startAfterStop = "system {\n    start = 00:02:000;\n    stop = 00:01:000;\n}\n";
    return {
        {"fifo_music_check", soundBlock("pipe.wav"), makeFifo, kCheck, 1, kFifoText, 0},
        {"fifo_music_run", soundBlock("pipe.wav"), makeFifo, kRun, 1, kFifoText, 0},
        {"text_named_png_check", graphics, makeTextPng, kCheck, 1, kTextPng, 0},
        {"text_named_png_run", graphics, makeTextPng, kRun, 1, kTextPng, 0},
        {"truncated_object_check", objects, makeObject, kCheck, 1, kObjectText, 0},
        {"truncated_object_run", objects, makeObject, kRun, 1, kObjectText, 0},
        {"short_animation_check", animation, makeShortAnimation, kCheck, 1, kShortAnimation, 0},
        {"short_animation_run", animation, makeShortAnimation, kRun, 1, kShortAnimation, 0},
        {"negative_keyframes_check", animation, makeNegativeAnimation, kCheck, 1, kNegativeAnimation, 0},
        {"truncated_music_check", soundBlock("cut.wav"), makeCutMusic, kCheck, 1, kCutMusic, 0},
        {"truncated_music_run", soundBlock("cut.wav"), makeCutMusic, kRun, 1, kCutMusic, 0},
        {"text_as_music_check", soundBlock("notes.wav"), makeTextMusic, kCheck, 1, kTextMusic, 0},
        {"text_as_music_run", soundBlock("notes.wav"), makeTextMusic, kRun, 1, kTextMusic, 0},
        {"png_size_bomb_check", "graphics {\n    bomb = bomb.png;\n}\n", makeBomb, kCheck, 1,
         "Failed to load texture!\nFile : 'gfx/bomb.png'", 100},
        {"png_rows_beyond_data_check", "graphics {\n    thin = thin.png;\n}\n", makeThinData, kCheck, 1,
         "LibPNG: image data too small for the size in its header in gfx/thin.png", 100},
        {"start_beyond_music_run",
         soundBlock("one.wav"),
         makeMusic,
         {"--window=64x36", "--start=99:59:999"},
         1,
         kBeyondMusic,
         0},
        // The loader's report starts a line of its own after a text that ends without one; the
        // screen's text keeps the form its description gives.
        {"loader_report_after_own_text_run",
         soundBlock("one.wav"),
         makeMusic,
         {"--window=64x36", "--start=99:59:999"},
         1,
         "music length = (0000001000)-[00:01:000]\nResourceLoader:\nMessage :\nCannot start the show",
         0},
        {"loader_report_after_screen_failure_run",
         "",
         nullptr,
         {"--window=99999x40000"},
         1,
         "ResourceLoader : unknown\nResourceLoader:\nMessage :\nFailed to open screen : "
         "99999x40000Failed to set screenmode!\n",
         0},
        // The frames are moved into the folder at the end; one that cannot be leaves it as it was.
        {"capture_failing_says_the_folder_is_as_it_was",
         "",
         makeFrameBlocked,
         {"--window=64x36", "--capture=frames", "--fps=10", "--stop=00:00:500"},
         1,
         "showcore: cannot replace 'frames/frame-000002.png': it is a directory\n"
         "showcore: the capture is unfinished after 5 frames; 'frames' is left as it was\n",
         0},
        {"capture_onto_a_fifo",
         "",
         makeFifoTarget,
         {"--window=64x36", "--capture=out.mp4", "--fps=10", "--stop=00:00:300"},
         1,
         "showcore: cannot create the video file 'out.mp4': it is a FIFO\n",
         0},
        {"capture_name_like_an_option_or_protocol",
         soundBlock("one.wav"),
         makeMusic,
         {"--window=64x36", "--capture=-odd:name.mp4", "--fps=10", "--stop=00:00:300"},
         0,
         "Captured 3 frames to -odd:name.mp4\n",
         0},
        {"odd_window_for_a_video",
         "",
         nullptr,
         {"--window=65x36", "--capture=out.mp4"},
         2,
         "showcore: a video capture needs a window of even sides, not 65x36 (e.g. 66x36)\n",
         0},
        {"capture_holds_the_frames_of_its_span",
         "",
         nullptr,
         {"--window=64x36", "--capture=frames", "--fps=10", "--stop=00:00:500"},
         0,
         "Captured 5 frames to frames\n",
         0},
        // A target that cannot be bound would be reported every frame: once, with its cause, and
        // the shutdown report counts the rest.
        {"empty_framebuffer_reported_once_run",
         "framebuffers {\n    empty = 0, 0, COLOR_BUFFER;\n}\n",
         nullptr,
         {"--window=64x36", "--stop=00:00:500"},
         0,
         "FBO : *** STACK ERROR : Stack is already empty. Possible underflow ***\n"
         "(FrameBufferObject(0,0,COLOR_BUFFER) is incomplete: ",
         0,
         true,
         "empty"},
        {"empty_framebuffer_repeats_counted_run",
         "framebuffers {\n    empty = 0, 0, COLOR_BUFFER;\n}\n",
         nullptr,
         {"--window=64x36", "--stop=00:00:500"},
         0,
         "Messages written once and then counted:\n  ",
         0,
         true,
         "empty"},
        {"shader_syntax_error_check", "shaders {\n    bad = bad;\n}\n", makeSyntaxError, kCheck, 1,
         "ResourceLoader:\nMessage :\nError while compiling vertex shader\nShader: bad.vert\n", 0},
        {"shader_link_error_check", "shaders {\n    unlinked = unlinked;\n}\n", makeLinkError, kCheck, 1,
         "ResourceLoader:\nMessage :\nError while linking shader pair\nShader: unlinked\n", 0},
        // The run would print the missing float uniform every frame; the check names it once.
        {"uniform_the_shader_lacks_check",
         "shaders {\n    plain = plain;\n}\nblend*BlendEffect {\n    shader = plain;\n}\n", makePlainShader,
         kCheck, 0, "Warning : BlendEffect 'blend' sets the uniform 'opacity', which shader 'plain' lacks\n",
         0},
        {"unreadable_keyframe_count_check", animation, makeWordyCount, kCheck, 0,
         "Warning : 'misc/path.ani' has the keyframe count 'abc', which is no whole number: read as 0\n", 0},
        {"keyframe_count_below_its_pairs_check", animation, makeCountBelowPairs, kCheck, 0,
         "Warning : 'misc/path.ani' declares 1 keyframes but holds 2; the rest are not played\n", 0},
        {"empty_framebuffer_check", "framebuffers {\n    empty = 0, 0, COLOR_BUFFER;\n}\n", nullptr, kCheck,
         0, "Warning : framebuffer 'empty' is 0, 0, COLOR_BUFFER: a side must be from 1 to ", 0},
        {"framebuffer_beyond_the_renderer_check", "framebuffers {\n    huge = 100000, 16, COLOR_BUFFER;\n}\n",
         nullptr, kCheck, 0,
         "Warning : framebuffer 'huge' is 100000, 16, COLOR_BUFFER: a side must be from 1 to ", 0},
        {"framebuffer_beyond_the_renderer_named_run",
         "framebuffers {\n    huge = 100000, 16, COLOR_BUFFER;\n}\n",
         nullptr,
         {"--window=64x36", "--stop=00:00:100"},
         0,
         "[GL_ERROR LOCATION = 'Creating framebuffer 'huge'']\n",
         0},
        // --check reads the framebuffers block as the run does and refuses what the run refuses.
        {"framebuffer_over_zero_check", framebufferWidth("width*1/0"), nullptr, kCheck, 1,
         notAShare("width*1/0"), 0},
        {"framebuffer_times_zero_check", framebufferWidth("width*0/1"), nullptr, kCheck, 1,
         notAShare("width*0/1"), 0},
        {"framebuffer_times_beyond_100_check", framebufferWidth("width*101/1"), nullptr, kCheck, 1,
         notAShare("width*101/1"), 0},
        {"framebuffer_twice_over_check", framebufferWidth("width*1/2/3"), nullptr, kCheck, 1,
         notAShare("width*1/2/3"), 0},
        {"framebuffer_share_without_its_word_check", framebufferWidth("*1/2"), nullptr, kCheck, 1,
         notAnInt("*1/2"), 0},
        {"framebuffer_height_share_as_width_check", framebufferWidth("height*1/2"), nullptr, kCheck, 1,
         notAnInt("height*1/2"), 0},
        // A number with a blank inside is no number (it was read as 12/3); blanks around the signs are.
        {"framebuffer_number_with_a_blank_check", framebufferWidth("width*1 2/3"), nullptr, kCheck, 1,
         notAShare("width*1 2/3"), 0},
        {"framebuffer_number_with_a_blank_run", framebufferWidth("width*1 2/3"), nullptr, kRun, 1,
         notAShare("width*1 2/3"), 0},
        {"framebuffer_blanks_around_the_signs_run",
         framebufferWidth("width * 1 / 2"),
         nullptr,
         {"--window=64x36", "--stop=00:00:100"},
         0,
         "object -> FrameBufferObject(32,36,COLOR_BUFFER)\n",
         0},
        // A share beyond the renderer at the window the run opens is refused, never made broken;
        // --check takes the window from the command line or the screen block.
        {"framebuffer_share_beyond_the_renderer_check",
         framebufferWidth("width*100/1"),
         nullptr,
         {"--check", "--window=320x180"},
         1,
         kShareBeyondTheRenderer,
         0},
        {"framebuffer_share_beyond_the_renderer_at_the_screen_blocks_size_check",
         "screen {\n    width = 320;\n    height = 180;\n}\n" + framebufferWidth("width*100/1"), nullptr,
         kCheck, 1, kShareBeyondTheRenderer, 0},
        {"framebuffer_share_beyond_the_renderer_run",
         framebufferWidth("width*100/1"),
         nullptr,
         {"--window=320x180", "--stop=00:00:300"},
         1,
         kShareBeyondTheRenderer,
         0,
         false,
         "fb",
         "",
         "STACK ERROR"},
        // A share of the stage is at least a pixel, as the stage is, even in a window of one pixel.
        {"framebuffer_share_of_a_one_pixel_window_run",
         "framebuffers {\n    fb = width*1/4, height/4, COLOR_BUFFER;\n}\n",
         nullptr,
         {"--window=1x1", "--stop=00:00:300"},
         0,
         "object -> FrameBufferObject(1,1,COLOR_BUFFER)\n",
         0,
         false,
         "fb",
         "",
         "STACK ERROR"},
        // The letterbox is the largest 16:9 rectangle in the window: as wide as a 16:9 window, as
        // high as a wider one (it was one column narrower, and cut off above and below).
        {"letterbox_of_a_sixteen_by_nine_window_run",
         framebufferWidth("width"),
         nullptr,
         {"--window=320x180", "--stop=00:00:100"},
         0,
         "object -> FrameBufferObject(320,180,COLOR_BUFFER)\n",
         0},
        {"letterbox_of_a_wider_window_run",
         framebufferWidth("width"),
         nullptr,
         {"--window=640x200", "--stop=00:00:100"},
         0,
         "object -> FrameBufferObject(356,200,COLOR_BUFFER)\n",
         0},
        {"thousands_of_facets_capped_run",
         "objects {\n    facets = facets.obj;\n}\n"
         "disco*DiscoBallEffect {\n    discoballA = facets;\n    discoballB = facets;\n"
         "    lighttex = none;\n    discoball_shader = none;\n}\n",
         makeManyFacets,
         {"--window=64x36", "--stop=00:00:200"},
         0,
         "DiscoBallEffect 'disco' : object 'facets' holds 5000 facets, more than the 4096 the ball draws; "
         "the first "
         "4096 are drawn\n",
         0},
        // Memory within a small multiple of the file: the run holds the blob once.
        {"large_blob_run",
         "binary {\n    large = large.bin;\n}\n",
         makeLargeBlob,
         {"--window=64x36", "--stop=00:00:100"},
         0,
         "[Loading Binary Data]",
         240},
        {"large_animation_check", "animation {\n    path = path.ani;\n}\n", makeLargeAnimation, kCheck, 0,
         "All files found", 150},
        {"start_beyond_music_check",
         soundBlock("one.wav"),
         makeMusic,
         {"--check", "--start=99:59:999"},
         1,
         kBeyondMusic,
         0},
        // Without music the start is ignored: the show plays from 0 to the stop.
        {"script_start_after_stop_without_music_run", startAfterStop, nullptr, kRun, 0,
         "startpos = (0000002000)-[00:02:000]\n[Demo Init]\n"
         "No music plays: the start position is ignored, the show starts at 0\n",
         0},
        {"script_start_after_stop_with_music_run", startAfterStop + soundBlock("one.wav"), makeMusic, kRun, 1,
         kStartAfterStop, 0},
        {"start_after_stop_option",
         "",
         nullptr,
         {"--check", "--start=01:00:000", "--stop=00:10:000"},
         2,
         "showcore: the start 01:00:000 is not before the stop 00:10:000\n",
         0},
        {"negative_stop_option",
         "",
         nullptr,
         {"--check", "--stop=00:00:-01"},
         2,
         "showcore: cannot read the time '00:00:-01' of --stop (expected mm:ss:mmm, not negative)\n",
         0},
        {"misspelt_block_warns", "sytem {\n    stop = 00:01:000;\n}\n", nullptr, kCheck, 0,
         "Warning : block 'sytem' is read by nothing, did you mean 'system'?\n", 0},
        {"undeclared_screen_entry_warns", "screen {\n    widht = 640;\n}\n", nullptr, kCheck, 0,
         "Warning : entry 'widht' of block 'screen' is not declared in screen.def and is read by nothing\n",
         0},
        {"fps_beyond_its_digits",
         "",
         nullptr,
         {"--fps=10000"},
         2,
         "of --fps (expected a whole number from 1 to 9999)",
         0},
        {"help_lists_every_rehearsal_key",
         "",
         nullptr,
         {"--help"},
         0,
         "                         Tab        show or hide the overlay\n"
         "                         L          loop the checkpoint span the show is in; L again ends the "
         "loop\n",
         0},
        // A script named with its folder is read from there; a bare name from the script folder.
        {"script_named_with_its_folder", "", nullptr, kCheck, 0, "All files found", 0, false, "", "", "",
         "resources/scripts/demo.txt"},
        {"script_named_with_its_folder_from_here", "", nullptr, kCheck, 0, "All files found", 0, false, "",
         "", "", "./resources/scripts/demo.txt"},
        // A folder that is not there as given still means one in the script folder, as before.
        {"script_in_a_folder_of_the_script_folder", "", makeScriptInAFolder, kCheck, 0, "All files found", 0,
         false, "", "", "", "shows/demo.txt"},
        {"script_named_with_a_folder_found_nowhere", "", nullptr, kCheck, 1,
         "the demo script nowhere/demo.txt (as given, or resources/scripts/nowhere/demo.txt) is neither in "
         "the working directory",
         0, false, "", "", "", "nowhere/demo.txt"},
        // The bpm only counts bars: one that makes no sense is said once, and then not used.
        {"bpm_not_a_number_check", tempoBlock("fast"), nullptr, kCheck, 0, tempoWarning("fast"), 0, true},
        {"bpm_negative_check", tempoBlock("-120.0"), nullptr, kCheck, 0, tempoWarning("-120.0"), 0, true},
        {"bpm_absurd_run",
         tempoBlock("1e9"),
         nullptr,
         {"--window=64x36", "--stop=00:00:100"},
         0,
         tempoWarning("1e9"),
         0,
         true},
        {"bpm_absurd_timeline",
         tempoBlock("1000000000.0"),
         nullptr,
         {"--timeline=out.svg"},
         0,
         "Timeline picture written to out.svg (",
         0},
        {"timeline_name_of_255_bytes",
         "",
         nullptr,
         {"--timeline=" + std::string(251, 'n') + ".svg"},
         0,
         "Timeline picture written to " + std::string(251, 'n') + ".svg (",
         0},
        {"timeline_onto_a_fifo",
         "",
         makeFifoPicture,
         {"--timeline=out.svg"},
         1,
         "showcore: cannot write the timeline picture out.svg (it is a FIFO)\n",
         0},
        {"window_beyond_its_digits",
         "",
         nullptr,
         {"--window=123456x10"},
         2,
         "(expected WxH, e.g. 1280x720, each side a whole number from 1 to 99999)",
         0},
        // A parameter the classic classes do not have is silent when left out, and reported once
        // when the script names it and it is missing.
        {"sun_left_out_is_silent_run", "road*OutrunEffect {\n    roadmap = none;\n}\n", nullptr, kRunBriefly,
         0, "OutrunEffect 'road' : car texture 'car_straight' not found, it is not drawn\n", 0, false, "", "",
         "sun texture"},
        {"sun_named_and_missing_run", "road*OutrunEffect {\n    sun = nosun;\n}\n", nullptr, kRunBriefly, 0,
         "OutrunEffect 'road' : sun texture 'nosun' not found, it is not drawn\n", 0, true},
        {"ribbon_colour_that_does_not_read_run", "ribbons*NeonRibbonEffect {\n    color1 = pink;\n}\n",
         nullptr, kRunBriefly, 0,
         "NeonRibbonEffect 'ribbons' : color1 'pink' is not r, g, b, a, the original look is kept\n", 0, true,
         "", "", "color2"},
        // Mistakes that used to pass in silence: a warning naming the file, the block and the line.
        {"start_into_no_framebuffer_check", "", nullptr, kCheck, 0,
         "Warning : resources/scripts/demo.txt, block 'timeline', line 15: the render target 'scen' of "
         "'fade.start' is no framebuffer of the framebuffers block, so it draws to the screen\n",
         0, true, "scen"},
        {"set_render_target_to_no_framebuffer_check", kPicture + kSceneBuffer, nullptr, kCheck, 0,
         "Warning : resources/scripts/demo.txt, block 'timeline', line 22: the render target 'scen' of "
         "'pic.setRenderTarget' is no framebuffer of the framebuffers block, so it draws to the screen\n",
         0, true, "scene",
         "    pic.setRenderTarget(00:00:100, scen);\n    pic.setRenderTarget(00:00:200, screen);\n",
         "'scene' of"},
        {"time_beyond_its_clock_range_check", "", nullptr, kCheck, 0,
         "Warning : resources/scripts/demo.txt, block 'timeline', line 16: the time '00:10:5000' reads as "
         "00:15:000 (seconds run to 59, milliseconds to 999)\n",
         0, true, "", "    fade.fade(00:10:5000, 00:16:000, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0);\n"},
        {"stop_beyond_its_clock_range_check", "system {\n    stop = 00:01:5000;\n}\n", nullptr, kCheck, 0,
         "Warning : resources/scripts/demo.txt, block 'system', line 11: the time '00:01:5000' reads as "
         "00:06:000 (seconds run to 59, milliseconds to 999)\n",
         0, true},
        {"checkpoint_beyond_its_clock_range_check", "", nullptr, kCheck, 0,
         "Warning : resources/scripts/demo.txt, block 'timeline', line 16: the time '01:75:000' reads as "
         "02:15:000 (seconds run to 59, milliseconds to 999)\n",
         0, true, "", "    Checkpoint 01:75:000;\n"},
        // A failure ends with one summary on standard error: the file, the line and the form expected.
        {"wrong_argument_count_summary_check", "", nullptr, kCheck, 1,
         "[Application End]\nshowcore: the check failed: resources/scripts/demo.txt, line 16: Error while "
         "parsing Timeline! object : fade method : fade Cause : Wrong number of arguments (3)\n"
         "showcore: expected fade(<event>, <time>, <float>, <float>, <float>, <float>, <float>, <float>, "
         "<float>, <float>)\n",
         0, false, "", "    fade.fade(00:01:000, 00:02:000, 1.0);\n"},
        {"wrong_argument_count_summary_run", "", nullptr, kRun, 1,
         "[Application End]\nshowcore: start-up failed: resources/scripts/demo.txt, line 16: Error while "
         "parsing Timeline! object : fade method : fade Cause : Wrong number of arguments (3)\n"
         "showcore: expected fade(",
         0, false, "", "    fade.fade(00:01:000, 00:02:000, 1.0);\n"},
        {"unknown_parameter_summary_check", "road*OutrunEffect {\n    roadmap = none;\n    label = x;\n}\n",
         nullptr, kCheck, 1,
         "[Application End]\nshowcore: the check failed: resources/scripts/demo.txt, line 12: Error while "
         "parsing demoscript! Block : 'road' (Effect Definition) Parameter :  'label' Error :  Not defined "
         "as a valid parameter for OutrunEffect\n",
         0},
        {"missing_file_summary_check", graphics, nullptr, kCheck, 1,
         "[Application End]\nshowcore: the check failed: ", 0},
        // A shader effect whose input names nothing, or that reads the framebuffer it draws into,
        // would draw black without a word: refused at load and at --check, at the line at fault.
        {"shader_input_names_nothing_check", shaderEffect("    input0 = ghost;\n"), makePlainShader, kCheck,
         1,
         "showcore: the check failed: resources/scripts/demo.txt, line 15: Error while parsing demoscript! "
         "Block : 'glow' (Effect Definition) Parameter :  'input0' Value :  'ghost' Error : 'ghost' is no "
         "picture of the graphics block and no framebuffer of the framebuffers block\n",
         0},
        {"shader_input_names_nothing_run", shaderEffect("    input0 = ghost;\n"), makePlainShader, kRun, 1,
         "Error : 'ghost' is no picture of the graphics block and no framebuffer of the framebuffers block\n",
         0},
        {"shader_feedback_loop_check", kSceneBuffer + shaderEffect("    input0 = scene;\n"), makePlainShader,
         kCheck, 1,
         "Error : 'glow' would draw into the framebuffer 'scene' while it reads it as input0, a feedback "
         "loop: draw into another framebuffer or read another\n",
         0, false, "", "    glow.start(00:00:000, 20, scene);\n"},
        {"shader_feedback_loop_by_set_input_run", kSceneBuffer + shaderEffect(""), makePlainShader, kRun, 1,
         "method : setInput\nError : 'glow' would draw into the framebuffer 'scene'", 0, false, "",
         "    glow.start(00:00:000, 20, scene);\n    glow.setInput(00:00:500, 1, scene);\n"},
        {"shader_value_of_the_wrong_size_check", shaderEffect("    uniforms = corner 1.0 0.5;\n"),
         makePlainShader, kCheck, 1, "Error : 'corner' takes 2 numbers, as the block gives it, not 1\n", 0,
         false, "", "    glow.tween(00:00:000, 00:01:000, corner, 1.0, 0.5);\n"},
        {"shader_fragment_does_not_compile_check", shaderEffect(""), makeBrokenFragment, kCheck, 1,
         "Error while compiling fragment shader\nShader: plain.frag\n", 0},
        // A value the program lacks: a warning at --check, a line in a run, each once.
        {"shader_value_the_program_lacks_check", shaderEffect("    uniforms = sped 1.0;\n"), makePlainShader,
         kCheck, 0, "Warning : ShaderEffect 'glow' sets the uniform 'sped', which shader 'plain' lacks\n", 0,
         true},
        {"shader_value_the_program_lacks_run", shaderEffect("    uniforms = sped 1.0;\n"), makePlainShader,
         kRunBriefly, 0, "ShaderEffect 'glow' : shader 'plain' lacks the uniform 'sped': not set\n", 0, true,
         "", "    glow.start(00:00:000, 20);\n"},
    };
}

class HostileInput : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, RefusedWithItsStatusAndReason) {
    const HostileCase& c = GetParam();
    DemoFolder folder;
    folder.writeScript("demo.txt", scriptWith(c.blocks, c.target, c.calls));
    if (c.make)
        c.make(folder);
    std::vector<std::string> args = {c.script};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult run = folder.run(args);
    ASSERT_FALSE(run.timedOut) << "hung; output so far:\n" << run.out;
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
    const size_t at = run.out.find(c.expected);
    EXPECT_NE(at, std::string::npos) << "missing: " << c.expected << "\n---\n" << run.out;
    if (c.once && at != std::string::npos) {
        EXPECT_EQ(run.out.find(c.expected, at + 1), std::string::npos) << "more than once:\n" << run.out;
    }
    if (c.maxRssMb > 0) {
        EXPECT_LT(run.peakRssKb, c.maxRssMb * 1024) << "peak resident memory in KiB";
    }
    if (!c.absent.empty()) {
        EXPECT_EQ(run.out.find(c.absent), std::string::npos) << "not asked for: " << c.absent << "\n"
                                                             << run.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HostileInput, ::testing::ValuesIn(hostileCases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             return caseName(info.index, info.param.name);
                         });

// Cases that need more than one line of the log.

TEST(HostileInputMore, ScriptThatIsAFolderSaysSo) {
    for (const char* mode : {"--check", "--window=64x36"}) {
        DemoFolder folder;
        makeScriptFolder(folder);
        RunResult run = folder.run({"folder", mode});
        ASSERT_FALSE(run.timedOut) << run.out;
        EXPECT_EQ(run.exitCode, 1) << mode << "\n" << run.out;
        EXPECT_NE(
            run.out.find("DemoScriptParser : 'resources/scripts/folder' not found!\nReason : is a directory"),
            std::string::npos)
            << mode << "\n"
            << run.out;
    }
}

TEST(HostileInputMore, HugeHeaderIsClippedInTheLog) {
    DemoFolder folder;
    const std::string junk(100000, 'x');
    folder.writeScript("demo.txt", junk);
    RunResult run = folder.run({"demo.txt", "--check"});
    ASSERT_FALSE(run.timedOut) << run.out.substr(0, 2000);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("Header : '" + std::string(200, 'x') + " \u2026(100000 bytes)'\n"),
              std::string::npos)
        << run.out.substr(0, 2000);
    EXPECT_LT(run.out.size(), 20000u) << "the log echoes the whole file";
}

TEST(HostileInputMore, CaptureTargetIsCheckedBeforeLoading) {
    DemoFolder folder;
    folder.writeScript("demo.txt", scriptWith(""));
    RunResult run = folder.run({"demo.txt", "--capture=no/such/folder/out.mp4"});
    ASSERT_FALSE(run.timedOut) << run.out;
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.out.find("showcore: cannot create the video file 'no/such/folder/out.mp4'"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("[Parsing demoscript]"), std::string::npos) << "loaded before checking:\n"
                                                                       << run.out;
}

// Without any display --check still compiles every shader (in a surfaceless context): a bad one
// fails it, good ones pass.
TEST(HostileInputMore, CheckWithoutADisplayCompilesTheShaders) {
    struct Case {
        const char* shaders;
        int exitCode;
        const char* expected;
    };
    const Case cases[] = {
        {"shaders {\n    bad = bad;\n}\n", 1, "Error while compiling vertex shader\nShader: bad.vert\n"},
        {"shaders {\n    plain = plain;\n}\n", 0, "Loading shader plain = plain\n"},
    };
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    ::unsetenv("DISPLAY");
    for (const Case& c : cases) {
        DemoFolder folder;
        folder.writeScript("demo.txt", scriptWith(c.shaders));
        makeSyntaxError(folder);
        makePlainShader(folder);
        RunResult run = folder.run({"demo.txt", "--check"});
        EXPECT_FALSE(run.timedOut) << run.out;
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
        EXPECT_TRUE(appearsInOrder(
            run.out, {"No X display: the shaders are compiled in a surfaceless EGL context", c.expected}))
            << run.out;
    }
    if (display)
        ::setenv("DISPLAY", saved.c_str(), 1);
}

TEST(HostileInputMore, MisspeltBlockIsWarnedOnceInARun) {
    DemoFolder folder;
    folder.writeScript("demo.txt",
                       scriptWith("sytem {\n    stop = 00:00:100;\n}\nsystem {\n    stop = 00:00:100;\n}\n"));
    RunResult run = folder.run({"demo.txt", "--window=64x36"});
    ASSERT_FALSE(run.timedOut) << run.out;
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const std::string warning = "did you mean 'system'?";
    const size_t first = run.out.find(warning);
    ASSERT_NE(first, std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(warning, first + 1), std::string::npos) << run.out;
}

// What the demo folder holds beside its script, music and log: each path with its bytes, so that
// a changed, added or left-over file (a hidden temporary too) shows.
std::map<std::string, std::string> outputsIn(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        const std::string top = name.substr(0, name.find('/'));
        if (top == "resources" || top == "sound" || top == "run.log" || top == "limited.sh")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        out[name] =
            entry.is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {}) : "(folder)";
    }
    return out;
}

// showcore run with a file size limit: a music track beyond it cannot be written, as on a full disk.
void limitFileSize(DemoFolder& folder) {
    folder.write("limited.sh", "#!/bin/sh\nulimit -f 64\nexec " + std::string(SHOWCORE_BINARY) + " \"$@\"\n");
    fs::permissions(folder.root() / "limited.sh", fs::perms::owner_all);
    folder.useProgram((folder.root() / "limited.sh").string());
}

// A capture that fails, at start-up or later, leaves the video or the folder that was there as it
// was, and no temporary beside it; one that succeeds replaces it (a shorter one drops the frames
// beyond its own).
TEST(HostileInputMore, FailedCaptureLeavesTheTargetAsItWas) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        bool limited;
        int exitCode;
        const char* expected;
    } cases[] = {
        {"start_beyond_music",
         {"--start=03:10:000", "--stop=03:20:000"},
         false,
         1,
         "Cannot start the show: the start lies beyond the end of the music"},
        {"stop_at_zero",
         {"--stop=00:00:000"},
         false,
         1,
         "Cannot start the show: the start is not before the stop"},
        {"music_beyond_the_file_size_limit",
         {"--stop=00:09:000"},
         true,
         1,
         "showcore: cannot write the music of the capture of '@TARGET@'\n"},
        {"shorter_capture_replaces", {"--stop=00:00:200"}, false, 0, "Captured 2 frames to @TARGET@\n"},
    };
    for (const char* target : {"out.mp4", "frames"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(target) + " " + c.name);
            DemoFolder folder;
            folder.writeScript("demo.txt",
                               scriptWith(soundBlock("ten.wav") + "system {\n    start = 00:00:000;\n}\n"));
            folder.write("sound/ten.wav", wav(80000, 80000)); // ten seconds
            const std::vector<std::string> common = {"demo.txt", "--window=64x36", "--fps=10",
                                                     std::string("--capture=") + target};
            std::vector<std::string> first = common;
            first.push_back("--stop=00:00:300");
            RunResult good = folder.run(first);
            ASSERT_EQ(good.exitCode, 0) << good.out;
            const auto before = outputsIn(folder.root());
            ASSERT_FALSE(before.empty());

            if (c.limited)
                limitFileSize(folder);
            std::vector<std::string> second = common;
            second.insert(second.end(), c.args.begin(), c.args.end());
            RunResult run = folder.run(second);
            ASSERT_FALSE(run.timedOut) << run.out;
            EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
            std::string expected = c.expected;
            if (expected.find("@TARGET@") != std::string::npos)
                expected.replace(expected.find("@TARGET@"), 8, target);
            EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
            const auto after = outputsIn(folder.root());
            if (c.exitCode != 0) {
                EXPECT_TRUE(after == before) << "the target changed or a temporary stayed\n" << run.out;
                EXPECT_NE(run.out.find(std::string("'") + target + "' is left as it was"), std::string::npos)
                    << run.out;
                continue;
            }
            std::vector<std::string> names;
            for (const auto& [name, bytes] : after)
                names.push_back(name);
            const std::vector<std::string> expectedNames =
                target == std::string("frames")
                    ? std::vector<std::string>{"frames", "frames/frame-000000.png", "frames/frame-000001.png",
                                               "frames/music.wav"}
                    : std::vector<std::string>{"out.mp4"};
            EXPECT_EQ(names, expectedNames);
            EXPECT_NE(after, before) << "not replaced";
        }
    }
}

// A stop signal ends the long jobs without a window at their next step, with the signal's status,
// and writes no picture.
TEST(HostileInputMore, SignalEndsTheTimelinePictureWithoutAFile) {
    std::string timeline = "timeline {\n";
    for (int i = 0; i < 60000; ++i)
        timeline += "    fade.fade(00:00:" +
                    std::string(i % 1000 < 10    ? "00"
                                : i % 1000 < 100 ? "0"
                                                 : "") +
                    std::to_string(i % 1000) + ", 00:01:000, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0);\n";
    std::string script = scriptWith("");
    script.replace(script.find("timeline {\n"), 11, timeline);
    for (const auto& [signal, status] : {std::pair<int, int>{SIGTERM, 143}, {SIGINT, 130}}) {
        DemoFolder folder;
        folder.writeScript("demo.txt", script);
        auto job = folder.start({"demo.txt", "--timeline=out.svg"});
        ASSERT_TRUE(job->waitForOutput("[Parsing timeline]", kRunLimitMs)) << job->output();
        job->signal(signal, false);
        RunResult run = job->wait(kRunLimitMs);
        ASSERT_FALSE(run.timedOut) << run.out;
        EXPECT_EQ(run.exitCode, status) << run.out;
        EXPECT_NE(run.out.find("[Application End]"), std::string::npos) << run.out;
        EXPECT_TRUE(outputsIn(folder.root()).empty()) << "a picture or a temporary was written\n" << run.out;
    }
}

// ffprobe's reading of a media file's duration in seconds; negative when it cannot read one.
double probedDuration(const fs::path& file) {
    const std::string command =
        "ffprobe -v error -show_entries format=duration -of csv=p=0 '" + file.string() + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe)
        return -1.0;
    char line[128] = {0};
    if (!std::fgets(line, sizeof line, pipe.get()))
        return -1.0;
    char* end = nullptr;
    const double seconds = std::strtod(line, &end);
    return end == line ? -1.0 : seconds;
}

struct SignalCase {
    const char* name;
    int signal;
    bool toGroup;
    int exitCode;
    const char* stopped;
};

class CaptureSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(CaptureSignal, KeepsAPlayableVideo) {
    const SignalCase& c = GetParam();
    DemoFolder folder;
    folder.writeScript("demo.txt",
                       scriptWith(soundBlock("one.wav") + "system {\n    stop = 20:00:000;\n}\n"));
    makeMusic(folder);
    auto show = folder.start({"demo.txt", "--capture=out.mp4", "--window=64x36", "--fps=10"});
    ASSERT_TRUE(show->waitForOutput("[Demo Init]", kRunLimitMs)) << show->output();
    show->signal(c.signal, c.toGroup);
    RunResult run = show->wait(kRunLimitMs);
    ASSERT_FALSE(run.timedOut) << run.out;
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
    EXPECT_TRUE(
        appearsInOrder(run.out, {c.stopped, "[Shutting Down]", "[Application End]", "Capture stopped by"}))
        << run.out;
    const size_t at = run.out.find("Captured ");
    ASSERT_NE(at, std::string::npos) << run.out;
    const int frames = std::atoi(run.out.c_str() + at + 9);
    EXPECT_GT(frames, 0) << run.out;
    const double seconds = probedDuration(folder.root() / "out.mp4");
    EXPECT_GT(seconds, 0.0) << "not a playable file\n" << run.out;
    // The file holds the frames rendered so far, not the whole span of the music written up front.
    EXPECT_LT(seconds, frames / 10.0 + 1.0) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Signals, CaptureSignal,
    ::testing::Values(SignalCase{"sigint_to_process", SIGINT, false, 130, "Stopped by SIGINT at"},
                      SignalCase{"sigint_to_group", SIGINT, true, 130, "Stopped by SIGINT at"},
                      SignalCase{"sigterm_to_process", SIGTERM, false, 143, "Stopped by SIGTERM at"}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return caseName(info.index, info.param.name); });

} // namespace
