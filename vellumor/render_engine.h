// The interpreter library as the render process drives it: one instance, its stream and
// display callbacks, and every delivered page handed on as a copy of the library's raster.
// RenderProcessMain is the render process itself, started by the viewer in a hidden mode.
#pragma once

#include "vellumor/display_format.h"
#include "vellumor/gs_api.h"
#include "vellumor/render_protocol.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vellumor {

// A page as the library delivered it: `info.image` points into `bytes`, the rows bottom first.
struct RawPage {
    DisplayInfo info;
    std::vector<unsigned char> bytes;
};

// Where the engine's events go: the pipe to the viewer, or a test.
class RenderSink {
public:
    virtual ~RenderSink() = default;
    virtual void Text(render::Msg stream, std::string_view text) = 0;
    virtual void Input(int len) = 0;
    virtual void Size(int width, int height, int raster, unsigned format) = 0;
    virtual void Page(int number, std::unique_ptr<RawPage> page) = 0;
    virtual void Refused(int number, const std::string& why) = 0;
    // A buffer for the next page's copy; sinks that recycle buffers hand out a used one.
    virtual std::unique_ptr<RawPage> NewPage() { return std::make_unique<RawPage>(); }
};

// One per process: the library reaches the callbacks without an object of ours.
class RenderEngine {
public:
    // A page whose raster would take more than `largestRaster` bytes is refused.
    RenderEngine(RenderSink& sink, std::uint64_t largestRaster);
    ~RenderEngine();
    RenderEngine(const RenderEngine&) = delete;
    RenderEngine& operator=(const RenderEngine&) = delete;

    // Each returns the library's result code; Create names the step that failed.
    int Create(std::string& failure);
    int Init(const std::vector<std::string>& arguments);
    int Run(const std::string& fileName, int& exitCode);
    int Exit();
    void Delete();

    const display_callback& DisplayCallbacks() const { return callbacks_; }

private:
    static int DisplayOpen(void* handle, void* device);
    static int DisplayNothing(void* handle, void* device);
    static int DisplayPresize(void* handle, void* device, int width, int height, int raster,
                              unsigned int format);
    static int DisplaySize(void* handle, void* device, int width, int height, int raster,
                           unsigned int format, unsigned char* image);
    static int DisplayUpdate(void* handle, void* device, int x, int y, int w, int h);
    static int DisplayPage(void* handle, void* device, int copies, int flush);
    static int Input(void* caller, char* buffer, int len);
    static int Output(void* caller, const char* text, int len);
    static int Error(void* caller, const char* text, int len);
    static int Poll(void* caller);

    RenderSink& sink_;
    std::uint64_t largestRaster_;
    display_callback callbacks_{};
    void* instance_ = nullptr;
    bool initialised_ = false;
    DisplayInfo info_;
    int pagesDone_ = 0;
    std::string refusal_;  // why the raster of the page being made was refused
};

// The render process: reads the viewer's requests on standard input and writes its messages
// to standard output. `args` are the options after the hidden mode's own.
int RenderProcessMain(const std::vector<std::string>& args);

// The option that starts the render process instead of the viewer.
inline constexpr const char* kRenderProcessOption = "--render-process";

}  // namespace vellumor
