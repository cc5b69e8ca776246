// The spooler's queues as a print output: their names, and a job sent to one raw, so that a
// PostScript printer gets the document's own bytes. Through libcups (the server it is set
// to, e.g. by CUPS_SERVER); a queue's name is only ever a name, never an option.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace common::print {

// The queues of the spooler, sorted, without instances; empty when there is none or no
// spooler.
std::vector<std::string> QueueNames();

// Why `name` can't be a queue's name (empty, blanks, control characters, "/" or "#", longer
// than 127 bytes), as a sentence for the user; empty when it can.
std::string QueueNameProblem(const std::string& name);

// One raw job on a queue: Start creates it, Write hands on its bytes, Finish ends it; Cancel
// drops a job that was started. Each step raises std::runtime_error with a message for the
// user that names the queue and says what the spooler said. Not copyable; a job neither
// finished nor cancelled is cancelled when the object goes.
class QueueJob {
public:
    QueueJob(std::string queue, std::string title, int copies = 1);
    ~QueueJob();
    QueueJob(const QueueJob&) = delete;
    QueueJob& operator=(const QueueJob&) = delete;

    void Start();
    void Write(std::string_view bytes);
    // Returns the spooler's job id.
    int Finish();
    void Cancel();

private:
    [[noreturn]] void Fail(const std::string& step);

    struct Connection;
    std::string queue_;
    std::string title_;
    int copies_;
    int id_ = 0;
    bool open_ = false;  // a document is being sent
    std::unique_ptr<Connection> http_;
};

}  // namespace common::print
