// TGhostScript's open document: the page index, the render pool and the held pages, driven
// by the pool's events.
#include "vellumor/ghostscript.h"

#include "common/render/interpreter_args.h"
#include "vellumor/eps_crop.h"
#include "vellumor/page_cache.h"
#include "vellumor/render_pool.h"
#include "vellumor/unpacked_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace vellumor {

namespace {

// The neighbours rendered after the page shown, in this order.
constexpr int kAround[] = {0, 1, -1, 2, 3, -2};

}  // namespace

void TGhostScript::OpenDocument(const std::string& fileName, bool sequential) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path path = fileName.empty() ? fs::path() : fs::absolute(fs::path(fileName), error);
    if (fileName.empty() || error || !fs::exists(path, error))
        throw std::runtime_error("File " + fileName + " does not exist.");
    if (fs::is_directory(path, error))
        throw std::runtime_error(fileName + " is a folder, not a document.");
    // A compressed document (x.ps.gz) is read from its unpacked copy. Unpacked first: one that
    // cannot be unpacked leaves the document shown as it is.
    auto unpacked = std::make_unique<UnpackedFile>(path.lexically_normal().string(), unpackedCap_);
    if (!unpacked->Unpacked() && ReadAgain(unpacked->Path(), sequential)) {
        unpacked_ = std::move(unpacked);
        return;
    }
    Stop();
    JoinIndexing();
    ++generation_;
    indexing_ = false;
    pool_.reset();
    cache_.reset();
    index_.reset();
    ClearPages();
    note_.clear();
    lead_.clear();
    failed_ = false;
    awaited_ = 0;
    progressDone_ = progressAsked_ = 0;
    unpacked_ = std::move(unpacked);
    documentFile_ = unpacked_->Path();
    const std::uintmax_t size = fs::file_size(fs::path(documentFile_), error);
    if (sequential || error || size <= indexInBackgroundAbove_) {
        Indexed(generation_, IndexOf(documentFile_), sequential);
        return;
    }
    // A long document is indexed beside the start of its first render process: both take
    // about as long, and the first page needs both.
    const int generation = ++generation_;
    indexing_ = true;
    // The start of the file says whether it is an EPS file, whose page is its box.
    const common::postscript::DocumentIndex start = IndexOfStart(documentFile_);
    lead_ = EpsCropLead(start);
    StartPool(PoolMode::LayoutToCome);
    // Page 1 needs only the sections before page 2, which the start of the file holds: it
    // is rendered while the rest is indexed, and shown with the page count.
    earlyPage_.reset();
    earlyMismatch_ = false;
    if (const std::optional<PageLayoutOfFile> early = EarlyLayout(start)) {
        pool_->SetLayout(*early);
        pool_->Want({1});
    }
    QObject* receiver = indexReceiver_.get();
    const std::string file = documentFile_;
    indexThread_ = std::thread([this, receiver, generation, file] {
        auto index = std::make_shared<common::postscript::DocumentIndex>(IndexOf(file));
        QMetaObject::invokeMethod(
            receiver, [this, generation, index] { Indexed(generation, std::move(*index), false); },
            Qt::QueuedConnection);
    });
}

bool TGhostScript::ReadAgain(const std::string& file, bool sequential) {
    // The processes have run the file's prolog and setup; their start is most of the time a
    // page takes, and a document being written changes its pages far more often than those.
    if (sequential || !pool_ || !cache_ || indexing_ || file != documentFile_) return false;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > indexInBackgroundAbove_) return false;
    common::postscript::DocumentIndex index = IndexOf(file);
    if (!index.pageByPage || !pool_->Reopen(file, LayoutOf(index))) return false;
    ++generation_;
    cache_.reset();
    index_.reset();
    ClearPages();
    note_.clear();
    failed_ = false;
    awaited_ = 0;
    progressDone_ = progressAsked_ = 0;
    earlyPage_.reset();
    earlyMismatch_ = false;
    Indexed(generation_, std::move(index), false);
    return true;
}

