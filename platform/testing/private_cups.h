// A cupsd of a test's own: private configuration, spool and socket (so it runs beside other
// tests and needs no rights), with queues whose back end writes each job into a file of the
// folder, whole or not at all, to be read back afterwards.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform::testing {

class PrivateCups {
public:
    // Starts cupsd and waits until it answers; Ok() tells whether it did.
    PrivateCups();
    // Stops cupsd and removes its folder.
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    bool Ok() const { return why_.empty(); }
    const std::string& Why() const { return why_; }
    std::string Socket() const { return dir_ + "/sock"; }
    // "CUPS_SERVER=<socket>" for the environment of a program that is to print here.
    std::string ServerVariable() const { return "CUPS_SERVER=" + Socket(); }
    // Where the queue made by AddQueue(name, file) writes its jobs.
    std::string Out(const std::string& file) const { return dir_ + "/out/" + file; }

    // A raw queue that writes every job into Out(file), replacing the one before; false
    // when lpadmin refused it.
    bool AddQueue(const std::string& name, const std::string& file);
    // Runs a CUPS tool (lpadmin, cupsreject, lpstat ...) against this cupsd; its exit status.
    int Tool(const std::vector<std::string>& argv) const;

    // Waits until `file` holds a whole job (the back end moves it into place), at most
    // `seconds`; false when none came.
    static bool WaitFor(const std::string& file, int seconds = 30);

private:
    void Start();

    std::string dir_;
    std::string why_;
    pid_t pid_ = -1;
};

}  // namespace platform::testing
