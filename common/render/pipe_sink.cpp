#include "common/render/pipe_sink.h"

#include <unistd.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace common::render {

namespace {

// Fewer rows or bytes than these a strip are not worth a thread's start. Each thread woken
// also joins the cores that every exchange of page memory must interrupt: a 150 dpi page
// (6 MB) is packed on one thread in a fifth of the time the library takes to draw the next,
// a 600 dpi page (100 MB) in four strips.
constexpr std::size_t kLeastStripRows = 128;
constexpr std::size_t kLeastStripBytes = std::size_t{16} << 20;

}  // namespace

PipeSink::PipeSink(int fd, int packThreads)
    : fd_(fd), packers_(std::max(1, packThreads)), sender_([this] { Send(); }) {}

PipeSink::~PipeSink() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    sender_.join();
}

void PipeSink::Text(Msg stream, std::string_view text) {
    Queue(Item{stream, std::string(text), 0, nullptr, nullptr, std::nullopt});
}

void PipeSink::Input(int len) {
    Queue(Item{Msg::Input, PayloadWriter().Int(len).Bytes(), 0, nullptr, nullptr, std::nullopt});
}

void PipeSink::Size(int width, int height, int raster, unsigned format) {
    Queue(Item{Msg::Size, PayloadWriter().Int(width).Int(height).Int(raster).Int(format).Bytes(), 0,
               nullptr, nullptr, std::nullopt});
}

void PipeSink::Refused(int number, const std::string& why) {
    Queue(Item{Msg::Refused, PayloadWriter().Int(number).Text(why).Bytes(), number, nullptr,
               nullptr, std::nullopt});
}

unsigned char* PipeSink::BandMemory(std::size_t bytes) {
    // Where every core has a process of its own, another thread taking the bands over only
    // moves the work and the rows between caches: the library's thread packs them itself.
    if (packers_.Threads() == 1) return nullptr;
    // Pages drawn in bands from here on: a page raster kept for the next is not.
    if (!pageLent_) flip_.reset();
    // A buffer lent before and not drawn into (its page was left) is lent again.
    if (!lent_) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] {
            return !spareMemory_.empty() || memoryMade_ < kBandBuffers || broken_;
        });
        if (!spareMemory_.empty()) {
            lent_ = std::move(spareMemory_.back());
            spareMemory_.pop_back();
        } else {
            lent_ = std::make_unique<std::vector<unsigned char>>();
            ++memoryMade_;
        }
    }
    if (lent_->size() < bytes) lent_->resize(bytes);
    return lent_->data();
}

unsigned char* PipeSink::PageMemory(std::size_t bytes) {
    // One page raster at a time: the library frees the one it has before it asks anew.
    if (packers_.Threads() == 1 || pageLent_) return nullptr;
    // As it sets a device up the library frees its raster and asks for one of the same size
    // again: the memory freed, its pages already in place, is lent again.
    if (!flip_ || flip_->Size() != bytes) {
        flip_.reset();
        flip_ = RasterFlip::Make(bytes);
        if (!flip_) return nullptr;
    }
    pageLent_ = true;
    return flip_->Drawn();
}

bool PipeSink::FreePageMemory(void* memory) {
    if (!pageLent_ || memory != flip_->Drawn()) return false;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !handedBusy_ || broken_; });
    }
    pageLent_ = false;
    return true;
}

void PipeSink::Band(const RasterBand& band) {
    // Drawn into a buffer of ours: the library draws the next band into another while this one
    // is packed and compressed on the sender's thread.
    if (lent_ && band.bytes == lent_->data()) {
        auto drawn = std::make_unique<DrawnBand>();
        drawn->band = band;
        drawn->memory = std::move(lent_);
        Queue(Item{Msg::Page, {}, band.number, nullptr, std::move(drawn), std::nullopt});
        return;
    }
    if (pageLent_ && !band.kept && HandOver(band)) return;
    PackLent(band);
}

