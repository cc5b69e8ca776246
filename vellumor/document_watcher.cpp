/*
 * Turns file system notifications and a one-shot timer into calls of the reload and missing
 * handlers. The three signals lead to Look, which stamps the file and asks decision_ what to do; a
 * wait starts the timer, whose timeout looks again. Watch has to name a file first, as Look
 * returns at once while file_ is empty.
 */
#include "vellumor/document_watcher.h"

#include "platform/application.h"

#include <QFile>
#include <QFileInfo>

namespace vellumor {

DocumentWatcher::DocumentWatcher(QObject* parent)
    : QObject(parent), watcher_(new QFileSystemWatcher(this)), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this,
            platform::Guarded([this] { Look(); }));
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this,
            platform::Guarded([this] { Look(); }));
    connect(timer_, &QTimer::timeout, this, platform::Guarded([this] { Look(); }));
}

void DocumentWatcher::Watch(const std::string& fileName, const FileStamp& loaded) {
    const QString file = QFile::decodeName(fileName.c_str());
    // The same name again keeps the folder watches; only the file itself is added once more below
    // if its watch was lost.
    if (fileName != file_) {
        if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
        if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
        file_ = fileName;
        watcher_->addPath(QFileInfo(file).absolutePath());
        // A link's file may lie in another folder, where it is replaced.
        const QString target = QFileInfo(file).canonicalFilePath();
        // Qt gives an empty canonical path for a file that does not exist, and then only the
        // folder of the name itself is watched.
        if (!target.isEmpty()) {
            const QString folder = QFileInfo(target).absolutePath();
            if (!watcher_->directories().contains(folder)) watcher_->addPath(folder);
        }
    }
    if (!watcher_->files().contains(file)) watcher_->addPath(file);
    timer_->stop();
    decision_.Loaded(loaded);
}

void DocumentWatcher::Look() {
    if (file_.empty()) return;
    // A file that was gone is watched again once it is back.
    const QString file = QFile::decodeName(file_.c_str());
    if (!watcher_->files().contains(file) && QFileInfo::exists(file)) watcher_->addPath(file);
    const ReloadWatch::Decision decision =
        decision_.Observe(ReloadWatch::Clock::now(), StampOf(file_));
    switch (decision.action) {
        case ReloadWatch::Action::Wait:
            // Starting a running timer restarts it, so however many events arrive, one later look
            // at most is pending.
            timer_->start(decision.wait);
            break;
        case ReloadWatch::Action::Reload:
            timer_->stop();
            if (onReload_) onReload_();
            break;
        case ReloadWatch::Action::Missing:
            if (onMissing_) onMissing_(StampOf(file_));
            break;
        case ReloadWatch::Action::None:
            break;
    }
}

}  // namespace vellumor
