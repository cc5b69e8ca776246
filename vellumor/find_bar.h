// The page window's find bar: "Find:" with the text, the next and previous hit, "Match case"
// and the hits so far; it searches the open document in render processes as the text is
// typed, shows the first hit from the shown page on while the rest is searched, and marks
// the hits on the shown page.
#pragma once

#include "common/render/page_text.h"
#include "vellumor/find_navigator.h"
#include "vellumor/ghostscript.h"
#include "vellumor/page_image.h"
#include "vellumor/text_finder.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vellumor {

class FindBar : public QWidget {
public:
    struct Host {
        std::function<void()> pageTurned;             // the shown page changed
        std::function<void(const QRectF&)> scrollTo;  // a rectangle of the image into view
        std::function<void()> searchingChanged;       // a search began or ended
    };

    // `gs`: the owner's component, made after the page window.
    FindBar(const std::unique_ptr<TGhostScript>& gs, PageImage& image, Host host,
            QWidget* parent = nullptr);
    ~FindBar() override;

    // Ctrl+F: shows the bar with the text selected, the keys in the field.
    void Open();
    // Escape: hides the bar, ends the search and takes the marks off the page.
    void Close();
    // F3 and Shift+F3: the next or previous hit; opens the bar when nothing was asked yet.
    void FindNext();
    void FindPrevious();
    // Ends the search that runs (the Stop command); the hits found so far stay.
    void Stop();
    bool Searching() const { return finder_ && finder_->Running(); }
    // Another document or rendering: the search begins again when asked.
    void DocumentChanged();
    // The page's picture has its size: a hit waiting to be shown is scrolled into view.
    void PageSized();

    // The marks on the shown page, in the image's pixels; the current hit's index, or -1.
    std::vector<QRectF> ShownHits(int& current) const;

    QLabel* L_Find;
    QLineEdit* E_Find;
    QPushButton* B_FindPrevious;
    QPushButton* B_FindNext;
    QCheckBox* C_MatchCase;
    QLabel* L_Hits;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Restart();
    void Step(bool forward);
    void Searched(int number, const std::vector<common::render::TextBox>& hits);
    void Finished(bool complete, const std::string& failure);
    void Show(const HitPosition& position);
    void ShowCount();
    QRectF ImageRect(const common::render::TextBox& box) const;

    const std::unique_ptr<TGhostScript>& gs_;
    PageImage& image_;
    Host host_;
    std::unique_ptr<TextFinder> finder_;
    FindNavigator navigator_;
    std::map<int, std::vector<common::render::TextBox>> hits_;  // pages with hits
    bool asked_ = false;  // a search for the text in the field has begun
    bool stopped_ = false;
    std::string failure_;
    bool scrollPending_ = false;
};

}  // namespace vellumor
