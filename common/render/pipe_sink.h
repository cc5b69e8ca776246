// The render process's sink: its messages to the host program, in the order they arose, and
// its pages taken over from the library and compressed beside the drawing of the next ones.
#pragma once

#include "common/render/compressed_page.h"
#include "common/render/fork_join.h"
#include "common/render/raster_copy.h"
#include "common/render/raster_flip.h"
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
    // Writes to `fd`. With `packThreads` above 1 (cores to spare), the library draws into
    // memory of the sink's and goes on to the next page or band while the last one is packed
    // and compressed on other threads: a page drawn whole is handed over by exchanging the
    // memory under its raster (RasterFlip) and packed in strips by that many threads, and a
    // page drawn band by band goes into buffers lent in turn, each band packed on the sender's
    // thread. A page the library keeps drawing on is packed in strips before the callback
    // returns. With 1, the library's thread packs every page and band itself.
    PipeSink(int fd, int packThreads);
    ~PipeSink() override;
    PipeSink(const PipeSink&) = delete;
    PipeSink& operator=(const PipeSink&) = delete;

    void Text(Msg stream, std::string_view text) override;
    void Input(int len) override;
    void Size(int width, int height, int raster, unsigned format) override;
    void Refused(int number, const std::string& why) override;
    unsigned char* BandMemory(std::size_t bytes) override;
    unsigned char* PageMemory(std::size_t bytes) override;
    bool FreePageMemory(void* memory) override;
    void Band(const RasterBand& band) override;

    // Sends `type` after everything queued before it.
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
        std::optional<RasterBand> handed;  // a whole page in the flip's handed memory
    };
    // The capture of one page, kept for the page's bands and made anew for another page.
    struct PageAt {
        std::optional<PageCapture> page;
        int number = 0;
        PageCapture& For(int at, const BitmapInfoHeader& header) {
            if (!page || number != at) {
                page.emplace(header);
                number = at;
            }
            return *page;
        }
    };
    using Strips = std::vector<std::unique_ptr<PackedBand>>;

    // Packed bands that may wait to be sent, and band buffers the library may draw into while
    // earlier ones are packed: the library waits for the next only beyond these.
    static constexpr int kBandsQueued = 4;
    static constexpr int kBandBuffers = 3;

    std::unique_ptr<PackedBand> SparePacked();
    // Packs `band` in strips side by side; a band that cannot be packed gives strips that say
    // why.
    Strips PackStrips(const RasterBand& band, PageAt& packer);
    void PackLent(const RasterBand& band);
    // Hands a page drawn whole in the flip's memory over to the sender; false when the memory
    // could not be exchanged.
    bool HandOver(const RasterBand& band);
    bool SendHanded(const RasterBand& band);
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
    // being drawn. The flip is made, flipped and ended on it too, and kept while the library
    // has freed it (`pageLent_` false) for a raster of the same size; while `handedBusy_`, the
    // sender reads the flip's handed memory and then parks it, and the library waits for that
    // before the next flip.
    std::unique_ptr<std::vector<unsigned char>> lent_;
    PageAt packer_;
    std::unique_ptr<RasterFlip> flip_;
    bool pageLent_ = false;
    bool handedBusy_ = false;
    ForkJoin packers_;
    PageAt handedPacker_;  // the sender's
    // The page being captured band by band, on the sender's thread alone.
    PageAt capture_;
    int failedPage_ = 0;
    bool closing_ = false;
    bool broken_ = false;
    std::thread sender_;
};

}  // namespace common::render
