#include "vellumor/view_form.h"

#include "platform/application.h"
#include "platform/form_scale.h"
#include "vellumor/main_form.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <array>

namespace vellumor {

namespace {
constexpr std::array<int, 5> kResolutions = {50, 75, 150, 300, 600};
}

TF_View::TF_View(TF_Main& owner) : QWidget(&owner, Qt::Window), owner_(owner) {
    const platform::FormScale px(platform::kSansSerif8, font());
    setWindowTitle(QStringLiteral("Viewer"));
    resize(px(625), px(541));

    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setFixedHeight(px(33));
    B_Previous = new QPushButton(QStringLiteral("<<"), Panel1);
    L_Page = new QLabel(Panel1);
    B_Next = new QPushButton(QStringLiteral(">>"), Panel1);
    Label1 = new QLabel(QStringLiteral("Resolution:"), Panel1);
    CB_Res = new QComboBox(Panel1);
    CB_Res->addItems({QStringLiteral("50dpi"), QStringLiteral("75dpi"), QStringLiteral("150dpi"),
                      QStringLiteral("300dpi"), QStringLiteral("600dpi")});
    for (QPushButton* button : {B_Previous, B_Next}) button->setMinimumSize(px(75), px(25));
    CB_Res->setMinimumWidth(px(116));
    // The design places the controls at fixed lefts; the gaps are kept, and a control that
    // needs more room than the design gave it pushes the ones after it along.
    auto* panelRow = new QHBoxLayout(Panel1);
    panelRow->setContentsMargins(px(142), 0, px(8), 0);
    panelRow->setSpacing(0);
    panelRow->addWidget(B_Previous);
    panelRow->addSpacing(px(246 - 217));
    L_Page->setMinimumWidth(px(324 - 246 - 8));
    panelRow->addWidget(L_Page);
    panelRow->addSpacing(px(8));
    panelRow->addWidget(B_Next);
    panelRow->addSpacing(px(427 - 399));
    panelRow->addWidget(Label1);
    panelRow->addSpacing(px(6));
    panelRow->addWidget(CB_Res);
    panelRow->addStretch(1);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setWidgetResizable(false);
    canvas_ = new QWidget;
    Image = new PageImage(canvas_);
    Image->move(px(10), px(10));
    Image->resize(0, 0);
    canvas_->resize(0, 0);
    ScrollBox1->setWidget(canvas_);

    pb = new QProgressBar(this);
    pb->setRange(0, 2000);
    pb->setValue(0);
    pb->setTextVisible(false);
    pb->setFixedHeight(px(16));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(Panel1);
    column->addWidget(ScrollBox1, 1);
    column->addWidget(pb);

    connect(B_Previous, &QPushButton::clicked, this,
            platform::Guarded([this] { B_PreviousClick(); }));
    connect(B_Next, &QPushButton::clicked, this, platform::Guarded([this] { B_NextClick(); }));
    connect(CB_Res, &QComboBox::currentIndexChanged, this,
            platform::Guarded([this] { CB_ResChange(); }));
    FormCreate();
}

void TF_View::FormCreate() {
    Updating = true;
    CB_Res->setCurrentIndex(1);  // 75dpi, the component's own resolution
    Updating = false;
}

void TF_View::B_PreviousClick() {
    owner_.GS->PrevPage();
    ShowPageNumber();
}

void TF_View::B_NextClick() {
    owner_.GS->NextPage();
    ShowPageNumber();
}

void TF_View::CB_ResChange() {
    if (Updating) return;
    if (owner_.Rendering()) {
        // The library cannot start another rendering from inside the running one.
        ShowResolution();
        return;
    }
    const int index = CB_Res->currentIndex();
    if (index < 0 || index >= static_cast<int>(kResolutions.size())) return;
    const int page = owner_.GS->CurrentPage();
    owner_.GS->SetResolution(kResolutions[static_cast<std::size_t>(index)]);
    if (owner_.PSFile.empty()) return;  // nothing has been opened yet
    owner_.RenderFile();
    owner_.GS->GotoPage(page);
}

void TF_View::ShowResolution() {
    Updating = true;
    for (std::size_t i = 0; i < kResolutions.size(); ++i)
        if (kResolutions[i] == owner_.GS->Resolution())
            CB_Res->setCurrentIndex(static_cast<int>(i));
    Updating = false;
}

void TF_View::ShowPageNumber() {
    L_Page->setText(QString::number(owner_.GS->CurrentPage()) + QStringLiteral(" of ") +
                    QString::number(owner_.GS->PageCount()));
}

void TF_View::ShowView() {
    if (!shownOnce_) {
        shownOnce_ = true;
        showMaximized();
    } else {
        show();
        raise();
        activateWindow();
    }
}

void TF_View::SizeImage(int width, int height) {
    const platform::FormScale px(platform::kSansSerif8, font());
    Image->resize(width, height);
    canvas_->resize(width + 2 * px(10), height + 2 * px(10));
    // The component copies the page right after this; the paint comes later.
    Image->update();
}

void TF_View::SetRendering(bool rendering) {
    CB_Res->setEnabled(!rendering);
}

}  // namespace vellumor
