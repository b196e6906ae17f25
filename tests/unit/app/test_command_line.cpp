/*
 * Feeds argument lists to parseCommandLine through one helper and compares the filled CommandLine,
 * or the error text, with what is expected. Accepted lines are checked field by field, refused
 * ones in a table that pairs the arguments with a piece of the message. Each case starts from a
 * new CommandLine and error string, so no setting carries over from one case to the next. The
 * capture target test leaves the parser out and sets the field itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/CommandLine.h"

namespace {

// Takes the list by value because the program name goes in front of it, as main would receive it:
// an empty list still arrives as a count of 1. Unlike main's argv, the array has no null pointer
// after the last argument, so the count alone marks its end.
bool parse(std::vector<const char*> args, CommandLine& line, std::string& error) {
    args.insert(args.begin(), "showcore");
    return parseCommandLine(static_cast<int>(args.size()), args.data(), line, error);
}

TEST(CommandLine, ReadsEveryOption) {
    CommandLine line;
    std::string error;
    // Start and stop are expected back as the text that was given, while the window size is split
    // into two numbers.
    ASSERT_TRUE(parse({"show.txt", "--window=1024x576", "--start=01:00:000", "--stop=02:00:500",
                       "--capture=out/show.mkv", "--fps=30"},
                      line, error))
        << error;
    EXPECT_EQ(line.script, "show.txt");
    EXPECT_TRUE(line.window);
    EXPECT_FALSE(line.fullscreen);
    EXPECT_EQ(line.width, 1024);
    EXPECT_EQ(line.height, 576);
    EXPECT_EQ(line.start, "01:00:000");
    EXPECT_EQ(line.stop, "02:00:500");
    EXPECT_EQ(line.fps, 30);
    EXPECT_TRUE(line.captureToVideo());
}

TEST(CommandLine, DefaultsWithoutOptions) {
    CommandLine line;
    std::string error;
    // A line without a script is accepted. Width 0 cannot be mistaken for a size the user gave,
    // since the table below has 0x600 refused.
    ASSERT_TRUE(parse({}, line, error));
    EXPECT_TRUE(line.script.empty());
    EXPECT_FALSE(line.window || line.fullscreen || line.check);
    EXPECT_EQ(line.fps, 60);
    EXPECT_EQ(line.width, 0);
}

TEST(CommandLine, CaptureFolderOrVideoByExtension) {
    // The dot matters: "mp4" alone is a folder name, while "a.mp4" in a folder is a video.
    const std::pair<const char*, bool> cases[] = {
        {"frames", false}, {"out/a.mp4", true}, {"a.webm", true}, {"a.mkv", true}, {"mp4", false}};
    for (const auto& [target, video] : cases) {
        CommandLine line;
        line.capture = target;
        EXPECT_EQ(line.captureToVideo(), video) << target;
    }
}

TEST(CommandLine, RehearsalPlaysInAWindowWithoutLauncher) {
    CommandLine line;
    std::string error;
    // No --window is given here, so the window flag has to come from --rehearse itself.
    ASSERT_TRUE(parse({"show.txt", "--rehearse", "--start=00:30:000"}, line, error)) << error;
    EXPECT_TRUE(line.rehearse);
    EXPECT_TRUE(line.window);
    EXPECT_FALSE(line.fullscreen);
    EXPECT_EQ(line.start, "00:30:000");
}

TEST(CommandLine, TimelineTakesAnSvgFileAndOpensNoWindow) {
    CommandLine line;
    std::string error;
    ASSERT_TRUE(parse({"show.txt", "--timeline=out/show.svg", "--stop=01:00:000"}, line, error)) << error;
    EXPECT_EQ(line.timeline, "out/show.svg");
    EXPECT_FALSE(line.window || line.fullscreen || line.check);
}

// --scale takes a number above 0 and at most 1, or auto; a capture takes only a number.
TEST(CommandLine, ScaleIsANumberOrAuto) {
    // The scale stays text, so "1" and "auto" fit the same field. The last row gives no --scale
    // and expects an empty text, which keeps "not given" apart from "1".
    const std::pair<std::vector<const char*>, const char*> cases[] = {
        {{"--scale=0.5"}, "0.5"},
        {{"--scale=1"}, "1"},
        {{"--scale=auto", "--rehearse"}, "auto"},
        {{"--scale=0.75", "--capture=frames"}, "0.75"},
        {{"--window"}, ""},
    };
    for (const auto& [args, scale] : cases) {
        CommandLine line;
        std::string error;
        EXPECT_TRUE(parse(args, line, error)) << args[0] << ": " << error;
        EXPECT_EQ(line.scale, scale) << args[0];
    }
}

// The reason is a part of the message to look for, not the whole of it, so the wording around it
// may change.
struct Rejected {
    std::vector<const char*> args;
    const char* reason;
};

TEST(CommandLine, RejectsWhatItCannotRead) {
    // An option without its value gets the same message as one with an unusable value, as the bare
    // --timeline and --scale show. The name ".svg" is refused although it ends in .svg, because
    // nothing stands before the extension.
    const Rejected cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--window=800"}, "cannot read the screen size '800'"},
        {{"--window=0x600"}, "cannot read the screen size '0x600'"},
        {{"--fullscreen=-800x600"}, "cannot read the screen size"},
        {{"--window", "--fullscreen"}, "exclude each other"},
        {{"--start=10"}, "cannot read the time '10' of --start"},
        {{"--stop=aa:bb:ccc"}, "cannot read the time 'aa:bb:ccc' of --stop"},
        {{"--fps=abc"}, "cannot read the frame rate 'abc'"},
        {{"--fps=-5"}, "cannot read the frame rate '-5'"},
        {{"--capture="}, "--capture needs a folder"},
        {{"--check", "--capture=x"}, "exclude each other"},
        {{"one.txt", "two.txt"}, "more than one script"},
        {{"--check=yes"}, "unknown option '--check=yes'"},
        {{"--rehearse", "--capture=x"}, "--rehearse and --capture exclude each other"},
        {{"--check", "--rehearse"}, "--rehearse and --check exclude each other"},
        {{"--rehearse=yes"}, "unknown option '--rehearse=yes'"},
        {{"--timeline=show.png"}, "--timeline needs a file name ending in .svg"},
        {{"--timeline=.svg"}, "--timeline needs a file name ending in .svg"},
        {{"--timeline"}, "--timeline needs a file name ending in .svg"},
        {{"--timeline=a.svg", "--capture=x"}, "--timeline and --capture exclude each other"},
        {{"--timeline=a.svg", "--rehearse"}, "--timeline and --rehearse exclude each other"},
        {{"--scale"}, "cannot read the scale '' of --scale"},
        {{"--scale=0"}, "cannot read the scale '0' of --scale"},
        {{"--scale=1.5"}, "cannot read the scale '1.5' of --scale"},
        {{"--scale=half"}, "cannot read the scale 'half' of --scale"},
        {{"--scale=auto", "--capture=show.mp4"}, "--scale=auto adapts live play"},
        {{"--profile", "--check"}, "--profile and --check exclude each other"},
        {{"--timeline=a.svg", "--profile"}, "--profile and --timeline exclude each other"},
        {{"--profile=yes"}, "unknown option '--profile=yes'"},
    };
    for (const Rejected& c : cases) {
        CommandLine line;
        std::string error;
        EXPECT_FALSE(parse(c.args, line, error)) << c.args[0];
        // An empty error fails here too, so a refusal has to come with its reason.
        EXPECT_NE(error.find(c.reason), std::string::npos) << "got: " << error;
    }
}

} // namespace
