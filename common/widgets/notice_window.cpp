/*
 * Shows a small window with a line of text, a prompt and a progress bar while the caller works.
 * ShowNotice lets LayoutNotice fill it, then places and shows it. Most steps turn on isVisible():
 * a hidden window is laid out from left to right and sized to fit, a visible one gets new texts
 * and, through KeepTextWhole, more width if needed. Repaints are made at once, because the caller
 * may not get back to the event loop. Closing by the user ends in EndRequest, while Close only
 * hides.
 */
#include "common/widgets/notice_window.h"

#include "common/core/win_desktop.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include <algorithm>

namespace common {

namespace {

// The window is not scaled with the desktop font: these are its design places.
constexpr QRect kFrameRect(13, 6, 393, 45);
constexpr QPoint kDescPos(19, 19);
constexpr QPoint kTextPos(106, 19);
constexpr QPoint kSuffixPos(294, 19);
constexpr QPoint kPromptPos(15, 60);
constexpr QRect kBarRect(15, 85, 391, 16);

QLabel* MakeLabel(QWidget* parent, QPoint pos) {
    auto* label = new QLabel(parent);
    // Texts such as file names may hold characters that look like markup; they are shown as they
    // are.
    label->setTextFormat(Qt::PlainText);
    label->move(pos);
    return label;
}

// A label that sizes itself keeps its top and takes the size of its text.
void SizeToText(QLabel* label) {
    label->resize(label->sizeHint());
}

}  // namespace

THinweis::THinweis(QWidget* parent, const QFont& font)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(font);
    setWindowTitle(QStringLiteral("Hinweis"));
    resize(430, 141);
    move(445, 155);

    Rahmen = new QFrame(this);
    Rahmen->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Rahmen->setGeometry(kFrameRect);

    MsgDesc = MakeLabel(this, kDescPos);
    MsgText = MakeLabel(this, kTextPos);
    // A label does not fill its own background by default, so the white set below needs this.
    MsgText->setAutoFillBackground(true);
    QPalette white = MsgText->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    MsgText->setPalette(white);
    MsgSuffix = MakeLabel(this, kSuffixPos);
    MsgPrompt = MakeLabel(this, kPromptPos);
    MsgPrompt->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    Balken = new QProgressBar(this);
    Balken->setRange(0, 100);
    Balken->setGeometry(kBarRect);
    Balken->setTextVisible(false);

    HinweisCreate();
}

void THinweis::HinweisCreate() {
    SetNoticePart(1, QString());
    SetNoticePart(2, QString());
    SetNoticePart(3, QString());
}

QFont THinweis::DialogFont() {
    QFont font = QApplication::font();
    font.setPixelSize(14);
    font.setBold(true);
    return font;
}

void THinweis::SetNoticePart(int kind, const QString& text) {
    switch (kind) {
        case 1:
            MsgDesc->setText(text);
            break;
        case 2:
            MsgSuffix->setText(text);
            break;
        case 3:
            MsgPrompt->setText(text);
            break;
        case 4:
            MsgText->setText(text);
            break;
        default:
            break;
    }
}

