/*
 * Loads the resources that a script's blocks name, and can also check or list their files without
 * filling any pool. One table ties each block to its folder, its file names, its failure texts,
 * its check and its load phase, and the loading and checking functions walk that table in order. A
 * phase reads its block from the shared parameters, builds an object per entry and hands it to the
 * matching current pool. Failures travel back as false with the text in `message`, and the first
 * one ends the walk. A block the script does not have is no failure.
 */
#include "loading/LoadPhases.h"

#include <GL/glew.h>

#include <functional>
#include <iostream>
#include <vector>

#include "assets/Animation.h"
#include "assets/Binary.h"
#include "assets/DataAnimationPool.h"
#include "assets/DataBinaryPool.h"
#include "assets/DataFBOPool.h"
#include "assets/DataObjectPool.h"
#include "assets/DataShaderPool.h"
#include "assets/DataTexturePool.h"
#include "assets/FrameBufferObject.h"
#include "assets/GLError.h"
#include "assets/ObjectLoader.h"
#include "assets/PngLoader.h"
#include "assets/Shader.h"
#include "assets/Texture.h"
#include "base/FileReader.h"
#include "base/TextUtils.h"
#include "runtime/CurrentPools.h"
#include "runtime/DemoState.h"
#include "script/ParameterGroup.h"
#include "stage/ProgressBar.h"
#include "stage/RenderStage.h"
#include "stage/Screen.h"

