#pragma once
// The loading phases of the resource blocks, and the one table of those blocks that both loading and
// the file check read: which "paths" entry holds a block's folder, which files an entry names, and the
// failure text when one of them cannot be opened.
#include <memory>
#include <string>
#include <vector>

#include "assets/FrameBufferObject.h"

class Shader;

struct ResourceBlock {
    const char* block;    // the script block, "graphics"
    const char* pathsKey; // its folder's key in "paths", "gfx"; null when it names no files
    // The files one entry of the block names, relative to the folder.
    std::vector<std::string> (*filesOf)(const std::string& value);
    // The failure text when one of them cannot be opened or loaded.
    std::string (*missingText)(const std::string& directory, const std::string& file);
    // Reads one file as the loading phase would, without GL: empty when it would load, otherwise
    // the failure text the phase gives.
    std::string (*checkFile)(const std::string& directory, const std::string& file);
    // The loading phase: loads the whole block into its pool; false with the message set.
    bool (*load)(std::string& message);
};

// Reads and compiles the pair directory + value + ".vert" and ".frag" and links it: null, with the
// shader phase's failure text, when a file is missing or a step fails.
std::unique_ptr<Shader> compileShaderPair(const std::string& directory, const std::string& value,
                                          std::string& message);

// The phases, each reading its block of the system parameters into its current pool (graphics,
// objects and animations advance the loading bar per entry). False with the message set.
bool loadShaderPhase(std::string& message);
bool createFramebufferPhase(std::string& message);
bool loadGraphicsPhase(std::string& message);
bool loadBinaryPhase(std::string& message);
bool loadObjectPhase(std::string& message);
bool loadAnimationPhase(std::string& message);

// In loading order: shaders, framebuffers, graphics, binary, objects, animation.
extern const ResourceBlock resourceBlocks[6];

// The table's entry of a block, or null.
const ResourceBlock* findResourceBlock(const std::string& block);
// The folder a block's files are read from: the "paths" entry the table names ("" without one).
std::string blockDirectory(const std::string& block);
// The failure text of a file of a block.
std::string missingFileText(const std::string& block, const std::string& directory, const std::string& file);
// Runs the phases in order, stopping at the first failure.
bool loadResourceBlocks(std::string& message);
// Checks that every file the resource blocks name can be read and decoded, in table order.
bool checkResourceFiles(std::string& message);
// One entry of the "framebuffers" block.
struct FramebufferEntry {
    int width = 0;
    int height = 0;
    StageShare widthShare;
    StageShare heightShare;
    bool hasDepth = false;
    bool hasStencil = false;
};
// Reads the entry `name` = `value` as the framebuffer phase does, the words "width" and "height"
// (and shares of them) taken from a stage of this size: false with the run's error text. A side
// that follows the stage and comes out beyond `limit` pixels is an error too (0: no limit).
bool readFramebufferEntry(const std::string& name, const std::string& value, int stageWidth, int stageHeight,
                          int limit, FramebufferEntry& entry, std::string& message);
// Every entry of the script's "framebuffers" block read as the run reads it at a stage of this size
// and with the renderer's largest side `limit` (0: unknown, not compared): false with the run's
// error text. A plain side no framebuffer can have (below 1, beyond the limit), which the run makes
// incomplete, adds a warning text.
bool checkFramebufferBlock(int stageWidth, int stageHeight, int limit, std::string& message,
                           std::vector<std::string>& warnings);
// Every file the resource blocks name, with its folder.
std::vector<std::string> resourceFilePaths();
