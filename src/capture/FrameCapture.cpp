#include "capture/FrameCapture.h"

#include <GL/glew.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "assets/FrameBufferObject.h"
#include "assets/PngWriter.h"
#include "base/FileReader.h"
#include "base/TextUtils.h"
#include "capture/Yuv420.h"
#include "show/VRLShowcore.h"

namespace {
int clockFps = 60;
uint64_t clockCalls = 0;

std::string frameName(int index) {
    return "frame-" + padLeft(intToString(index), 6) + ".png";
}

bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
} // namespace

void FrameCapture::installClock(int fps) {
    clockFps = fps;
    clockCalls = 0;
    VRLShowcore::tickSource = fixedTicks;
}

uint32_t FrameCapture::fixedTicks() {
    // The first reading is the loop start; every later one is the top of frame k = calls - 1.
    uint64_t k = clockCalls == 0 ? 0 : clockCalls - 1;
    ++clockCalls;
    return static_cast<uint32_t>(k * 1000 / static_cast<uint64_t>(clockFps));
}

FrameCapture::FrameCapture(std::string t, bool video, int rate)
    : target(std::move(t)), toVideo(video), fps(rate) {}

FrameCapture::~FrameCapture() {
    std::string ignored;
    close(ignored);
    if (staging.exists())
        finish(false, ignored);
}

bool FrameCapture::checkTarget(std::string& error) {
    if (!toVideo) {
        if (::mkdir(target.c_str(), 0755) == 0)
            createdFolder = true;
        else if (errno != EEXIST) {
            error = "cannot create the capture folder '" + target + "': " + std::strerror(errno);
            return false;
        }
        struct stat info {};
        if (::stat(target.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            ::access(target.c_str(), W_OK) != 0 || !staging.create(target, error)) {
            error = "cannot write into the capture folder '" + target + "'";
            return false;
        }
        return true;
    }
    const std::string folder = StagingFolder::folderOf(target);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || ::access(folder.c_str(), W_OK) != 0) {
        error = "cannot create the video file '" + target + "'";
        return false;
    }
    // The finished video is renamed over the target: only a file may stand there.
    const std::string problem = fileTypeProblem(target);
    if (!problem.empty()) {
        error = "cannot create the video file '" + target + "': it " + problem;
        return false;
    }
    if (!staging.create(folder, error)) {
        error = "cannot create the video file '" + target + "': " + error;
        return false;
    }
    return true;
}

void FrameCapture::readFromStage(int w, int h, int boxX, int boxY, int boxWidth, int boxHeight) {
    if (!toVideo || w <= 0 || h <= 0 || boxWidth <= 0 || boxHeight <= 0)
        return;
    stageWidth = w;
    stageHeight = h;
    box[0] = boxX;
    box[1] = boxY;
    box[2] = boxWidth;
    box[3] = boxHeight;
}