namespace {

// A shader entry is a stem shared by two files: "glow" stands for glow.vert and glow.frag. The
// vertex file comes first, so it is also the first to be checked and reported.
std::vector<std::string> shaderFiles(const std::string& value) {
    return {value + ".vert", value + ".frag"};
}

// A graphics entry is "file[, target[, GEN_MIPMAP]]".
std::vector<std::string> textureFiles(const std::string& value) {
    // Only the first piece names a file: "sky.png, GL_TEXTURE_2D" gives "sky.png". The options
    // behind it are read by loadGraphicsPhase.
    StringTokenizer pieces(value, ",");
    return {trim(pieces.nextToken())};
}

std::vector<std::string> plainFile(const std::string& value) {
    return {value};
}

// The folder is taken only to fit the table's function type; the text names the file alone.
std::string shaderMissing(const std::string&, const std::string& file) {
    // The size test has to come first, because size() - 5 would wrap round for a shorter name.
    // Whatever does not end in ".vert" is reported as a fragment shader.
    const bool vertex = file.size() >= 5 && file.compare(file.size() - 5, 5, ".vert") == 0;
    return (vertex ? "Vertex shader '" : "Fragement shader '") + file + "' not found";
}

std::string textureMissing(const std::string& directory, const std::string& file) {
    return "Failed to load texture!\nFile : '" + directory + file + "'";
}

std::string binaryMissing(const std::string& directory, const std::string& file) {
    return "Failed to binary data!\nFile : '" + directory + file + "'";
}

std::string objectMissing(const std::string& directory, const std::string& file) {
    return ObjectLoader::notFoundText(directory + file);
}

std::string animationMissing(const std::string& directory, const std::string& file) {
    return AnimationLoader::notFoundText(directory + file);
}

// Opens the file and compiles nothing, so a shader with a syntax error passes. Like the other
// checks it returns an empty string for a good file and the failure text otherwise.
std::string shaderCheck(const std::string& directory, const std::string& file) {
    FileReader reader(directory + file);
    return reader.opened ? std::string() : shaderMissing(directory, file) + reader.reason();
}

// A picture can fail in two ways: loadPng gives up, and the text then carries a reason drawn from
// the file's type, or it returns true with `decoded` unset, and the plain text stands alone.
std::string textureCheck(const std::string& directory, const std::string& file) {
    PngImage image;
    if (!loadPng(directory + file, image))
        return textureMissing(directory, file) + reasonLine(fileTypeProblem(directory + file));
    return image.decoded ? std::string() : textureMissing(directory, file);
}

std::string binaryCheck(const std::string& directory, const std::string& file) {
    FileReader reader(directory + file);
    return reader.opened ? std::string() : binaryMissing(directory, file) + reader.reason();
}

std::string objectCheck(const std::string& directory, const std::string& file) {
    ObjectLoader loader(directory + file);
    return loader.check() ? std::string() : loader.message;
}

// The animation is loaded in full and then dropped, so this check finds whatever the real load
// would refuse in the file.
std::string animationCheck(const std::string& directory, const std::string& file) {
    AnimationLoader loader(directory + file);
    return loader.load() ? std::string() : loader.message;
}

// The largest numerator and denominator of a framebuffer side written as a share of the stage.
constexpr int maxShareTerm = 100;

// BadShare is kept for a side that starts as a share (the word, then a sign) and goes wrong after
// it; anything else that is not a number is NotAnInt. The two lead to different advice in
// badSideText.
enum class Side { Parsed, NotAnInt, BadShare };

// A whole number from 1 to maxShareTerm.
bool readShareTerm(const std::string& text, int& term) {
    // Three characters are enough for 100, the largest term, and the length test keeps long digit
    // strings away from toInt. "250" gets through here and is refused by the range test below.
    if (text.empty() || text.size() > 3 || text[0] == '-' || !isInteger(text))
        return false;
    term = toInt(text);
    return term >= 1 && term <= maxShareTerm;
}

void skipBlanks(const std::string& text, size_t& at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
}

// The term from `at` up to the next sign or blank, with the blanks around it: "1 2" is no term.
bool readShareTermAt(const std::string& text, size_t& at, int& term) {
    skipBlanks(text, at);
    const size_t begin = at;
    while (at < text.size() && text[at] != ' ' && text[at] != '\t' && text[at] != '/' && text[at] != '*')
        ++at;
    if (!readShareTerm(text.substr(begin, at - begin), term))
        return false;
    skipBlanks(text, at);
    return true;
}

// One side of a framebuffer entry: an integer, the stage's side as the word, or a share of it
// written word/D or word*N/D (blanks allowed around the signs, not inside a number).
Side parseSide(const std::string& piece, const std::string& word, int stageSide, int& side,
               StageShare& share) {
    // Cleared first, so that a side given as a plain integer does not keep a share from an earlier
    // call.
    share = StageShare{};
    // The bare word is stored as the share 1/1, so that it counts as following the stage just as
    // "width/2" does.
    if (piece == word) {
        share = StageShare{1, 1};
        side = share.of(stageSide);
        return Side::Parsed;
    }
    const bool startsWithWord = piece.compare(0, word.size(), word) == 0;
    size_t at = word.size();
    if (startsWithWord)
        skipBlanks(piece, at);
    // Only a sign behind the word makes it a share. "widths" and "width 2" fall through to the
    // integer test and come out as NotAnInt.
    if (startsWithWord && at < piece.size() && (piece[at] == '/' || piece[at] == '*')) {
        int numerator = 1, denominator = 0;
        if (piece[at] == '*') {
            ++at;
            // A '*' needs a '/' after its number, so "width*3" is a BadShare. "width*3/4" yields
            // numerator 3 and denominator 4; without a '*' the numerator stays 1.
            if (!readShareTermAt(piece, at, numerator) || at >= piece.size() || piece[at] != '/')
                return Side::BadShare;
        }
        ++at; // past the '/'
        // The denominator must end the piece, so "width/2/2" is refused instead of being read as a
        // half.
        if (!readShareTermAt(piece, at, denominator) || at != piece.size())
            return Side::BadShare;
        share = StageShare{numerator, denominator};
        side = share.of(stageSide);
        return Side::Parsed;
    }
    // The integer's range is not tested here: "0" counts as parsed, and checkFramebufferBlock is
    // where such a size draws a warning.
    if (!isInteger(piece))
        return Side::NotAnInt;
    side = toInt(piece);
    return Side::Parsed;
}

// The failure text of a side that is neither an integer nor a share of the stage.
std::string badSideText(Side result, const std::string& word, const std::string& name,
                        const std::string& piece) {
    if (result == Side::NotAnInt)
        return "Frambuffer " + word + " is not an int\nFBO: " + name + "\nvalue : " + piece +
               "\nValid syntax: '" + word + "' or unsinged integer";
    return "Framebuffer " + word + " is not a fraction of the stage " + word + "\nFBO: " + name +
           "\nvalue : " + piece + "\nValid syntax: '" + word + "/D' or '" + word +
           "*N/D', N and D whole numbers from 1 to " + std::to_string(maxShareTerm);
}

// A side that follows the stage and comes out larger than the renderer takes at this stage.
std::string tooLargeText(const std::string& word, const std::string& name, const std::string& piece, int side,
                         int stageWidth, int stageHeight, int limit) {
    // The script shows only the share, which may fit on one screen and not on another, so the text
    // adds the pixels it came to and the stage size they were worked out from.
    return "Framebuffer " + word + " is too large for the renderer\nFBO: " + name + "\nvalue : " + piece +
           ", " + std::to_string(side) + " pixels with the show drawn at " + std::to_string(stageWidth) +
           "x" + std::to_string(stageHeight) + "\nValid size: at most " + std::to_string(limit) +
           " pixels a side here";
}

std::string wrongOption(const std::string& name, const std::string& piece, const std::string& expected) {
    return "Wrong parameter for framebuffer '" + name + "'\nvalue: '" + piece + "'\nexpected : '" + expected +
           "'\n";
}

} // namespace

