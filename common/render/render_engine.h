// The interpreter library as the render process drives it: one instance, its stream and
// display callbacks, and every delivered page handed on as a copy of the library's raster.
// RenderProcessMain is the render process itself, the executable render-process that the host
// program (the viewer, the composer) starts.
#pragma once

#include "common/render/display_format.h"
#include "common/render/gs_api.h"
#include "common/render/render_protocol.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace common::render {

// Rows of the page being rendered, in the library's memory: `rows` rows of `raster` bytes
// from `bytes`, the bottom one first when `bottomFirst`. A page comes as one such band (the
// library's whole raster) or as several, top first; it is complete with the band marked `last`.
struct RasterBand {
    int number = 0;
    BitmapInfoHeader header;  // of the whole page
    int raster = 0;
    int rows = 0;
    bool bottomFirst = true;
    bool last = false;
    // The library goes on drawing on these rows (a page put out without being erased), so
    // they must stay where they are.
    bool kept = false;
    const unsigned char* bytes = nullptr;
};

// Where the engine's events go: the pipe to the host program, or a test.
class RenderSink {
public:
    virtual ~RenderSink() = default;
    virtual void Text(Msg stream, std::string_view text) = 0;
    virtual void Input(int len) = 0;
    virtual void Size(int width, int height, int raster, unsigned format) = 0;
    // Memory for the library to draw the next band of a page drawn band by band into, at
    // least `bytes` long; the sink then takes the band over when Band hands it in, and may
    // read it after the call returns, until it lends the memory out again. nullptr: the
    // engine's own buffer, which the library draws the next band into.
    virtual unsigned char* BandMemory(std::size_t bytes) {
        static_cast<void>(bytes);
        return nullptr;
    }
    // Memory for the library to draw a whole page raster into, `bytes` long, or nullptr for
    // the engine's own. A page drawn into it that is not `kept` may be taken over in Band
    // without copying, the memory under the raster exchanged for the next page. Memory given
    // here comes back through FreePageMemory, which says false for memory not the sink's.
    virtual unsigned char* PageMemory(std::size_t bytes) {
        static_cast<void>(bytes);
        return nullptr;
    }
    virtual bool FreePageMemory(void* memory) {
        static_cast<void>(memory);
        return false;
    }
    // Rows in the library's memory or the engine's are taken over before the call returns;
    // rows in memory of BandMemory's stay the sink's. A refused page number drops the bands
    // of that page that came before.
    virtual void Band(const RasterBand& band) = 0;
    virtual void Refused(int number, const std::string& why) = 0;
};

// One per process: the library reaches the callbacks without an object of ours.
class RenderEngine {
public:
    // A page whose raster would take more than `largestRaster` bytes is refused. A page raster
    // of up to `wholeRaster` bytes is drawn whole; a larger one band by band.
    RenderEngine(RenderSink& sink, std::uint64_t largestRaster, std::uint64_t wholeRaster);
    ~RenderEngine();
    RenderEngine(const RenderEngine&) = delete;
    RenderEngine& operator=(const RenderEngine&) = delete;

    // Each returns the library's result code; Create names the step that failed.
    int Create(std::string& failure);
    int Init(const std::vector<std::string>& arguments);
    int Run(const std::string& fileName, int& exitCode);
    // Runs `bytes` through the library's string interface; the pages they draw are numbered
    // from `firstPage` on.
    int RunBytes(std::string_view bytes, int firstPage, int& exitCode);
    int Exit();
    void Delete();

    const display_callback& DisplayCallbacks() const { return callbacks_; }
    // The pages are supersampled by `factor`: the largest raster allowed grows with its square,
    // so that antialiasing refuses no page that plain rendering takes (large pages are drawn
    // in bands, which take no whole raster).
    void SetSupersampling(int factor) { scale_ = factor < 1 ? 1 : factor; }

private:
    static int DisplayOpen(void* handle, void* device);
    static int DisplayNothing(void* handle, void* device);
    static int DisplayPresize(void* handle, void* device, int width, int height, int raster,
                              unsigned int format);
    static int DisplaySize(void* handle, void* device, int width, int height, int raster,
                           unsigned int format, unsigned char* image);
    static int DisplayUpdate(void* handle, void* device, int x, int y, int w, int h);
    static int DisplayPreclose(void* handle, void* device);
    static void* DisplayMemalloc(void* handle, void* device, std::size_t size);
    static int DisplayMemfree(void* handle, void* device, void* memory);
    static int DisplayAdjustBandHeight(void* handle, void* device, int bandHeight);
    static int DisplayRectangleRequest(void* handle, void* device, void** memory, int* ox, int* oy,
                                       int* raster, int* planeRaster, int* x, int* y, int* w,
                                       int* h);
    // A page the library left before its last band is refused.
    void AbandonPage();
    static int DisplayPage(void* handle, void* device, int copies, int flush);
    static int Input(void* caller, char* buffer, int len);
    static int Output(void* caller, const char* text, int len);
    static int Error(void* caller, const char* text, int len);
    static int Poll(void* caller);

    RenderSink& sink_;
    std::uint64_t largestRaster_;
    int scale_ = 1;
    std::uint64_t wholeRaster_;
    display_callback callbacks_{};
    void* instance_ = nullptr;
    bool initialised_ = false;
    DisplayInfo info_;
    int pagesDone_ = 0;
    std::string refusal_;  // why the raster of the page being made was refused
    bool sized_ = false;   // the library took the size of the last presize
    // The page rendered band by band.
    int bandHeight_ = 0;
    bool inPage_ = false;
    int bandsLeft_ = 0;
    bool bandPending_ = false;  // a band was handed to the library and is being drawn
    RasterBand band_;
    // The band buffer for a sink that lends none: the library draws each band where it drew
    // and the sink packed the last one, memory still in the cache.
    std::vector<unsigned char> bandBuffer_;
};

// The render process (the executable render-process): reads the host program's requests on
// standard input and writes its messages to standard output. `args` are its options; with
// --await-limits the host's first request (Msg::Limits) adds the rest.
int RenderProcessMain(std::vector<std::string> args);

}  // namespace common::render
