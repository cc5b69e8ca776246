#include "common/widgets/notice_window.h"

#include "common/core/win_desktop.h"
#include "platform/testing/layout_check.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include <gtest/gtest.h>

namespace common {
namespace {

const QString kPath = QStringLiteral("/home/ute/Dokumente/Rechnungen/rechnung-2024-03.ps");

void ShowDorrithNotice(THinweis& w, const QString& path, int x = 100, int y = 100,
                       int progress = 0) {
    w.ShowNotice(path, 0, Qt::AlignHCenter, progress, QStringLiteral("Datei:"), QString(),
                 QStringLiteral("Postscriptdruck"), QStringLiteral("wird auf LPT1 gedruckt!"), x,
                 y);
}

// What a user would call broken: a text cut off by its label, a control outside the
// window, the frame not around the line.
void ExpectWhole(const THinweis& w) {
    for (const QLabel* l : {w.MsgDesc, w.MsgText, w.MsgPrompt}) {
        EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
        EXPECT_GE(l->height(), l->fontMetrics().height()) << l->text().toStdString();
        EXPECT_TRUE(w.rect().contains(l->geometry())) << l->text().toStdString();
    }
    EXPECT_TRUE(w.rect().contains(w.Balken->geometry()));
    const QRect inside = w.Rahmen->geometry().adjusted(1, 1, -1, -1);
    EXPECT_TRUE(inside.contains(w.MsgDesc->geometry()));
    EXPECT_TRUE(inside.contains(w.MsgText->geometry()));
}

TEST(THinweis, FirstShowingLaysOutAroundTheText) {
    THinweis w;
    ShowDorrithNotice(w, kPath);
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), "Postscriptdruck");
    EXPECT_EQ(w.MsgDesc->x(), 20);
    EXPECT_EQ(w.MsgText->x(), 20 + w.MsgDesc->width() + 5);
    EXPECT_EQ(w.MsgText->width(), w.MsgText->sizeHint().width());
    EXPECT_EQ(w.MsgText->text(), kPath);
    // The frame reaches to the text's right edge (measured from the window's left).
    EXPECT_EQ(w.Rahmen->x(), 10);
    EXPECT_EQ(w.Rahmen->width(), w.MsgText->x() + w.MsgText->width());
    EXPECT_EQ(w.Rahmen->height(), 45);
    // The prompt lies 20 pixels below the frame's height, as wide as the frame, centred.
    EXPECT_EQ(w.MsgPrompt->x(), 10);
    EXPECT_EQ(w.MsgPrompt->y(), 45 + 20);
    EXPECT_EQ(w.MsgPrompt->width(), w.Rahmen->width());
    EXPECT_TRUE(w.MsgPrompt->alignment() & Qt::AlignHCenter);
    // The bar: 10 pixels below the prompt, the frame's left and width.
    EXPECT_FALSE(w.Balken->isHidden());
    EXPECT_EQ(w.Balken->y(), w.MsgPrompt->y() + w.MsgPrompt->height() + 10);
    EXPECT_EQ(w.Balken->x(), w.Rahmen->x());
    EXPECT_EQ(w.Balken->width(), w.Rahmen->width());
    EXPECT_EQ(w.Balken->value(), 0);
    EXPECT_EQ(w.height(), w.Balken->y() + w.Balken->height() + 10);
    EXPECT_EQ(w.width(), w.Rahmen->width() + 30);
    ExpectWhole(w);
    w.Close();
}

TEST(THinweis, ShortPromptOrLongPromptSetsTheFrame) {
    THinweis w;
    w.ShowNotice(QStringLiteral("a.ps"), 0, Qt::AlignHCenter, 0, QStringLiteral("Datei:"),
                 QString(), QStringLiteral("Postscriptdruck"),
                 QStringLiteral("wird auf /home/ute/Ausgabe/sammelauftrag.ps gedruckt!"), 10, 10);
    EXPECT_EQ(w.Rahmen->width(), w.MsgPrompt->sizeHint().width());
    ExpectWhole(w);
    w.Close();
}

