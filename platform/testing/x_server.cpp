/*
 * Brings up a private X display in stages: Xvfb starts and reports its display number, openbox
 * starts on that display, and xprop is run repeatedly until the window manager has announced
 * itself. A stage that fails leaves a reason and an empty display name, which is what marks the
 * object as not running. Programs started later get the display through the environment built
 * here.
 */
#include "platform/testing/x_server.h"

#include "platform/process.h"
#include "platform/testing/scratch_dir.h"

#include <QThread>

namespace platform::testing {

QString XServer::MissingTools(const QStringList& tools) {
    QStringList missing;
    for (const QString& tool : tools)
        if (platform::FindProgram(tool.toStdString()).empty()) missing << tool;
    return missing.join(' ');
}

XServer::XServer() : home_(std::make_unique<ScratchDir>()) {
    const QString missing = MissingTools({"Xvfb", "openbox", "xprop"});
    if (!missing.isEmpty()) {
        missing_ = true;
        why_ = "not installed: " + missing;
        return;
    }
    // -displayfd 1: the server writes the number of the display it took to its output.
    xvfb_.setProcessChannelMode(QProcess::SeparateChannels);
    // Without -noreset the server would reset itself whenever its last client disconnects, which a
    // short-lived xprop can be.
    xvfb_.start("Xvfb",
                {"-displayfd", "1", "-screen", "0", "1400x900x24", "-nolisten", "tcp", "-noreset"});
    QByteArray number;
    // The number can arrive in pieces, so only the newline proves it complete: "1" may be the
    // start of "12\n". The 60 seconds apply to each wait, and the wait also ends when the server
    // exits.
    while (!number.contains('\n') && xvfb_.waitForReadyRead(60000))
        number += xvfb_.readAllStandardOutput();
    if (!number.contains('\n')) {
        why_ = "Xvfb did not start: " + QString::fromLocal8Bit(xvfb_.readAllStandardError());
        return;
    }
    const QString display = ":" + QString::fromLatin1(number.trimmed());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    const QString home = QString::fromStdString(home_->path().string());
    // openbox gets the scratch folder as its home, so the user's own configuration cannot change
    // how windows behave in a test.
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_CACHE_HOME", home + "/cache");
    wm_.setProcessEnvironment(env);
    wm_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    wm_.start("openbox", {"--sm-disable"});
    // Until the loop below succeeds this is provisional; the failure path clears it again.
    display_ = display;  // Run() needs it
    // The window manager is there once it has announced itself on the root window.
    for (int i = 0; i < 600; ++i) {
        if (Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id")) return;
        if (wm_.state() == QProcess::NotRunning) break;
        QThread::msleep(50);
    }
    display_.clear();
    why_ = "openbox did not start";
}

XServer::~XServer() {
    // The window manager goes first, while the display it is connected to still exists.
    for (QProcess* p : {&wm_, &xvfb_}) {
        if (p->state() == QProcess::NotRunning) continue;
        p->terminate();
        if (!p->waitForFinished(10000)) {
            p->kill();
            p->waitForFinished(10000);
        }
    }
}

QProcessEnvironment XServer::Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display_);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("WAYLAND_DISPLAY");
    return env;
}

QString XServer::Run(const QString& program, const QStringList& args, int waitMs) const {
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.start(program, args);
    // Only a program that did not start, crashed or ran out of time yields an empty result; a
    // non-zero exit code still returns its output.
    if (!p.waitForFinished(waitMs) || p.exitStatus() != QProcess::NormalExit) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

}  // namespace platform::testing