// The order of the rows is the order of loading and checking. Framebuffers have no files, hence
// the null pointers, and the functions that walk or search the table test for them. A row with a
// file list needs a check function too, because checkResourceFiles calls it for each listed file
// without a test.
const ResourceBlock resourceBlocks[] = {
    {"shaders", "shaders", shaderFiles, shaderMissing, shaderCheck, loadShaderPhase},
    {"framebuffers", nullptr, nullptr, nullptr, nullptr, createFramebufferPhase},
    {"graphics", "gfx", textureFiles, textureMissing, textureCheck, loadGraphicsPhase},
    {"binary", "misc", plainFile, binaryMissing, binaryCheck, loadBinaryPhase},
    {"objects", "object", plainFile, objectMissing, objectCheck, loadObjectPhase},
    {"animation", "misc", plainFile, animationMissing, animationCheck, loadAnimationPhase},
};

// The result points into the static table, so it stays valid for the whole run and must not be
// freed. A name without a row gives null.
const ResourceBlock* findResourceBlock(const std::string& block) {
    for (const ResourceBlock& entry : resourceBlocks)
        if (block == entry.block)
            return &entry;
    return nullptr;
}

// Comes out empty when there are no parameters, no "paths" block, no such row or no folder key in
// the row. Callers put the result straight in front of the file name, so the stored path must
// bring its own closing separator.
std::string blockDirectory(const std::string& block) {
    const ParameterGroupSet* system = DemoState::shared.parameters;
    const ParameterGroup* paths = system ? system->get("paths") : nullptr;
    const ResourceBlock* entry = findResourceBlock(block);
    return paths && entry && entry->pathsKey ? paths->get(entry->pathsKey) : std::string();
}

std::string missingFileText(const std::string& block, const std::string& directory, const std::string& file) {
    const ResourceBlock* entry = findResourceBlock(block);
    // A row without a text of its own, or a block name the table does not know, falls back to a
    // general sentence.
    return entry && entry->missingText ? entry->missingText(directory, file)
                                       : "'" + directory + file + "' not found";
}

bool loadResourceBlocks(std::string& message) {
    // What earlier phases put into the pools stays there when a later one fails; nothing is rolled
    // back here.
    for (const ResourceBlock& entry : resourceBlocks)
        if (!entry.load(message))
            return false;
    return true;
}

namespace {

// Visits every file the resource blocks name, with its block and the block's folder, in block
// order; stops when `visit` returns false and then returns false itself.
bool forEachResourceFile(
    const std::function<bool(const ResourceBlock&, const std::string&, const std::string&)>& visit) {
    const ParameterGroupSet* system = DemoState::shared.parameters;
    // Without parameters there is nothing to visit, which counts as a completed walk and not as a
    // failure.
    if (!system)
        return true;
    for (const ResourceBlock& entry : resourceBlocks) {
        // Rows without files are passed over before the script is asked for their block.
        const ParameterGroup* block = entry.filesOf ? system->get(entry.block) : nullptr;
        if (!block)
            continue;
        const std::string directory = blockDirectory(entry.block);
        for (int i = 0; i < block->size(); ++i)
            for (const std::string& file : entry.filesOf(block->valueAt(i)))
                if (!visit(entry, directory, file))
                    return false;
    }
    return true;
}

} // namespace

bool checkResourceFiles(std::string& message) {
    return forEachResourceFile(
        [&](const ResourceBlock& entry, const std::string& directory, const std::string& file) {
            const std::string failure = entry.checkFile(directory, file);
            // An empty text means the file passed. Otherwise the false returned here ends the walk
            // and becomes this function's own result, so `message` holds the first bad file only.
            if (failure.empty())
                return true;
            message = failure;
            return false;
        });
}

