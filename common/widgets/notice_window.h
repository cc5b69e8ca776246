// THinweis: the small always-on-top notice window that tells what a long operation is doing
// (a framed line of description, text and suffix, a prompt and a progress bar), shown
// without blocking while the caller works and closed by the caller. The user closing it
// (its close button or Escape) asks the caller to end what it is doing (EndRequest).
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;

namespace common {

class THinweis : public QWidget {
    Q_OBJECT

public:
    // `font` is the program's dialog font; see DialogFont().
    explicit THinweis(QWidget* parent = nullptr, const QFont& font = DialogFont());

    // Kind 1: description, 2: suffix, 3: prompt, 4: main text; any other kind does nothing.
    void SetNoticePart(int kind, const QString& text);

    // Fills the window. Laid out only when it is not visible yet (the first showing after
    // creation or closing); while visible only the texts and the bar change, and the frame
    // only grows when a longer text would not fit any more. An empty string
    // means the part is not given; `width` <= 0 lets the main text size itself; a negative
    // `progress` hides the bar.
    void LayoutNotice(const QString& text, int width, Qt::Alignment alignment, int progress,
                      const QString& desc, const QString& suffix, const QString& caption,
                      const QString& prompt);

    // LayoutNotice, then shows the window with its top-left corner at (x, y) kept on the
    // screen, or centred when x < 0; a visible window is only repainted.
    void ShowNotice(const QString& text, int width, Qt::Alignment alignment, int progress,
                    const QString& desc, const QString& suffix, const QString& caption,
                    const QString& prompt, int x, int y);

    // Sets the bar (0..100) and repaints at once, so the window stays current while the
    // caller works without returning to the event loop.
    void SetProgress(int value);

    // Hides the window; the next ShowNotice lays it out anew.
    void Close() { hide(); }

    // The default dialog font of Dorrith's notice: the desktop's own UI font at the size and
    // weight of the 16-pixel system font the window was designed for.
    static QFont DialogFont();

    QFrame* Rahmen;
    QLabel* MsgDesc;
    QLabel* MsgText;
    QLabel* MsgSuffix;
    QLabel* MsgPrompt;
    QProgressBar* Balken;

signals:
    // The user closed the window: the operation it tells of is to end.
    void EndRequest();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void HinweisCreate();
    void KeepTextWhole();
};

}  // namespace common
