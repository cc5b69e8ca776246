/*
 * Renders EPS figures to images in a separate interpreter process and keeps the results by file
 * name and resolution. Find answers at once from the kept figures or enters a new one in the
 * queue; Next takes queued figures one at a time, builds the PostScript job and sends it to the
 * channel. The channel's signals bring back the page, error texts and the end of the run, and Done
 * stores the outcome, emits changed() and schedules Next again. busy_ and current_ tie an incoming
 * result to its figure.
 */
#include "collavo/figure_previews.h"

#include "collavo/eps_file.h"
#include "common/render/interpreter_args.h"
#include "common/render/page_store.h"
#include "common/render/render_channel.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <exception>

namespace collavo {

namespace {

std::string Number(double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", x);
    return buf;
}

// The first line the interpreter wrote that says what went wrong ("Error: /undefined in x",
// "Unrecoverable error: undefined in x"), shortened for a label.
std::string FirstErrorLine(const std::string& errors) {
    std::size_t from = 0;
    while (from < errors.size()) {
        std::size_t end = errors.find('\n', from);
        if (end == std::string::npos) end = errors.size();
        std::string line = errors.substr(from, end - from);
        // Leaving out the first letter matches both "Error" and "error".
        if (line.find("rror") != std::string::npos) {
            if (line.size() > 60) line = line.substr(0, 60) + "...";
            return line;
        }
        from = end + 1;
    }
    return "Fehler beim Zeichnen";
}

}  // namespace

FigurePreviews::FigurePreviews(std::string program, QObject* parent)
    : QObject(parent), program_(std::move(program)) {}

FigurePreviews::~FigurePreviews() {
    if (channel_) channel_->Kill();
}

int FigurePreviews::RenderedDpi(const TEPSBox& box, double dpi) {
    const double sidePt = std::max(box.XSize, box.YSize) * kPointsPerCm;
    double d = dpi;
    // Limits the longer side to kMaxPixels: a side of 720 points is 10 inches, so the resolution
    // is at most a tenth of kMaxPixels. A box without size skips this limit but not the 2400 dpi
    // one below.
    if (sidePt > 0) d = std::min(d, kMaxPixels * 72.0 / sidePt);
    return std::max(1, static_cast<int>(std::lround(std::min(d, 2400.0))));
}

const FigurePreviews::Figure& FigurePreviews::Find(const TEPSBox& box, double dpi) {
    // The key uses the rounded, limited resolution, so zooms that come to the same whole dpi share
    // one picture.
    const Key key{box.Name, RenderedDpi(box, dpi)};
    const auto found = figures_.find(key);
    if (found != figures_.end()) return found->second;
    // Pictures of other zooms go first when the kept ones grow large.
    std::size_t held = 0;
    for (const auto& [k, f] : figures_) held += static_cast<std::size_t>(f.image.sizeInBytes());
    if (held > kMaxHeldBytes) {
        // Figures of the wanted resolution stay even above the limit. The one being rendered stays
        // too, because Done looks it up to store its picture.
        for (auto it = figures_.begin(); it != figures_.end();)
            it = it->first.second != key.second && it->first != current_ ? figures_.erase(it)
                                                                         : std::next(it);
    }
    Figure& figure = figures_[key];
    queue_.emplace_back(key, box);
    // Queued, so that Find returns before a file is opened or a process started; the caller gets
    // the entry without a picture and hears of the result through changed().
    QMetaObject::invokeMethod(this, &FigurePreviews::Next, Qt::QueuedConnection);
    return figure;
}

void FigurePreviews::Clear() {
    figures_.clear();
    queue_.clear();
    if (channel_) {
        channel_->Kill();
        // Released before deletion, so a late signal from this channel no longer matches channel_
        // in the handlers that compare the two.
        channel_.release()->deleteLater();
    }
    busy_ = false;
}

void FigurePreviews::Next() {
    while (!busy_ && !queue_.empty()) {
        // The binding copies the entry, so key and box outlive the pop_front that follows.
        const auto [key, box] = queue_.front();
        queue_.pop_front();
        if (figures_.find(key) == figures_.end()) continue;  // cleared meanwhile
        current_ = key;
        // The figure's bytes, with its bounding box's corner at the page corner and the page
        // the size of the box; the page operators do nothing, the page comes once at the end.
        std::string bytes;
        EpsBounds bounds;
        try {
            EpsFile eps;
            if (!eps.Open(box.Name)) {
                // Done leaves busy_ false, so the loop goes on with the next queued figure after a
                // file that cannot be used.
                Done(false, "nicht gefunden");
                continue;
            }
            if (!eps.StartsAsPostScript()) {
                Done(false, "kein PostScript");
                continue;
            }
            bounds = ReadEpsBounds(eps, {box.XSize, box.YSize});
            bytes = eps.ReadAll();
        } catch (const std::exception&) {
            Done(false, "nicht lesbar");
            continue;
        }
        // Rounded up so that the page is never smaller than the box: 100.2 points become 101. An
        // empty box still gets a page of one point.
        const double w = std::max(1.0, std::ceil(box.XSize * kPointsPerCm));
        const double h = std::max(1.0, std::ceil(box.YSize * kPointsPerCm));
        // The page size is set before the save, so the restore at the end does not undo it. The
        // replaced operators live in a dictionary of their own, where the figure finds them first.
        // A box corner at 10 20 gives "-10.0000 -20.0000 translate", which moves it to the page
        // corner.
        std::string run = "<< /PageSize [" + Number(w) + " " + Number(h) +
                          "] >> setpagedevice userdict /CollavoPreviewSave save put\n"
                          "40 dict begin /showpage {} def /copypage {} def /erasepage {} def "
                          "/setpagedevice {pop} def /quit {} def /exitserver {pop} def\n" +
                          Number(-bounds.llx) + " " + Number(-bounds.lly) + " translate\n";
        run += bytes;
        // The leading newline keeps these operators out of a comment that ends the figure without
        // a line break. Both stacks are cleared first, since restore fails while they hold
        // composite objects newer than the save. With the private dictionary gone, showpage is the
        // real operator again and puts out the page.
        run += "\ncleardictstack clear userdict /CollavoPreviewSave get restore showpage\n";
        try {
            // A process renders pages of one size at one resolution: the render service
            // gives no usable raster for a page whose size differs from the one before.
            const std::pair<double, double> pageSize{w, h};
            if (!channel_ || channelDpi_ != key.second || channelPage_ != pageSize) {
                if (channel_) {
                    channel_->Kill();
                    channel_.release()->deleteLater();
                }
                common::render::RenderLimits limits;
                limits.memoryBytes = std::uint64_t{1024} << 20;
                channel_ = std::make_unique<common::render::RenderChannel>(program_, limits);
                channelDpi_ = key.second;
                channelPage_ = pageSize;
                // The handlers below capture this pointer to tell whether an answer belongs to the
                // channel in use or to one already replaced.
                auto* channel = channel_.get();
                connect(channel, &common::render::RenderChannel::page, this,
                        [this](int, const common::render::CompressedPage& page) { Page(page); });
                connect(channel, &common::render::RenderChannel::text, this,
                        [this](common::render::Msg, const std::string& text) {
                            // The interpreter reports errors on its standard output.
                            if (errors_.size() < 65536) errors_ += text;
                        });
                connect(channel, &common::render::RenderChannel::refused, this,
                        [this](int, const std::string& why) { errors_ += "Error: " + why + "\n"; });
                // Success of the first two requests needs no action, as the run is still to be
                // answered. A run counts as good when its code is 0 and a page has arrived;
                // without a page it fails even with code 0.
                connect(channel, &common::render::RenderChannel::answered, this,
                        [this, channel](common::render::Msg request, int code, int,
                                        const std::string& failure) {
                            if (channel != channel_.get() || !busy_) return;
                            if (request == common::render::Msg::Created && code != 0)
                                Done(false, failure.empty() ? "Interpreter fehlt" : failure);
                            else if (request == common::render::Msg::Inited && code != 0)
                                Done(false, FirstErrorLine(errors_));
                            else if (request == common::render::Msg::Ran)
                                Done(code == 0 && !page_.isNull(), FirstErrorLine(errors_));
                        });
                connect(channel, &common::render::RenderChannel::ended, this,
                        [this, channel](const std::string& how) {
                            if (channel == channel_.get() && busy_)
                                Done(false, "Interpreter beendet: " + how);
                        });
                common::render::RenderSettings settings;
                settings.resolution = key.second;
                // Plain rendering: the service's supersampled one came out distorted for
                // small pages such as a figure's.
                settings.antialias = false;
                channel_->Init(common::render::InterpreterArguments(program_, settings));
            }
            // Leftovers of the previous figure must go before the run, since Page accepts a
            // picture while page_ is null and the error label is taken from errors_.
            page_ = QImage();
            errors_.clear();
            busy_ = true;
            channel_->RunBytes(run, 1);
        } catch (const std::exception& e) {
            // With the channel gone, Done skips its own clean-up and just records the failure and
            // frees busy_.
            channel_.reset();
            Done(false, e.what());
        }
    }
}

void FigurePreviews::Page(const common::render::CompressedPage& page) {
    // The first page of a run is kept and further ones are ignored.
    if (busy_ && page_.isNull()) page_ = page.Expand();
}

void FigurePreviews::Done(bool ok, const std::string& why) {
    // The entry can be missing when the figures were cleared meanwhile; the result is then
    // dropped. A failed figure keeps its entry, so Find returns the failure instead of queueing it
    // again.
    const auto found = figures_.find(current_);
    if (found != figures_.end()) {
        Figure& figure = found->second;
        figure.state = ok ? Figure::State::Ready : Figure::State::Failed;
        if (ok) figure.image = page_;
        if (!ok) figure.why = why;
    }
    page_ = QImage();
    // After a failure the interpreter's state is not to be trusted: the next figure gets a
    // process of its own.
    if (!ok && channel_) {
        channel_->Kill();
        // Done may be running inside a signal of this very channel, so deleting it at once would
        // destroy the sender under its own call.
        channel_.release()->deleteLater();
    }
    busy_ = false;
    emit changed();
    QMetaObject::invokeMethod(this, &FigurePreviews::Next, Qt::QueuedConnection);
}

}  // namespace collavo