// Both the loader and the check read their entries through here, so they accept the same syntax.
// The pieces are tested from left to right, then the sizes of shares against `limit`; a limit of 0
// or less switches that last test off. When it returns false, `entry` may be partly filled and
// must not be used.
bool readFramebufferEntry(const std::string& name, const std::string& value, int stageWidth, int stageHeight,
                          int limit, FramebufferEntry& entry, std::string& message) {
    StringTokenizer tokenizer(value, ",");
    std::vector<std::string> pieces;
    while (tokenizer.hasMoreTokens())
        pieces.push_back(trim(tokenizer.nextToken()));

    // "width/2, height/2, COLOR_BUFFER, DEPTH_BUFFER" splits into four pieces. The colour buffer
    // is required, so three is the least.
    if (pieces.size() < 3 || pieces.size() > 5) {
        message = "Wrong number of parameters in framebuffer block\nFramebuffer: " + name +
                  "\ndefined as : " + value +
                  "\nValid syntax: width, height, COLOR_BUFFER [,DEPTH_BUFFER][,STENCIL_BUFFER]";
        return false;
    }
    entry = FramebufferEntry{};
    const Side widthResult = parseSide(pieces[0], "width", stageWidth, entry.width, entry.widthShare);
    if (widthResult != Side::Parsed) {
        message = badSideText(widthResult, "width", name, pieces[0]);
        return false;
    }
    const Side heightResult = parseSide(pieces[1], "height", stageHeight, entry.height, entry.heightShare);
    if (heightResult != Side::Parsed) {
        message = badSideText(heightResult, "height", name, pieces[1]);
        return false;
    }
    if (pieces[2] != "COLOR_BUFFER") {
        message = wrongOption(name, pieces[2], "COLOR_BUFFER");
        return false;
    }
    if (pieces.size() > 3) {
        if (pieces[3] != "DEPTH_BUFFER") {
            message = wrongOption(name, pieces[3], "DEPTH_BUFFER");
            return false;
        }
        entry.hasDepth = true;
    }
    if (pieces.size() > 4) {
        // The options go by position: this piece is reached only when the fourth was DEPTH_BUFFER,
        // so a stencil buffer cannot be asked for without a depth buffer.
        if (pieces[4] != "STENCIL_BUFFER") {
            message = wrongOption(name, pieces[4], "STENCIL_BUFFER");
            return false;
        }
        entry.hasStencil = true;
    }
    // A share is meant to follow the screen; one the renderer cannot have at this stage is a
    // mistake of the script, not a framebuffer to make broken.
    if (limit > 0 && entry.widthShare.follows() && entry.width > limit) {
        message = tooLargeText("width", name, pieces[0], entry.width, stageWidth, stageHeight, limit);
        return false;
    }
    if (limit > 0 && entry.heightShare.follows() && entry.height > limit) {
        message = tooLargeText("height", name, pieces[1], entry.height, stageWidth, stageHeight, limit);
        return false;
    }
    return true;
}

// Makes no framebuffer. Bad syntax and oversized shares fail the check, while a fixed size that
// cannot be used adds a warning and lets it go on.
bool checkFramebufferBlock(int stageWidth, int stageHeight, int limit, std::string& message,
                           std::vector<std::string>& warnings) {
    const ParameterGroupSet* system = DemoState::shared.parameters;
    const ParameterGroup* block = system ? system->get("framebuffers") : nullptr;
    // A missing block ends the loop before its first pass, which leaves the check passed with no
    // warnings.
    for (int i = 0; block && i < block->size(); ++i) {
        FramebufferEntry entry;
        if (!readFramebufferEntry(block->keyAt(i), block->valueAt(i), stageWidth, stageHeight, limit, entry,
                                  message))
            return false;
        // Shares are at least a pixel and were held to the limit above.
        auto unusable = [limit](int side) { return limit > 0 && (side < 1 || side > limit); };
        // An entry gets one warning even when both of its sides are unusable. With a limit of
        // 8192, "0, 512, COLOR_BUFFER" is warned about because of its width.
        if (unusable(entry.width) || unusable(entry.height))
            warnings.push_back("Warning : framebuffer '" + block->keyAt(i) + "' is " + block->valueAt(i) +
                               ": a side must be from 1 to " + std::to_string(limit) +
                               " pixels here; nothing can be drawn into it and the run reports a "
                               "bind-stack error for it");
    }
    return true;
}