bool PipeSink::HandOver(const RasterBand& band) {
    const unsigned char* drawn = flip_->Drawn();
    const std::size_t rows = static_cast<std::size_t>(std::max(band.rows, 0));
    const std::size_t raster = static_cast<std::size_t>(std::max(band.raster, 0));
    if (band.bytes < drawn || band.bytes >= drawn + flip_->Size()) return false;
    const auto offset = static_cast<std::size_t>(band.bytes - drawn);
    if (rows * raster > flip_->Size() - offset) return false;
    {
        // The page before is read from the memory the library is to draw into next.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !handedBusy_ || broken_; });
    }
    // The library's own data behind the raster (its row pointers) stays under it.
    if (!flip_->Flip(offset + rows * raster)) return false;
    RasterBand handed = band;
    handed.bytes = flip_->Handed() + offset;
    std::lock_guard lock(mutex_);
    handedBusy_ = true;
    items_.push_back(Item{Msg::Page, {}, band.number, nullptr, nullptr, handed});
    changed_.notify_all();
    return true;
}

std::unique_ptr<PipeSink::PackedBand> PipeSink::SparePacked() {
    std::lock_guard lock(mutex_);
    if (sparePacked_.empty()) return std::make_unique<PackedBand>();
    std::unique_ptr<PackedBand> packed = std::move(sparePacked_.back());
    sparePacked_.pop_back();
    return packed;
}

PipeSink::Strips PipeSink::PackStrips(const RasterBand& band, PageAt& packer) {
    // Into buffers an eighth of the size or less for text, in strips side by side where
    // threads are given for it; the compression runs on the sender's thread.
    const int rows = band.rows;
    const auto height = static_cast<std::size_t>(std::max(rows, 0));
    const std::size_t bytes = height * static_cast<std::size_t>(std::max(band.raster, 0));
    const std::size_t worth = std::min(height / kLeastStripRows, bytes / kLeastStripBytes + 1);
    const int strips = static_cast<int>(
        std::clamp<std::size_t>(worth, 1, static_cast<std::size_t>(packers_.Threads())));
    Strips packed(static_cast<std::size_t>(strips));
    for (std::unique_ptr<PackedBand>& strip : packed) {
        strip = SparePacked();
        strip->number = band.number;
        strip->header = band.header;
        strip->last = false;
        strip->failure.clear();
    }
    packed.back()->last = band.last;
    std::string failure;
    const PageCapture* capture = nullptr;
    try {
        capture = &packer.For(band.number, band.header);
        if (band.bytes == nullptr || (rows > 0 && band.raster < capture->SourceRowBytes()))
            throw std::runtime_error("The page raster is not usable");
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!failure.empty()) {
        for (std::unique_ptr<PackedBand>& strip : packed) strip->failure = failure;
        return packed;
    }
    const std::ptrdiff_t raster = band.raster;
    const std::ptrdiff_t stride = band.bottomFirst ? -raster : raster;
    const unsigned char* top = band.bytes + (band.bottomFirst ? (rows - 1) * raster : 0);
    packers_.Run(strips, [&](int k) {
        const int first = static_cast<int>(static_cast<long long>(rows) * k / strips);
        const int end = static_cast<int>(static_cast<long long>(rows) * (k + 1) / strips);
        PackedBand& strip = *packed[static_cast<std::size_t>(k)];
        try {
            capture->Pack(top + first * stride, stride, end - first, strip.rows);
        } catch (const std::exception& error) {
            strip.failure = error.what();
        }
    });
    return packed;
}

void PipeSink::PackLent(const RasterBand& band) {
    // The library's own raster, lent until this returns: packed here, while the rows it has
    // just drawn are still in the cache.
    Strips packed = PackStrips(band, packer_);
    std::unique_lock lock(mutex_);
    // A few bands may wait; the library waits for the next.
    changed_.wait(lock, [this] { return bandsQueued_ < kBandsQueued || broken_; });
    for (std::unique_ptr<PackedBand>& strip : packed) {
        ++bandsQueued_;
        const int number = strip->number;
        items_.push_back(Item{Msg::Page, {}, number, std::move(strip), nullptr, std::nullopt});
    }
    changed_.notify_all();
}

