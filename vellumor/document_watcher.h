// The open document watched on disk for the window: the file's and its folder's change events
// and a timer feed the reload decision, which says when to read the file again.
#pragma once

#include "vellumor/reload_watch.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <functional>
#include <string>

namespace vellumor {

class DocumentWatcher : public QObject {
public:
    explicit DocumentWatcher(QObject* parent);

    // Watches `fileName`, read as `loaded`; its folder too, since a file replaced by a rename
    // (as editors, LaTeX and groff scripts save) is a new file that the old watch loses.
    void Watch(const std::string& fileName, const FileStamp& loaded);
    // The file was read again as `stamp` (or could not be: it is not tried again until it
    // changes once more).
    void Loaded(const FileStamp& stamp) { decision_.Loaded(stamp); }
    // Raised when the file has changed and been still for a moment.
    void SetOnReload(std::function<void()> handler) { onReload_ = std::move(handler); }
    // Raised when the file has been gone, empty or unreadable for that moment.
    void SetOnMissing(std::function<void(const FileStamp&)> handler) {
        onMissing_ = std::move(handler);
    }

private:
    void Look();

    std::string file_;
    QFileSystemWatcher* watcher_;
    QTimer* timer_;
    ReloadWatch decision_;
    std::function<void()> onReload_;
    std::function<void(const FileStamp&)> onMissing_;
};

}  // namespace vellumor