std::vector<std::string> resourceFilePaths() {
    std::vector<std::string> files;
    // The visitor never stops the walk, so its result can be ignored. Files are not opened, and
    // one that two entries name is listed twice.
    forEachResourceFile([&](const ResourceBlock&, const std::string& directory, const std::string& file) {
        files.push_back(directory + file);
        return true;
    });
    return files;
}

// Gives back a linked program, or null with the reason in `message`; adding it to a pool is left
// to the caller. It compiles through GL, so a context must be current. On an early return the
// unique_ptr frees the half-built shader.
std::unique_ptr<Shader> compileShaderPair(const std::string& directory, const std::string& value,
                                          std::string& message) {
    auto shader = std::make_unique<Shader>();
    FileReader vertexFile(directory + value + ".vert");
    if (!vertexFile.opened) {
        message = missingFileText("shaders", directory, value + ".vert") + vertexFile.reason();
        return nullptr;
    }
    if (!shader->compileVertexShader(bytesToString(vertexFile.bytes))) {
        // The log belongs to the shader, so it is copied into the message before the return
        // destroys it.
        message = "Error while compiling vertex shader\nShader: " + value + ".vert\n" + shader->log;
        return nullptr;
    }
    // The fragment file is opened only once the vertex shader has compiled, so an error in the
    // vertex shader hides a missing fragment file until it is corrected.
    FileReader fragmentFile(directory + value + ".frag");
    if (!fragmentFile.opened) {
        message = missingFileText("shaders", directory, value + ".frag") + fragmentFile.reason();
        return nullptr;
    }
    if (!shader->compileFragmentShader(bytesToString(fragmentFile.bytes))) {
        message = "Error while compiling fragment shader\nShader: " + value + ".frag\n" + shader->log;
        return nullptr;
    }
    // Linking comes last because it joins the two compiled stages; each may compile alone and
    // still disagree with the other, for instance about a varying.
    if (!shader->link()) {
        message = "Error while linking shader pair\nShader: " + value + "\n" + shader->log;
        return nullptr;
    }
    return shader;
}

bool loadShaderPhase(std::string& message) {
    std::cout << "[Loading Shaders]" << std::endl;
    const ParameterGroupSet* system = DemoState::shared.parameters;
    const ParameterGroup* block = system ? system->get("shaders") : nullptr;
    // Having no shaders is a valid script, so the phase reports success.
    if (!block) {
        std::cout << "No shaders to load" << std::endl;
        return true;
    }
    const std::string directory = blockDirectory("shaders");
    std::cout << "Shader path = " << directory << std::endl;

    for (int i = 0; i < block->size(); ++i) {
        const std::string name = block->keyAt(i);
        const std::string value = block->valueAt(i);
        std::cout << "Loading shader " << name << " = " << value << std::endl;
        std::unique_ptr<Shader> shader = compileShaderPair(directory, value, message);
        if (!shader)
            return false;

        // The plain pointer is taken before the move, which leaves `shader` empty. Without a pool,
        // `shader` goes on owning the object until the end of this pass, so the lines below can
        // still use it.
        Shader* added = shader.get();
        if (CurrentPools::shaders)
            CurrentPools::shaders->addShader(name, std::move(shader));
        std::cout << "Adding shader '" << name << "' = " << added->toString() << std::endl;
        glUseProgram(added->program);
        resetShaderState();
    }
    return true;
}

