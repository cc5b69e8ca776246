// TGhostScript's spare render process for the window, and the settings that replace it.
#include "vellumor/ghostscript.h"

#include "vellumor/render_pool.h"
#include "vellumor/spare_process.h"

#include <QTimer>

namespace vellumor {

void TGhostScript::SetAntialias(bool value) {
    antialias_ = value;
    RefreshSpare();
}

void TGhostScript::SetLimits(const common::render::RenderLimits& limits) {
    limits_ = limits;
    RefreshSpare();
}

void TGhostScript::KeepSpare(bool keep) {
    keepSpare_ = keep;
    if (keep) {
        RefreshSpare();
    } else if (spare_) {
        spare_->End();
    }
}

pid_t TGhostScript::SparePid() const {
    return spare_ ? spare_->Pid() : -1;
}

bool TGhostScript::SpareReady() const {
    return spare_ && spare_->Ready();
}

void TGhostScript::RefreshSpare() {
    if (!keepSpare_ || spareOffered_) return;
    if (!spare_) spare_ = std::make_unique<SpareProcess>();
    // The same start keeps the process held (a setting set again to its value, a zoom that
    // renders at the same resolution).
    spare_->Start(StartOf(RenderOptions()));
}

void TGhostScript::SpareAgain() {
    if (!spareOffered_) return;
    spareOffered_ = false;
    // After the picture's paint, which is posted already: the start of the process and its
    // initialisation never delay the page the user waits for.
    QTimer::singleShot(0, indexReceiver_.get(), [this] { RefreshSpare(); });
}

}  // namespace vellumor