void THinweis::LayoutNotice(const QString& text, int width, Qt::Alignment alignment, int progress,
                            const QString& desc, const QString& suffix, const QString& caption,
                            const QString& prompt) {
    const bool first = !isVisible();

    if (first || !caption.isEmpty()) setWindowTitle(caption);

    int x = 0;
    if (!desc.isEmpty()) MsgDesc->setText(desc);
    // On the first layout each part starts where the one before ends, and x is the right edge so
    // far. A description 80 wide sits at 20, so the text starts at 105; 200 wide, it ends at 305,
    // and a suffix 40 wide runs from 310 to 350. Unless the prompt is wider, the frame gets width
    // 350 and the window 380.
    if (first) {
        MsgDesc->move(20, MsgDesc->y());
        SizeToText(MsgDesc);
        x = desc.isEmpty() ? MsgDesc->x() : MsgDesc->x() + MsgDesc->width() + 5;
    }

    MsgText->setText(text);
    MsgText->setAlignment(alignment | Qt::AlignVCenter);
    if (first) {
        if (width <= 0) {
            SizeToText(MsgText);
        } else {
            MsgText->resize(width, MsgText->sizeHint().height());
        }
        MsgText->move(x, MsgText->y());
        x = MsgText->x() + MsgText->width();
    }

    if (!suffix.isEmpty()) MsgSuffix->setText(suffix);
    if (first) {
        SizeToText(MsgSuffix);
        if (!suffix.isEmpty()) {
            MsgSuffix->move(x + 5, MsgSuffix->y());
            x = MsgSuffix->x() + MsgSuffix->width();
        } else {
            MsgSuffix->move(x, MsgSuffix->y());
        }
    }

    // While the window is visible the prompt keeps its place and the frame's width, so that
    // its centred text stays centred under the frame; only its text changes.
    if (first || !prompt.isEmpty()) MsgPrompt->setText(prompt);
    int promptWidth = MsgPrompt->width();
    if (first) {
        // The prompt's own width is needed first to size the frame; only at the end is the label
        // stretched to the frame's width, which centres its text.
        SizeToText(MsgPrompt);
        MsgPrompt->move(10, Rahmen->height() + 20);
        promptWidth = MsgPrompt->width();
        Rahmen->setGeometry(10, Rahmen->y(), std::max(x, promptWidth), Rahmen->height());
    }

    if (progress >= 0) {
        // QProgressBar ignores a value outside its range, so one above 100 has to be cut.
        Balken->setValue(std::min(progress, 100));
        if (first) {
            Balken->setGeometry(Rahmen->x(), MsgPrompt->y() + MsgPrompt->height() + 10,
                                Rahmen->width(), Balken->height());
            Balken->show();
        }
    } else if (first) {
        Balken->hide();
    }

    if (!first) {
        if (width <= 0) KeepTextWhole();
        return;
    }
    MsgPrompt->resize(Rahmen->width(), MsgPrompt->height());
    // isHidden is asked because the window itself is not shown yet, and isVisible would be false
    // for the bar in either case.
    const int clientHeight = Balken->isHidden() ? MsgPrompt->y() + MsgPrompt->height() + 10
                                                : Balken->y() + Balken->height() + 10;
    setFixedSize(Rahmen->width() + 30, clientHeight);
}

void THinweis::KeepTextWhole() {
    // A self-sizing text keeps sizing itself while the window is visible. Frame and window
    // keep their size as long as it fits; a longer text than the first widens them rather
    // than being cut off, and nothing moves.
    SizeToText(MsgText);
    // The right edge counts as the frame's width, as in LayoutNotice. With a frame of 350 and a
    // text now ending at 400 without a suffix, frame, prompt and bar become 400 wide and the
    // window 430; a shorter text shrinks nothing.
    int right = MsgText->x() + MsgText->width();
    if (!MsgSuffix->text().isEmpty()) {
        MsgSuffix->move(right + 5, MsgSuffix->y());
        right = MsgSuffix->x() + MsgSuffix->width();
    }
    const int needed = std::max(right, MsgPrompt->sizeHint().width());
    if (needed <= Rahmen->width()) return;
    Rahmen->resize(needed, Rahmen->height());
    MsgPrompt->resize(needed, MsgPrompt->height());
    Balken->resize(needed, Balken->height());
    setFixedSize(needed + 30, height());
}

void THinweis::ShowNotice(const QString& text, int width, Qt::Alignment alignment, int progress,
                          const QString& desc, const QString& suffix, const QString& caption,
                          const QString& prompt, int x, int y) {
    // Comes before placing, because the layout sets the window's size, and before show(), because
    // it takes a visible window as already laid out.
    LayoutNotice(text, width, alignment, progress, desc, suffix, caption, prompt);
    if (isVisible()) {
        repaint();
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    if (x < 0) {
        // The parameter `width` is that of the main text, so the window's own needs this->.
        move(area.x() + (area.width() - this->width()) / 2,
             area.y() + (area.height() - height()) / 2);
    } else {
        ClampToScreen(area.width(), area.height(), x, y, this->width(), height());
        move(x, y);
    }
    show();
}

void THinweis::SetProgress(int value) {
    Balken->setValue(std::clamp(value, 0, 100));
    if (isVisible()) repaint();
}

// Reached by the close button and, through close(), by Escape. Close() hides without a close
// event, so a caller that ends the notice does not ask itself to stop.
void THinweis::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    emit EndRequest();
}

void THinweis::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace common