bool createFramebufferPhase(std::string& message) {
    std::cout << "[Creating FramebufferObjects]" << std::endl;
    const ParameterGroupSet* system = DemoState::shared.parameters;
    const ParameterGroup* block = system ? system->get("framebuffers") : nullptr;
    if (!block) {
        std::cout << "No framebuffers to create" << std::endl;
        return true;
    }
    // "width" and "height" are the size the show is drawn at: the stage, or the letterbox.
    int stageWidth = 0, stageHeight = 0;
    // Without screen settings both sizes stay 0, and entries written as shares are then worked out
    // from 0.
    if (const ScreenSettings* screen = Screen::settings())
        RenderStage::drawingSize(*screen, stageWidth, stageHeight);

    const int limit = FrameBufferObject::largestSide();
    for (int i = 0; i < block->size(); ++i) {
        const std::string name = block->keyAt(i);
        const std::string value = block->valueAt(i);
        FramebufferEntry entry;
        if (!readFramebufferEntry(name, value, stageWidth, stageHeight, limit, entry, message))
            return false;
        auto fbo =
            std::make_unique<FrameBufferObject>(entry.width, entry.height, entry.hasDepth, entry.hasStencil);
        // The object keeps how its sides were written as well as their pixels: 960 alone would not
        // tell a fixed width from half of a 1920 stage.
        fbo->widthShare = entry.widthShare;
        fbo->heightShare = entry.heightShare;
        std::cout << "Created '" << name << "' with options '" << value << "' : object -> " << fbo->toString()
                  << std::endl;
        // A size the renderer refuses is reported here, not by whatever checks for errors next.
        checkGLError("Creating framebuffer '" + name + "'");
        // The storage of a new framebuffer has undefined contents, so it is cleared once before
        // anything can read from it. It has to be bound for that, or glClear would act on whatever
        // target is current, and the depth bit is added only when there is a depth buffer.
        fbo->bind();
        glClear(entry.hasDepth ? (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) : GL_COLOR_BUFFER_BIT);
        fbo->unbind();
        // Leaves the projection at identity and the model-view matrix selected, so that matrix
        // calls made afterwards do not change the projection by accident.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        // The move empties `fbo`, so everything that uses it has to stay above. Without a pool the
        // framebuffer is destroyed at the end of this pass.
        if (CurrentPools::fbos)
            CurrentPools::fbos->addFBO(name, std::move(fbo));
    }
    return true;
}

bool loadGraphicsPhase(std::string& message) {
    std::cout << "[Loading Graphics]" << std::endl;
    const ParameterGroupSet* system = DemoState::shared.parameters;
    const ParameterGroup* block = system ? system->get("graphics") : nullptr;
    if (!block) {
        std::cout << "No image data" << std::endl;
        return true;
    }
    const std::string directory = blockDirectory("graphics");
    DataTexturePool* pool = CurrentPools::textures;

    for (int i = 0; i < block->size(); ++i) {
        const std::string name = block->keyAt(i);
        const std::string value = block->valueAt(i);
        StringTokenizer tokenizer(value, ",");
        const int pieces = tokenizer.countTokens();
        std::string file = value;
        // An entry that is only a file name keeps these defaults: a 2D texture without mipmaps.
        GLenum target = GL_TEXTURE_2D;
        bool mipmap = false;
        if (pieces >= 2) {
            // The tokens must be taken in this order, because each nextToken moves on to the next
            // piece: file, target, then the mipmap option.
            file = tokenizer.nextToken();
            const std::string option = trim(tokenizer.nextToken());
            if (option == "GL_TEXTURE_1D") {
                target = GL_TEXTURE_1D;
            } else if (option == "GL_TEXTURE_2D") {
                target = GL_TEXTURE_2D;
            } else if (option == "GL_TEXTURE_3D") {
                target = GL_TEXTURE_3D;
            } else {
                message = "TexturePool: '" + file + "' using wrong texture parameter '" + option +
                          "'\nOptions : GL_TEXTURE_1D/2D/3D";
                return false;
            }
            if (pieces == 3) {
                const std::string mipmapOption = trim(tokenizer.nextToken());
                if (mipmapOption != "GEN_MIPMAP") {
                    message = "TexturePool: '" + file + "' using wrong mipmap parameter '" + mipmapOption +
                              "'\nOptions : GEN_MIPMAPS";
                    return false;
                }
                mipmap = true;
            }
        }

        // The question goes by file and not by the entry's name, so a picture that several entries
        // share is read from disk once.
        if (!pool || !pool->containsFile(file)) {
            std::cout << "Load : " << directory << file << std::endl;
            std::unique_ptr<Texture> texture = loadTexture(directory + file, target, mipmap);
            if (!texture) {
                message = missingFileText("graphics", directory, file) +
                          reasonLine(fileTypeProblem(directory + file));
                return false;
            }
            // Stored without the folder, the same form in which containsFile is asked above.
            texture->file = file;
            if (pool)
                pool->addTexture(name, std::move(texture));
        }
        // Counted for each entry that gets this far, even when its picture was already in the
        // pool, so the bar's steps match the entries and not the files read.
        progressStep();
    }
    return true;
}

