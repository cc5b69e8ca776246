// Previews of the sheet's EPS figures for the view: each file rendered by the interpreter in a
// render process of the suite's (this program started in its render mode), one figure at a
// time in the background, at the view's resolution, and kept per file and resolution. The
// view draws what is there and asks again on the next paint; `changed` says when to paint.
#pragma once

#include "collavo/sheet.h"

#include <QImage>
#include <QObject>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace common::render {
class RenderChannel;
class CompressedPage;
}  // namespace common::render

namespace collavo {

class FigurePreviews : public QObject {
    Q_OBJECT

public:
    struct Figure {
        enum class State { Waiting, Ready, Failed } state = State::Waiting;
        QImage image;     // Ready: the box's rectangle at the resolution asked for
        std::string why;  // Failed: what the interpreter said, in a line
    };

    // `program`: the render process's executable (common::render::RenderProcessProgram).
    explicit FigurePreviews(std::string program, QObject* parent = nullptr);
    ~FigurePreviews() override;

    // The figure of `box` at `dpi` dots per inch: at once when rendered (or failed), else
    // Waiting, and then it is asked for. A figure whose raster would be larger than
    // kMaxPixels on a side is rendered at a resolution that keeps it inside.
    const Figure& Find(const TEPSBox& box, double dpi);
    // The resolution Find renders `box` at, for a view of `dpi`.
    static int RenderedDpi(const TEPSBox& box, double dpi);

    // Nothing is waiting to be rendered.
    bool Idle() const { return !busy_ && queue_.empty(); }
    // A figure of `file` at any resolution; nullptr when none was asked for.
    const Figure* AnyOf(const std::string& file) const {
        for (const auto& [key, figure] : figures_)
            if (key.first == file) return &figure;
        return nullptr;
    }

    // Forgets every figure (files may have changed) and stops what is being rendered.
    void Clear();

    static constexpr int kMaxPixels = 3000;
    // Beyond this many bytes of pictures, those of other resolutions are forgotten.
    static constexpr std::size_t kMaxHeldBytes = std::size_t{256} << 20;

signals:
    void changed();

private:
    using Key = std::pair<std::string, int>;  // file, dpi
    void Next();
    void Done(bool ok, const std::string& why);
    void Page(const common::render::CompressedPage& page);

    std::string program_;
    std::unique_ptr<common::render::RenderChannel> channel_;
    int channelDpi_ = 0;
    std::pair<double, double> channelPage_;  // points
    std::map<Key, Figure> figures_;
    std::deque<std::pair<Key, TEPSBox>> queue_;
    bool busy_ = false;
    Key current_;
    QImage page_;
    std::string errors_;
};

}  // namespace collavo
