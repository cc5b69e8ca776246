/*
 * Runs a job on a worker thread while the notice and the message boxes stay on the thread of
 * TPrintRun. The job reaches them through RunSide, whose calls Post queues in order; only
 * ShowError waits for its answer. end_ asks the job to stop, and mutex_ guards the counts of boxes
 * asked for and closed, and stopping_. A run goes from Start through ThreadEnded to Finished.
 */
#include "common/widgets/print_run.h"

#include "common/widgets/messages.h"
#include "common/widgets/notice_window.h"

#include <QFile>
#include <QMetaObject>
#include <QThread>

#include <utility>

namespace common {

namespace {

// Texts of the pure code are the system's bytes (file names in them are UTF-8 here).
QString Shown(const std::string& bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace

RunSide::RunSide(TPrintRun& run, print::MillisecondClock clock)
    : run_(run), pacer_(std::move(clock)) {}

bool RunSide::EndWanted() {
    return run_.end_;
}

void RunSide::HandOnProgress() {
    if (const std::optional<int> percent = pacer_.TakeProgress()) {
        TPrintRun& run = run_;
        const int value = *percent;
        run_.Post([&run, value] {
            run.notice_.SetProgress(value);
            emit run.ProgressShown(value);
        });
    }
}

void RunSide::SetProgress(int percent) {
    // The bar repaints on every value it takes, so values reach it at most every 20 ms.
    pacer_.Progress(percent);
    if (pacer_.Due()) HandOnProgress();
}

void RunSide::ShowNotice(const print::Notice& n) {
    // Queued first, so a value still held back reaches the bar before the notice changes.
    HandOnProgress();
    THinweis& notice = run_.notice_;
    std::atomic<bool>& end = run_.end_;
    run_.Post([&notice, &end, n] {
        // A notice the user closed to end the run does not come back for the next file.
        if (end) return;
        notice.ShowNotice(Shown(n.text), 0, Qt::AlignHCenter, n.progress, Shown(n.desc),
                          Shown(n.suffix), Shown(n.caption), Shown(n.prompt), n.x, n.y);
    });
}

void RunSide::CloseNotice() {
    HandOnProgress();
    THinweis& notice = run_.notice_;
    run_.Post([&notice] { notice.Close(); });
}

void RunSide::ShowError(const std::string& message, int x, int y) {
    TPrintRun& run = run_;
    std::unique_lock<std::mutex> lock(run.mutex_);
    if (run.stopping_ || run.end_) return;
    const long long box = ++run.asked_;
    run.Post([&run, message, x, y] {
        if (!run.end_)
            ErrorDlgAt(Shown(message), platform::MsgType::Error, platform::MsgButtons::Ok, 0, x, y);
        const std::lock_guard<std::mutex> done(run.mutex_);
        // Counted even when the box was skipped, or the worker waiting in ShowError would not
        // wake.
        ++run.closedBoxes_;
        run.answered_.notify_all();
    });
    run.answered_.wait(lock, [&] { return run.closedBoxes_ >= box || run.stopping_; });
}

TPrintRun::TPrintRun(THinweis& notice, print::MillisecondClock clock, QObject* parent)
    : QObject(parent), notice_(notice), clock_(std::move(clock)) {
    connect(&notice_, &THinweis::EndRequest, this, [this] {
        if (Running()) End();
    });
}

TPrintRun::~TPrintRun() {
    if (!thread_) return;
    End();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // The wait below blocks this thread, so a box still queued cannot be shown; without
        // stopping_ a worker waiting in ShowError would keep wait() from returning.
        stopping_ = true;
        answered_.notify_all();
    }
    thread_->wait();
    delete thread_;
}

bool TPrintRun::Start(std::function<void(RunSide&)> work) {
    // thread_ stays set until ThreadEnded has run, so no second run starts between the job's end
    // and the clean-up.
    if (thread_) return false;
    end_ = false;
    failure_ = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        asked_ = closedBoxes_ = 0;
        stopping_ = false;
    }
    thread_ = QThread::create([this, work = std::move(work)] {
        RunSide side(*this, clock_);
        try {
            work(side);
        } catch (const print::RunEnded&) {
            // ended by the user: nothing to report
        } catch (...) {
            // Kept here, because an exception leaving the thread function would end the program.
            failure_ = std::current_exception();
        }
    });
    connect(thread_, &QThread::finished, this, &TPrintRun::ThreadEnded, Qt::QueuedConnection);
    thread_->start();
    return true;
}

void TPrintRun::End() {
    end_ = true;
}

void TPrintRun::Post(std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void TPrintRun::ThreadEnded() {
    if (!thread_) return;
    // finished is sent shortly before the thread has really ended, and a running QThread must not
    // be deleted. thread_ is null before Finished goes out, so its handler can call Start again.
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    notice_.Close();
    emit Finished();
}

}  // namespace common
