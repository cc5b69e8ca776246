// A real X server with a window manager for the tests of real window input: an Xvfb of its
// own (the display it picks told through -displayfd, never a fixed number) and openbox on it,
// both ended with the object. Tools such as xdotool and xprop run against it through Run().
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform::testing {

class ScratchDir;

class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Whether the server and its window manager run; when not, Why() says why (a missing
    // program: the test skips).
    bool Running() const { return !display_.isEmpty(); }
    bool Missing() const { return missing_; }
    const QString& Why() const { return why_; }

    // ":N".
    const QString& Display() const { return display_; }
    // The environment of a program shown on this server (xcb, this display).
    QProcessEnvironment Environment() const;

    // Runs `program` with `args` on this display and waits for it (at most `waitMs`); its
    // standard output, empty when it failed.
    QString Run(const QString& program, const QStringList& args, int waitMs = 30000) const;

    // The programs a test of real input needs besides the server: missing ones, joined.
    static QString MissingTools(const QStringList& tools);

private:
    std::unique_ptr<ScratchDir> home_;  // openbox's configuration and cache
    QProcess xvfb_;
    QProcess wm_;
    QString display_;
    QString why_;
    bool missing_ = false;
};

}  // namespace platform::testing