common::postscript::DocumentIndex TGhostScript::IndexOfStart(const std::string& file) {
    constexpr std::size_t kStart = 1 << 20;
    std::ifstream in(file, std::ios::binary);
    std::string start(kStart, '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(in.gcount()));
    return common::postscript::IndexDocument(start);
}

std::optional<PageLayoutOfFile> TGhostScript::EarlyLayout(
    const common::postscript::DocumentIndex& index) {
    // The sections up to page 1's end are those of the whole document once the start holds
    // the beginning of page 2.
    if (index.dosEps || index.pages.size() < 2) return std::nullopt;
    PageLayoutOfFile layout = LayoutOf(index);
    layout.pages.resize(1);
    return layout;
}

common::postscript::DocumentIndex TGhostScript::IndexOf(const std::string& file) {
    common::postscript::DocumentIndex index;
    try {
        index = common::postscript::IndexFile(file);
    } catch (const std::exception& failure) {
        index.pageByPage = false;
        index.whyNot = failure.what();
    }
    return index;
}

void TGhostScript::Indexed(int generation, common::postscript::DocumentIndex index,
                           bool sequential) {
    if (generation != generation_) return;  // a document opened since
    indexing_ = false;
    index_ = std::make_unique<common::postscript::DocumentIndex>(std::move(index));
    // A process started beside the index keeps the lead it was given from the file's start.
    if (!pool_) lead_ = EpsCropLead(*index_);
    if (!sequential && !index_->pageByPage)
        note_ = index_->whyNot.empty() ? "The document cannot be rendered page by page."
                                       : index_->whyNot;
    const bool byPage = !sequential && index_->pageByPage && !earlyMismatch_;
    if (earlyMismatch_)
        note_ =
            "The pages of this document do not follow its structure comments, so it is "
            "rendered in sequence.";
    if (pool_ && byPage) {
        // The process started beside the index takes its sections now.
        cache_ = std::make_unique<PageCache>(pageBudget_);
        if (earlyPage_) cache_->Put(1, std::move(*earlyPage_));
        earlyPage_.reset();
        pool_->SetLayout(LayoutOf(*index_));
    } else {
        earlyPage_.reset();
        if (pool_) {
            pool_->Stop();
            RetirePool();
        }
        StartPool(byPage ? PoolMode::PageByPage : PoolMode::Sequential);
    }
    if (onIndexed_) onIndexed_();
}

void TGhostScript::JoinIndexing() {
    if (indexThread_.joinable()) indexThread_.join();
}

bool TGhostScript::PageByPage() const {
    return cache_ != nullptr;
}

std::vector<std::string> TGhostScript::PageLabels() const {
    std::vector<std::string> labels;
    if (!cache_ || !index_) return labels;
    labels.reserve(index_->pages.size());
    for (const common::postscript::PageEntry& page : index_->pages) labels.push_back(page.label);
    return labels;
}

bool TGhostScript::Busy() const {
    return indexing_ || (pool_ && !pool_->Idle());
}

std::vector<pid_t> TGhostScript::DocumentPids() const {
    return pool_ ? pool_->Pids() : std::vector<pid_t>();
}

PoolOptions TGhostScript::RenderOptions() const {
    PoolOptions options;
    options.program = RendererProgram();
    options.limits = limits_;
    common::render::RenderSettings settings;
    settings.resolution = resolution_;
    settings.screenDepth = screenDepth_;
    settings.antialias = antialias_;
    options.arguments = common::render::InterpreterArguments(options.program, settings);
    options.reduce = common::render::ReduceFactor(settings);
    return options;
}

void TGhostScript::StartPool(PoolMode mode) {
    const bool sequential = mode == PoolMode::Sequential;
    PoolOptions options = RenderOptions();
    options.processes = processes_ > 0 ? processes_ : CoreCount();
    options.lead = lead_;
    // In sequence the whole document runs in one process, however long: the spare stays for
    // the next document.
    if (!sequential && spare_ && keepSpare_) {
        options.spare = spare_.get();
        spareOffered_ = true;
    }
    renderedDpi_ = resolution_;
    progressDone_ = progressAsked_ = 0;
    failed_ = false;
    if (sequential) {
        cache_.reset();
        pool_ = std::make_unique<RenderPool>(documentFile_, options);
    } else if (mode == PoolMode::LayoutToCome) {
        pool_ = std::make_unique<RenderPool>(documentFile_, RenderPool::LayoutToCome{}, options);
    } else {
        if (!cache_) cache_ = std::make_unique<PageCache>(pageBudget_);
        pool_ = std::make_unique<RenderPool>(documentFile_, LayoutOf(*index_), options);
    }
    RenderPool* pool = pool_.get();
    QObject::connect(pool, &RenderPool::text, pool,
                     [this](common::render::Msg stream, const std::string& text) {
                         if (stream == common::render::Msg::Output)
                             OutputCallback(this, text.data(), static_cast<int>(text.size()));
                         else
                             ErrorCallback(this, text.data(), static_cast<int>(text.size()));
                     });
    QObject::connect(pool, &RenderPool::input, pool, [this](int len) {
        if (state_.onInput) {
            std::string text;
            state_.onInput(text, len);
        }
    });
    QObject::connect(pool, &RenderPool::page, pool,
                     [this](int number, const common::render::CompressedPage& page) {
                         if (indexing_) {
                             // Page 1, rendered while the index is still being made.
                             if (number == 1) earlyPage_ = page;
                             return;
                         }
                         ++progressDone_;
                         if (!cache_) progressAsked_ = std::max(progressAsked_, number);
                         TakePage(number, page);
                         // The page shown gets its picture, the one waited for is shown.
                         const bool awaited = number == awaited_;
                         if (awaited) awaited_ = 0;
                         if (viewBitmap_ && (awaited || number == currentPage_)) ShowPage(number);
                         if (state_.onPageGenerated) state_.onPageGenerated(number);
                         Progressed();
                     });
    QObject::connect(pool, &RenderPool::refused, pool, [this](int number, const std::string& why) {
        if (indexing_) return;  // page 1 is rendered again once the index is there
        ++progressDone_;
        TakeRefusal(number, why);
        if (number == currentPage_ && viewBitmap_) ShowPage(number);
        if (state_.onPageGenerated) state_.onPageGenerated(number);
        Progressed();
    });
    QObject::connect(pool, &RenderPool::mismatch, pool, [this](int) {
        if (indexing_) {
            earlyMismatch_ = true;  // decided when the index is there
            return;
        }
        // The structure lies: the whole document runs in sequence, the page shown is taken up
        // again when it arrives.
        note_ =
            "The pages of this document do not follow its structure comments, so it is "
            "rendered in sequence.";
        const int shown = currentPage_;
        RetirePool();
        cache_.reset();
        ClearPages();
        awaited_ = std::max(1, shown);
        StartPool(PoolMode::Sequential);
        Progressed();
    });
    QObject::connect(pool, &RenderPool::failed, pool,
                     [this](const std::string& message) { PoolFailed(message); });
    QObject::connect(pool, &RenderPool::finished, pool, [this](bool done) {
        if (indexing_) return;  // only page 1 was asked for, before the index
        if (!cache_) {
            if (state_.replacing) {
                state_.pageList.Truncate(static_cast<std::size_t>(state_.pagesDone));
                state_.replacing = false;
            }
            awaited_ = 0;
            progressDone_ = progressAsked_ = 0;
            Progressed();
            if (onDocumentEnd_) onDocumentEnd_(done && !failed_, std::string());
            return;
        }
        progressDone_ = progressAsked_ = 0;
        Progressed();
    });
    if (!sequential && currentPage_ > 0) WantAround(currentPage_);
}

void TGhostScript::PoolFailed(const std::string& message) {
    failed_ = true;
    std::string text = message + "\n";
    ErrorCallback(this, text.data(), static_cast<int>(text.size()));
    if (cache_) return;  // page by page only that page is lost; it is refused
    state_.replacing = false;
    awaited_ = 0;
    progressDone_ = progressAsked_ = 0;
    Progressed();
    if (onDocumentEnd_) onDocumentEnd_(false, message);
}

void TGhostScript::WantAround(int page) {
    if (!pool_ || !cache_) return;
    std::vector<int> wanted;
    // The page shown alone first: its neighbours' processes would only slow it down; they
    // are asked for once it is there.
    const bool shownHeld = cache_->Has(page);
    for (int step : kAround) {
        const int n = page + step;
        if (n >= 1 && n <= PageCount() && !cache_->Has(n)) wanted.push_back(n);
        if (!shownHeld) break;
    }
    const int before = pool_->Outstanding();
    pool_->Want(wanted);
    const int now = pool_->Outstanding();
    if (before == 0) progressDone_ = progressAsked_ = 0;
    progressAsked_ = std::max(progressAsked_, progressDone_ + now);
    Progressed();
}

void TGhostScript::RetirePool() {
    // Deleted later: this may run inside one of the pool's signals; the component's receiver
    // deletes it at the latest, should no event loop run again.
    pool_->setParent(indexReceiver_.get());
    pool_.release()->deleteLater();
}

void TGhostScript::Progressed() {
    if (onProgress_) onProgress_();
}

void TGhostScript::RenderShownAgain() {
    if (!pool_ && documentFile_.empty()) return;
    const bool sequential = !cache_;
    if (pool_) {
        pool_->Stop();
        RetirePool();
    }
    if (sequential) {
        ReplacePages();
        awaited_ = 0;
    } else {
        cache_->Clear();  // pictures at the old settings; the one shown stays on screen
    }
    StartPool(sequential ? PoolMode::Sequential : PoolMode::PageByPage);
}

void TGhostScript::Stop() {
    if (!pool_) return;
    pool_->Stop();
    if (state_.replacing && !cache_) {
        state_.pageList.Truncate(std::max<std::size_t>(static_cast<std::size_t>(state_.pagesDone),
                                                       state_.pageList.Count()));
        state_.replacing = false;
    }
    awaited_ = 0;
    progressDone_ = progressAsked_ = 0;
    Progressed();
    SpareAgain();  // nothing renders now, so nothing to compete with
}

}  // namespace vellumor