TEST(THinweis, WhileVisibleOnlyTextsAndBarChange) {
    THinweis w;
    ShowDorrithNotice(w, kPath);
    const QRect frame = w.Rahmen->geometry();
    const QRect prompt = w.MsgPrompt->geometry();
    const QSize size = w.size();
    const QPoint pos = w.pos();
    ShowDorrithNotice(w, QStringLiteral("/tmp/b.ps"), 300, 300, 40);
    EXPECT_EQ(w.MsgText->text(), "/tmp/b.ps");
    EXPECT_EQ(w.Rahmen->geometry(), frame);
    EXPECT_EQ(w.MsgPrompt->geometry(), prompt);
    EXPECT_EQ(w.size(), size);
    EXPECT_EQ(w.pos(), pos);
    EXPECT_EQ(w.Balken->value(), 40);
    w.SetProgress(75);
    EXPECT_EQ(w.Balken->value(), 75);
    // A longer text than the first widens the frame instead of being cut off.
    const QString longer = kPath + QStringLiteral("-mit-einem-viel-längeren-namen.ps");
    ShowDorrithNotice(w, longer);
    EXPECT_EQ(w.MsgText->text(), longer);
    EXPECT_EQ(w.MsgText->x(), w.MsgDesc->x() + w.MsgDesc->width() + 5);
    EXPECT_GT(w.Rahmen->width(), frame.width());
    EXPECT_EQ(w.width(), w.Rahmen->width() + 30);
    EXPECT_EQ(w.pos(), pos);
    ExpectWhole(w);
    // After closing, the next showing lays the window out anew.
    w.Close();
    ShowDorrithNotice(w, QStringLiteral("/tmp/b.ps"));
    EXPECT_LT(w.Rahmen->width(), frame.width());
    w.Close();
}

TEST(THinweis, NegativeProgressHidesTheBar) {
    THinweis w;
    w.ShowNotice(kPath, 0, Qt::AlignLeft, -1, QStringLiteral("Datei:"),
                 QStringLiteral("wird gedruckt!"), QStringLiteral("Textdruck"),
                 QStringLiteral("auf Laser"), 10, 10);
    EXPECT_TRUE(w.Balken->isHidden());
    EXPECT_EQ(w.height(), w.MsgPrompt->y() + w.MsgPrompt->height() + 10);
    // The suffix follows the text 5 pixels on; the frame reaches to its end.
    EXPECT_EQ(w.MsgSuffix->x(), w.MsgText->x() + w.MsgText->width() + 5);
    EXPECT_EQ(w.Rahmen->width(), w.MsgSuffix->x() + w.MsgSuffix->width());
    w.Close();
}

TEST(THinweis, FixedTextWidth) {
    THinweis w;
    w.ShowNotice(QStringLiteral("x"), 250, Qt::AlignRight, 0, QStringLiteral("Datei:"), QString(),
                 QStringLiteral("c"), QStringLiteral("p"), 10, 10);
    EXPECT_EQ(w.MsgText->width(), 250);
    EXPECT_TRUE(w.MsgText->alignment() & Qt::AlignRight);
    w.Close();
}

TEST(THinweis, PlacedAtThePositionKeptOnTheScreenOrCentred) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    THinweis w;
    ShowDorrithNotice(w, kPath, screen.width() - 50, 20);
    int x = screen.width() - 50;
    int y = 20;
    ClampToScreen(screen.width(), screen.height(), x, y, w.width(), w.height());
    EXPECT_EQ(w.pos(), QPoint(x, y));
    EXPECT_EQ(w.x(), screen.width() - w.width() - 20);
    w.Close();
    ShowDorrithNotice(w, kPath, -1, -1);
    EXPECT_NEAR(w.geometry().center().x(), screen.center().x(), 2);
    w.Close();
}

TEST(THinweis, PartsAndCreation) {
    THinweis w;
    EXPECT_EQ(w.MsgDesc->text(), "");
    EXPECT_EQ(w.MsgSuffix->text(), "");
    EXPECT_EQ(w.MsgPrompt->text(), "");
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    // Closing it is how the user ends what it tells of.
    EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);
    w.SetNoticePart(1, "d");
    w.SetNoticePart(2, "s");
    w.SetNoticePart(3, "p");
    w.SetNoticePart(4, "t");
    w.SetNoticePart(5, "nothing");
    EXPECT_EQ(w.MsgDesc->text(), "d");
    EXPECT_EQ(w.MsgSuffix->text(), "s");
    EXPECT_EQ(w.MsgPrompt->text(), "p");
    EXPECT_EQ(w.MsgText->text(), "t");
}

// Saves the window as a person sees it: notice_window.png in the tests' picture folder.
TEST(THinweis, Picture) {
    THinweis w;
    ShowDorrithNotice(w, QStringLiteral("/home/ute/Dokumente/Überweisungen/größe.ps"), 50, 50, 35);
    const QString dir = testing_support::PictureDir();
    const QImage picture = w.grab().toImage();
    EXPECT_TRUE(picture.save(dir + "/notice_window.png"));
    // The main text stands on white, the rest on the window's colour.
    EXPECT_EQ(picture.pixelColor(w.MsgText->pos() + QPoint(1, 1)), QColor(Qt::white));
    EXPECT_NE(picture.pixelColor(w.MsgDesc->pos() + QPoint(1, 1)), QColor(Qt::white));
    ExpectWhole(w);
    w.Close();
}

}  // namespace
}  // namespace common