bool FrameCapture::open(int w, int h, const std::string& soundTrack, std::string& error) {
    const int sourceWidth = stageWidth > 0 ? stageWidth : w;
    const int sourceHeight = stageWidth > 0 ? stageHeight : h;
    width = w;
    height = h;
    // Video frames are read back in the order the source stores its pixels, which costs least:
    // framebuffers keep BGRA, the window's back buffer reads fastest as RGBA (bench_capture).
    // Pictures for PNG files are read as RGB.
    const size_t pixelCount = static_cast<size_t>(sourceWidth) * sourceHeight;
    pixels.resize(pixelCount * (toVideo ? 4 : 3));
    outgoing.resize(pixels.size());
    converted.resize(toVideo ? yuv420Size(sourceWidth, sourceHeight) : pixels.size());
    if (!staging.exists() && !checkTarget(error))
        return false;
    if (!toVideo) {
        writer = std::thread(&FrameCapture::writerLoop, this);
        return true;
    }

    std::vector<std::string> args = {"ffmpeg",     "-y",
                                     "-loglevel",  "error",
                                     "-f",         "rawvideo",
                                     "-pix_fmt",   "yuv420p",
                                     "-s",         intToString(sourceWidth) + "x" + intToString(sourceHeight),
                                     "-framerate", intToString(fps),
                                     "-i",         "-"};
    // "file:" keeps a name that starts with '-' or holds ':' a file name, never an option or a
    // protocol of the encoder.
    if (!soundTrack.empty())
        args.insert(args.end(), {"-i", "file:" + soundTrack});
    // The music is written for the whole span up front; a capture stopped early keeps only the
    // music of the frames it has.
    if (!soundTrack.empty())
        args.push_back("-shortest");
    // The encoder's pixel format halves the colour planes: an odd side loses its last row or column.
    const int evenWidth = w - w % 2, evenHeight = h - h % 2;
    std::string filters;
    // Bilinear, as the renderer scales the stage up into the letterbox; black bands around it.
    const bool stageFillsWindow = stageWidth == w && stageHeight == h && box[2] == w && box[3] == h;
    if (stageWidth > 0 && !stageFillsWindow)
        filters = "scale=" + intToString(box[2]) + ":" + intToString(box[3]) +
                  ":flags=bilinear,pad=" + intToString(w) + ":" + intToString(h) + ":" + intToString(box[0]) +
                  ":" + intToString(h - box[1] - box[3]) + ":black";
    if (evenWidth != w || evenHeight != h) {
        filters += std::string(filters.empty() ? "" : ",") + "crop=" + intToString(evenWidth) + ":" +
                   intToString(evenHeight) + ":0:0";
        std::cerr << "showcore: the video is " << evenWidth << "x" << evenHeight << ", the window " << w
                  << "x" << h << ": a video's sides are even" << std::endl;
    }
    if (!filters.empty())
        args.insert(args.end(), {"-vf", filters});
    // The matrix and range toYuv420 uses, written into the stream so that players undo the same.
    args.insert(args.end(), {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709",
                             "-color_range", "tv"});
    if (endsWith(target, ".webm")) {
        args.insert(args.end(), {"-c:v", "libvpx-vp9", "-b:v", "0", "-crf", "32", "-row-mt", "1"});
        if (!soundTrack.empty())
            args.insert(args.end(), {"-c:a", "libopus", "-b:a", "160k"});
    } else {
        // A file to share: the whole show at full size, small enough to pass around. The renderer
        // takes most of the cores, so the encoder is the cheapest that gets there: `superfast`
        // with x264's macroblock tree over ten frames of look-ahead, which makes the file much
        // smaller for little of the encoder's time (`veryfast` is smaller still at the same quality
        // but costs far more of it; docs/show-history.md compares them). One core stays with the
        // renderer: on two cores a second encoder thread would only compete with it.
        const unsigned cores = std::thread::hardware_concurrency();
        const std::string threads = intToString(cores > 2 ? static_cast<int>(cores) - 1 : 1);
        args.insert(args.end(),
                    {"-c:v", "libx264", "-preset", "superfast", "-x264-params", "mbtree=1:rc-lookahead=10",
                     "-crf", "23", "-threads", threads, "-pix_fmt", "yuv420p"});
        if (!soundTrack.empty())
            args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k"});
    }
    // The staged file has no extension to tell the encoder the container: it is named here.
    const char* container = endsWith(target, ".webm")  ? "webm"
                            : endsWith(target, ".mkv") ? "matroska"
                                                       : "mp4";
    args.insert(args.end(), {"-f", container, "file:" + staging.file("video")});

    int fds[2];
    if (::pipe(fds) != 0) {
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        return false;
    }
    // The file name goes to ffmpeg as one argument of its own; no shell sees it.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    encoder = ::fork();
    if (encoder < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        return false;
    }
    if (encoder == 0) {
        // A group of its own: a Ctrl-C in the terminal reaches only showcore, which then ends the
        // stream so that the encoder can finish the file.
        ::setpgid(0, 0);
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        ::dup2(fds[0], 0);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execvp("ffmpeg", argv.data());
        std::fprintf(stderr, "cannot run ffmpeg: %s\n", std::strerror(errno));
        ::_exit(127);
    }
    ::close(fds[0]);
    pipeFd = fds[1];
    std::signal(SIGPIPE, SIG_IGN);
    // Started after the fork, so that the encoder's process is a copy of one thread only.
    writer = std::thread(&FrameCapture::writerLoop, this);
    return true;
}

