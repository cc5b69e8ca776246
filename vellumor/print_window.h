// File > Print of the page window: asks with the print dialog, then makes and sends the job
// on a thread of its own (the shared print run), with the notice showing its progress, so
// the window goes on while a slow printer takes the job. Failures come in an error box.
#pragma once

#include "vellumor/print_job.h"

#include <QObject>

#include <memory>
#include <string>

class QWidget;

namespace common {
class THinweis;
class TPrintRun;
}  // namespace common

namespace vellumor {

class TF_Print;

class ViewerPrint : public QObject {
    Q_OBJECT

public:
    // `window` is the page window the dialog belongs to. `portsDir` holds ports.ini (empty:
    // the user's).
    explicit ViewerPrint(QWidget& window, std::string portsDir = {});
    ~ViewerPrint() override;

    // Opens the dialog for `file` (as it was opened, a full name), the page shown and the
    // pages known (0: not yet); returns at once. Nothing while a job is on its way.
    // `wholeOnly`: why rendering found that the document must print whole (see PrintChoice).
    void Ask(const std::string& file, int shownPage, int pageCount,
             const std::string& wholeOnly = {});
    // Starts the job the dialog's answers make.
    void Print(PrintChoice choice);
    bool Running() const;
    // What a compressed document may unpack to for a job (UnpackedMB of the settings).
    void SetUnpackedCap(std::uint64_t bytes) { unpackedCap_ = bytes; }

    TF_Print* Dialog() const { return dialog_; }
    common::THinweis& Notice() const { return *notice_; }

signals:
    // A job was sent (true), failed or was ended (false); the run is over.
    void Finished(bool printed);

private:
    QWidget& window_;
    std::string portsDir_;
    std::string file_;
    std::string wholeOnly_;
    std::uint64_t unpackedCap_ = PrintChoice{}.unpackedCap;
    TF_Print* dialog_;
    std::unique_ptr<common::THinweis> notice_;
    common::TPrintRun* run_;
    std::shared_ptr<bool> printed_;
};

}  // namespace vellumor
