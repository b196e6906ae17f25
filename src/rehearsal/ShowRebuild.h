#pragma once
// Builds the running show anew from its files while the window stays open: the check of an edited
// script beside the running show, the reload of everything, and the restart at a demo time that a
// jump and a reload end with.
#include <cstdint>
#include <string>

class ResourceLoader;

class ShowRebuild {
public:
    ShowRebuild(ResourceLoader& loader, std::string scriptPath);

    // Parses the script and its timeline and compiles its shaders without touching the running
    // show: the start-up's failure text, or "" when the new show can be built.
    std::string checkAside() const;
    // Deletes the whole show and loads it again up to its music, which stays when its file did not
    // change: false with the start-up's failure text. Effects and timeline come with restartAt.
    bool reloadAll(std::string& failure);
    // New effect instances and a new timeline, the show up to `time` rebuilt, and the clock, the
    // music (held when `paused`) and the GL state put there. False, the failure logged, when the
    // timeline does not parse.
    bool restartAt(uint32_t time, bool paused);

private:
    ResourceLoader& loader;
    std::string scriptPath;
};
