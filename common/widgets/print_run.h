// TPrintRun: a print run driven from the window without a wait loop. The run's pure loop
// works on a thread of its own, where its output may wait for a slow printer as long as it
// takes; what it shows (the notice, its progress, message boxes) reaches the window as
// queued calls, its progress at most every 20 ms. The user closing the notice or pressing
// Escape on it, or the window calling End, asks the run to end; the loop then leaves between
// two lines or wait slices. Finished follows once the thread is over.
#pragma once

#include "common/print/event_pacer.h"
#include "common/print/print_run.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <string>

class QThread;

namespace common {

class THinweis;
class TPrintRun;

// The run's side of a TPrintRun, handed to the work on its thread: the notice display of a
// program's print environment, with its progress and its messages.
class RunSide : public print::NoticeDisplay {
public:
    void ShowNotice(const print::Notice& notice) override;
    void CloseNotice() override;
    bool EndWanted() override;
    // Keeps `percent` and hands it on when the last value went 20 ms ago (by the run's clock);
    // a value kept is handed on before the notice changes or closes.
    void SetProgress(int percent);
    // Shows an error box at (x, y) and returns once the user has closed it; nothing when the
    // run is to end.
    void ShowError(const std::string& message, int x, int y);

private:
    friend class TPrintRun;
    RunSide(TPrintRun& run, print::MillisecondClock clock);
    void HandOnProgress();

    TPrintRun& run_;
    print::EventPacer pacer_;
};

class TPrintRun : public QObject {
    Q_OBJECT

public:
    // `notice` is the program's one notice window; it must outlive the run object. `clock`
    // paces the progress (tests bring their own).
    explicit TPrintRun(THinweis& notice, print::MillisecondClock clock = print::SteadyMilliseconds,
                       QObject* parent = nullptr);
    // Ends a run still going and waits for its thread.
    ~TPrintRun() override;

    // Starts `work` on a thread of its own; false, and nothing started, while a run goes on.
    // What `work` raises (but RunEnded) is kept for Failure().
    bool Start(std::function<void(RunSide&)> work);
    bool Running() const { return thread_ != nullptr; }
    // Asks the run to end; Finished follows.
    void End();
    // The run was asked to end (by End, or by the user on the notice).
    bool EndRequested() const { return end_; }
    // What the last run raised; null when it ended normally or was ended.
    std::exception_ptr Failure() const { return failure_; }

signals:
    // The run's thread is over, the notice hidden; the window takes the outcome now.
    void Finished();
    // A progress value reached the notice's bar.
    void ProgressShown(int percent);

private:
    friend class RunSide;
    // Runs `call` on the window's thread, in the order of the calls.
    void Post(std::function<void()> call);
    void ThreadEnded();

    THinweis& notice_;
    print::MillisecondClock clock_;
    QThread* thread_ = nullptr;
    std::atomic<bool> end_{false};
    std::exception_ptr failure_;
    // Message boxes asked by the run: the run waits until the box it asked is closed.
    std::mutex mutex_;
    std::condition_variable answered_;
    long long asked_ = 0, closedBoxes_ = 0;
    bool stopping_ = false;  // the run object goes: no box is waited for any more
};

}  // namespace common
