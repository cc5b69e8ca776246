// The page window: one rendered page at a time, with buttons for the previous and the next
// page, the page counter and the choice of resolution.
#pragma once

#include "vellumor/page_image.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

namespace vellumor {

class TF_Main;

class TF_View : public QWidget {
public:
    // A window of its own, owned by `owner`; hidden until the first rendering.
    explicit TF_View(TF_Main& owner);

    void B_PreviousClick();
    void B_NextClick();
    void CB_ResChange();
    void ShowPageNumber();

    // Shows the window: maximized the first time, raised afterwards.
    void ShowView();
    // Sizes the picture (and the scrolled area) to `width` x `height` pixels.
    void SizeImage(int width, int height);
    // "Open File" and the resolution wait while a rendering runs.
    void SetRendering(bool rendering);

    QFrame* Panel1;
    QPushButton* B_Previous;
    QLabel* L_Page;
    QPushButton* B_Next;
    QLabel* Label1;
    QComboBox* CB_Res;
    QScrollArea* ScrollBox1;
    PageImage* Image;
    QProgressBar* pb;

    bool Updating = false;

private:
    void FormCreate();
    // The selection of CB_Res that matches the component's resolution, set without effect.
    void ShowResolution();

    TF_Main& owner_;
    QWidget* canvas_;
    bool shownOnce_ = false;
};

}  // namespace vellumor