namespace {

// Each logs, loads and adds one entry of its block; false with the failure text set.
bool loadBinaryEntry(const std::string& name, const std::string& directory, const std::string& value,
                     std::string& failure) {
    const std::string file = directory + value;
    std::cout << "Loading binary : '" << file << "'" << std::endl;
    std::unique_ptr<Binary> blob = loadBinary(file);
    if (!blob) {
        failure = missingFileText("binary", directory, value) + reasonLine(fileTypeProblem(file));
        return false;
    }
    // The pool is used without a test, here and in the two functions below, because loadFileBlock
    // refuses the phase before the first entry when the pool is missing.
    CurrentPools::binaries->addBinary(name, std::move(blob));
    return true;
}

bool loadObjectEntry(const std::string& name, const std::string& directory, const std::string& value,
                     std::string& failure) {
    const std::string file = directory + value;
    std::cout << "Loading : '" << file << "'" << std::endl;
    ObjectLoader loader(file);
    std::unique_ptr<Object3D> object = loader.load();
    if (!object) {
        // The loader words its own failures, and its text has to be copied before the loader goes
        // out of scope.
        failure = loader.message;
        return false;
    }
    CurrentPools::objects->addObject(name, std::move(object));
    return true;
}

bool loadAnimationEntry(const std::string& name, const std::string& directory, const std::string& value,
                        std::string& failure) {
    const std::string file = directory + value;
    AnimationLoader loader(file);
    std::unique_ptr<Animation> animation = loader.load();
    if (!animation) {
        failure = loader.message;
        return false;
    }
    CurrentPools::animations->addAnimation(name, std::move(animation));
    std::cout << "Loaded '" << file << "' using alias " << name << std::endl;
    return true;
}

// The course the binary, object and animation phases share.
struct FileBlockPhase {
    // Serves both as the key in the script's parameters and as the name blockDirectory looks up,
    // so it must match a row of resourceBlocks; otherwise the folder comes out empty.
    const char* block;
    const char* heading;
    const char* none;   // the line when the script has no such block
    const char* noPool; // the failure when there is no pool to load into
    bool stepsBar;      // one loading-bar step per entry
    // A plain function pointer, so an entry loader cannot capture anything: all it needs must come
    // through these arguments or from the current pools.
    bool (*loadEntry)(const std::string& name, const std::string& directory, const std::string& value,
                      std::string& failure);
};

// The pools have different types, so the caller passes only whether its own exists, and the entry
// loader reaches the pool itself.
bool loadFileBlock(const FileBlockPhase& phase, bool poolExists, std::string& message) {
    std::cout << phase.heading << std::endl;
    const ParameterGroupSet* system = DemoState::shared.parameters;
    // Asked before the pool is, so a script without this block passes even when there is no pool
    // to load into.
    if (system == nullptr || !system->has(phase.block)) {
        std::cout << phase.none << std::endl;
        return true;
    }
    if (!poolExists) {
        message = phase.noPool;
        return false;
    }
    const std::string directory = blockDirectory(phase.block);
    // get may be dereferenced here because has was true for the same key above.
    const ParameterGroup& block = *system->get(phase.block);
    for (int i = 0; i < block.size(); ++i) {
        // The loader writes its reason straight into `message`. Entries loaded before the failing
        // one stay in the pool, and the failing one takes no step on the bar.
        if (!phase.loadEntry(block.keyAt(i), directory, block.valueAt(i), message))
            return false;
        if (phase.stepsBar)
            progressStep();
    }
    return true;
}

} // namespace

bool loadBinaryPhase(std::string& message) {
    // Binary entries take no step on the loading bar, unlike objects and animations, so whatever
    // sets the bar's total has to leave them out.
    return loadFileBlock({"binary", "[Loading Binary Data]", "No binary data", "No binary pool to load into",
                          false, loadBinaryEntry},
                         CurrentPools::binaries != nullptr, message);
}

bool loadObjectPhase(std::string& message) {
    return loadFileBlock({"objects", "[Loading 3D Objects]", "No objects", "No object pool to load into",
                          true, loadObjectEntry},
                         CurrentPools::objects != nullptr, message);
}

bool loadAnimationPhase(std::string& message) {
    // Animations share the "misc" folder key with the binary block; the table decides that, and
    // this call passes only the block name.
    return loadFileBlock({"animation", "[Loading Animation Data]", "No animation data",
                          "No animation pool to load into", true, loadAnimationEntry},
                         CurrentPools::animations != nullptr, message);
}