void PipeSink::Reply(Msg type, const std::string& payload) {
    // Not waited for: the library goes on with the next request while the sender still takes
    // the last page over (the host sends it ahead, see RenderChannel).
    Queue(Item{type, payload, 0, nullptr, nullptr, std::nullopt});
}

bool PipeSink::Capture(int number, const BitmapInfoHeader& header, bool last,
                       const std::function<void(PageCapture&)>& add) {
    if (number == failedPage_) return true;
    try {
        PageCapture& capture = capture_.For(number, header);
        add(capture);
        if (!last) return true;
        if (!capture.Complete()) throw std::runtime_error("The page raster is not usable");
        std::string payload = PayloadWriter().Int(number).Bytes();
        capture.Take().Serialise(payload);
        capture_.page.reset();
        return SendMessage(fd_, Msg::Page, payload);
    } catch (const std::exception& error) {
        capture_.page.reset();
        failedPage_ = number;
        return SendMessage(fd_, Msg::Refused,
                           PayloadWriter().Int(number).Text(error.what()).Bytes());
    }
}

bool PipeSink::SendPacked(const PackedBand& band) {
    return Capture(band.number, band.header, band.last, [&band](PageCapture& capture) {
        if (!band.failure.empty()) throw std::runtime_error(band.failure);
        capture.AddPacked(band.rows);
    });
}

bool PipeSink::SendDrawn(const DrawnBand& drawn) {
    const RasterBand& band = drawn.band;
    return Capture(band.number, band.header, band.last, [&band](PageCapture& capture) {
        const std::ptrdiff_t raster = band.raster;
        if (band.rows > 0 && raster < capture.SourceRowBytes())
            throw std::runtime_error("The page raster is not usable");
        const unsigned char* top = band.bytes + (band.bottomFirst ? (band.rows - 1) * raster : 0);
        capture.Add(top, band.bottomFirst ? -raster : raster, band.rows);
    });
}

bool PipeSink::SendHanded(const RasterBand& band) {
    // The packed strips are the sender's own: the library may flip the memory back as soon as
    // they are packed.
    Strips packed = PackStrips(band, handedPacker_);
    flip_->Park();
    {
        std::lock_guard lock(mutex_);
        handedBusy_ = false;
    }
    changed_.notify_all();
    bool sent = true;
    for (const std::unique_ptr<PackedBand>& strip : packed) sent = sent && SendPacked(*strip);
    std::lock_guard lock(mutex_);
    for (std::unique_ptr<PackedBand>& strip : packed) sparePacked_.push_back(std::move(strip));
    return sent;
}

void PipeSink::Queue(Item item) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
    changed_.notify_all();
}

void PipeSink::Send() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !items_.empty() || closing_; });
        if (items_.empty()) return;
        Item& item = items_.front();
        lock.unlock();
        bool sent = true;
        if (item.packed) {
            sent = SendPacked(*item.packed);
        } else if (item.drawn) {
            sent = SendDrawn(*item.drawn);
        } else if (item.handed) {
            sent = SendHanded(*item.handed);
        } else {
            // A refusal ends the page captured so far.
            if (item.type == Msg::Refused && capture_.page && capture_.number == item.number)
                capture_.page.reset();
            sent = SendMessage(fd_, item.type, item.payload);
        }
        lock.lock();
        if (!sent) broken_ = true;
        Item& done = items_.front();
        if (done.packed) {
            --bandsQueued_;
            sparePacked_.push_back(std::move(done.packed));
        }
        if (done.drawn) spareMemory_.push_back(std::move(done.drawn->memory));
        items_.pop_front();
        changed_.notify_all();
        if (broken_) _exit(1);  // the host program is gone: nobody wants the rest
    }
}

}  // namespace common::render
