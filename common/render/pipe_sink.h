// The render process's sink: its messages to the host program, in the order they arose, and
// its pages taken over from the library and compressed beside the drawing of the next ones.
#pragma once

#include "common/render/compressed_page.h"
#include "common/render/fork_join.h"
#include "common/render/raster_copy.h"
#include "common/render/render_engine.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace common::render {

class PipeSink : public RenderSink {
public:
    // Writes to `fd`. With `packThreads` above 1 (cores to spare), a page raster the library
    // lends only for the callback (a page drawn whole) is packed in strips by that many
    // threads, the library's among them, and a page drawn band by band is drawn into buffers
    // of the sink's, each band packed on the sender's thread while the library draws the next.
    // With 1, the library's thread packs every band itself.
    PipeSink(int fd, int packThreads);
    ~PipeSink() override;
    PipeSink(const PipeSink&) = delete;
    PipeSink& operator=(const PipeSink&) = delete;

    void Text(Msg stream, std::string_view text) override;
    void Input(int len) override;
    void Size(int width, int height, int raster, unsigned format) override;
    void Refused(int number, const std::string& why) override;
    unsigned char* BandMemory(std::size_t bytes) override;
    void Band(const RasterBand& band) override;

    // Sends `type` after everything queued before it, and waits until it is sent.
    void Reply(Msg type, const std::string& payload);

private:
    // Rows packed for compression on the library's thread.
    struct PackedBand {
        int number = 0;
        BitmapInfoHeader header;
        bool last = false;
        std::string failure;  // why the band could not be packed
        CompressedPage::PackedRows rows;
    };
    // A band the library drew into memory of ours (BandMemory): packed on the sender's thread.
    struct DrawnBand {
        RasterBand band;  // its bytes are `memory`'s
        std::unique_ptr<std::vector<unsigned char>> memory;
    };
    struct Item {
        Msg type;
        std::string payload;
        int number = 0;
        std::unique_ptr<PackedBand> packed;
        std::unique_ptr<DrawnBand> drawn;
    };

    // Packed bands that may wait to be sent, and band buffers the library may draw into while
    // earlier ones are packed: the library waits for the next only beyond these.
    static constexpr int kBandsQueued = 4;
    static constexpr int kBandBuffers = 3;

    std::unique_ptr<PackedBand> SparePacked();
    void PackLent(const RasterBand& band);
    // Takes packed rows, or drawn rows, onto the page being captured, and sends the page with
    // its last band. A page that fails is refused once; its remaining bands are dropped.
    bool SendPacked(const PackedBand& band);
    bool SendDrawn(const DrawnBand& drawn);
    bool Capture(int number, const BitmapInfoHeader& header, bool last,
                 const std::function<void(PageCapture&)>& add);
    void Queue(Item item);
    void Send();

    int fd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> items_;
    std::vector<std::unique_ptr<PackedBand>> sparePacked_;
    std::vector<std::unique_ptr<std::vector<unsigned char>>> spareMemory_;
    int memoryMade_ = 0;
    int bandsQueued_ = 0;
    // The library's thread alone: the band buffer lent to it, and the packer of the page
    // being drawn.
    std::unique_ptr<std::vector<unsigned char>> lent_;
    std::optional<PageCapture> packer_;
    int packerNumber_ = 0;
    ForkJoin packers_;
    // The page being captured band by band, on the sender's thread alone.
    std::optional<PageCapture> capture_;
    int captureNumber_ = 0;
    int failedPage_ = 0;
    bool closing_ = false;
    bool broken_ = false;
    std::thread sender_;
};

}  // namespace common::render