bool FrameCapture::writeFrame(const FrameBufferObject* stage, std::string& error) {
    if (!writer.joinable()) {
        error = "the capture of '" + target + "' is not open";
        return false;
    }
    if (!waitForWriter(error))
        return false;
    int w = width, h = height;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const GLenum format = !toVideo ? GL_RGB : stageWidth > 0 ? GL_BGRA : GL_RGBA;
    if (stageWidth > 0) {
        // The encoder was told this size: a stage that went away or changed size ends the capture.
        if (!stage || stage->width != stageWidth || stage->height != stageHeight) {
            error = "the show stopped drawing into its " + intToString(stageWidth) + "x" +
                    intToString(stageHeight) + " stage; the capture of '" + target + "' ends here";
            return false;
        }
        w = stageWidth;
        h = stageHeight;
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &previous);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, stage->framebuffer);
        glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
        glReadPixels(0, 0, w, h, format, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(previous));
    } else {
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, w, h, format, GL_UNSIGNED_BYTE, pixels.data());
    }
    // The rows come bottom up; the writer turns them over while the next frame renders.
    {
        std::lock_guard<std::mutex> guard(lock);
        std::swap(pixels, outgoing);
        outgoingFormat = format;
        outgoingWidth = w;
        outgoingHeight = h;
        outgoingIndex = frameIndex;
        busy = true;
    }
    changed.notify_all();
    ++frameIndex;
    return true;
}

bool FrameCapture::store(int index, std::string& error) {
    const int w = outgoingWidth, h = outgoingHeight;
    if (toVideo) {
        toYuv420(outgoing.data(), w, h, outgoingFormat == GL_BGRA ? PixelOrder::Bgra : PixelOrder::Rgba,
                 converted.data());
        if (pipeFd >= 0 && writeAll(pipeFd, converted.data(), converted.size()))
            return true;
        error = "ffmpeg stopped taking frames for '" + target + "'";
        return false;
    }
    const size_t stride = static_cast<size_t>(w) * 3;
    for (int y = 0; y < h; ++y)
        std::memcpy(converted.data() + y * stride, outgoing.data() + (h - 1 - y) * stride, stride);
    return writePng(staging.file(frameName(index)), w, h, 3, converted, error);
}

void FrameCapture::writerLoop() {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        changed.wait(guard, [this] { return busy || stopping; });
        if (!busy)
            return;
        const int index = outgoingIndex;
        guard.unlock();
        std::string error;
        const bool written = store(index, error);
        guard.lock();
        if (!written && !failed) {
            failed = true;
            failure = error;
        }
        busy = false;
        changed.notify_all();
    }
}

bool FrameCapture::waitForWriter(std::string& error) {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [this] { return !busy; });
    if (!failed)
        return true;
    // Reported once, and the frame that failed counted out once; nothing goes out after it.
    if (!failureReported) {
        failureReported = true;
        error = failure;
        --frameIndex;
    }
    return false;
}

bool FrameCapture::close(std::string& error) {
    bool ok = true;
    if (writer.joinable()) {
        std::string writeError;
        if (!waitForWriter(writeError) && !writeError.empty()) {
            error = writeError;
            ok = false;
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            stopping = true;
        }
        changed.notify_all();
        writer.join();
    }
    if (pipeFd < 0 && encoder < 0)
        return ok;
    if (pipeFd >= 0) {
        ::close(pipeFd);
        pipeFd = -1;
    }
    if (encoder > 0) {
        int status = 0;
        while (::waitpid(encoder, &status, 0) < 0 && errno == EINTR) {
        }
        encoder = -1;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            error = "ffmpeg failed to write '" + target + "'";
            ok = false;
        }
    }
    return ok;
}

bool FrameCapture::finish(bool succeeded, std::string& error) {
    bool replaced = false;
    if (succeeded && staging.exists()) {
        std::vector<std::pair<std::string, std::string>> moves;
        std::vector<std::string> stale;
        if (toVideo) {
            moves.emplace_back("video", target);
        } else {
            for (int k = 0; k < frameIndex; ++k)
                moves.emplace_back(frameName(k), target + "/" + frameName(k));
            struct stat info {};
            if (::stat(musicTrack().c_str(), &info) == 0)
                moves.emplace_back("music.wav", target + "/music.wav");
            else if (::lstat((target + "/music.wav").c_str(), &info) == 0 && S_ISREG(info.st_mode))
                stale.push_back(target + "/music.wav"); // of a capture with music before it
        }
        replaced = staging.moveOut(moves, error);
        // The folder holds this capture only: the frames of a longer one before it go.
        for (const std::string& old : stale)
            if (replaced)
                std::remove(old.c_str());
        for (int k = frameIndex; replaced && !toVideo; ++k) {
            const std::string old = target + "/" + frameName(k);
            struct stat info {};
            if (::lstat(old.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || std::remove(old.c_str()) != 0)
                break;
        }
    } else if (succeeded) {
        error = "the capture of '" + target + "' has nothing to move into place";
    }
    staging.remove();
    if (!replaced && createdFolder)
        ::rmdir(target.c_str()); // only when empty
    createdFolder = false;
    return replaced || !succeeded;
}
