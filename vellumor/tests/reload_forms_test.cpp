// The page window with files that change on disk, compressed files, page labels and the
// place remembered per file, through the window's own events and real file changes.
#include "vellumor/main_form.h"
#include "vellumor/view_form.h"
#include "vellumor/zoom.h"

#include "test_support.h"

#include "platform/dialogs.h"
#include "platform/testing/event_wait.h"
#include "platform/testing/recording_answerer.h"
#include "platform/testing/scratch_dir.h"
#include "platform/testing/user_input.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace vellumor {
namespace {

using platform::testing::RunEventsUntil;
using platform::testing::ScratchDir;

class ReloadFormsTest : public ::testing::Test {
protected:
    void SetUp() override { MakeForm(); }

    void MakeForm() {
        form = std::make_unique<TF_Main>(32, dir.File("vellumor.ini"));
        form->SetAntialias(false);
        form->GS->SetResolution(50);
        ownPageHandler_ = form->GS->OnPageGenerated();
    }

    // `pages` pages of text through enscript, each page saying `word` and its number.
    std::string Enscript(int pages, const std::string& word) {
        std::string text;
        for (int n = 1; n <= pages; ++n)
            text += (n > 1 ? "\f" : "") + word + " page " + std::to_string(n) + "\n" +
                    std::string(static_cast<std::size_t>(n), '#') + "\n";
        const std::string input = dir.Write("input.txt", text);
        QProcess enscript;
        enscript.start(QStringLiteral("enscript"), {"-q", "-B", "-f", "Courier-Bold48", "-p",
                                                    QString::fromStdString(dir.File("enscript.ps")),
                                                    QString::fromStdString(input)});
        EXPECT_TRUE(enscript.waitForFinished(60000));
        EXPECT_EQ(enscript.exitCode(), 0);
        return ScratchDir::ReadFile(dir.File("enscript.ps"));
    }

    static std::string Gzipped(const std::string& bytes) {
        QProcess gzip;
        gzip.start(QStringLiteral("gzip"), {QStringLiteral("-c")});
        gzip.write(bytes.data(), static_cast<qint64>(bytes.size()));
        gzip.closeWriteChannel();
        EXPECT_TRUE(gzip.waitForFinished(60000));
        return gzip.readAllStandardOutput().toStdString();
    }

    // Written as an editor saves: into a new file beside it, renamed over the old one.
    static void RenameOver(const std::string& file, const std::string& bytes) {
        const std::string temp = (std::filesystem::path(file).parent_path() / ".new-file").string();
        ScratchDir::WriteFile(temp, bytes);
        std::filesystem::rename(temp, file);
    }

    void Open(const std::string& file) {
        answerer.openAnswers.push_back({QString::fromStdString(file)});
        form->Button1Click();
        Settle();
    }

    void Settle() {
        RunEventsUntil([&] { return !form->Rendering(); });
        QApplication::processEvents();
    }

    // Types `text` into the counter as a user does: Ctrl+G's selection, the keys, Enter.
    void TypePage(const QString& text) {
        form->F_View->AskPage();
        QTest::keyClicks(form->F_View->L_Page, text);
        QTest::keyClick(form->F_View->L_Page, Qt::Key_Return);
    }

    QString Counter() const { return form->F_View->L_Page->text(); }
    const QImage& Shown() const { return form->F_View->Image->Bitmap(); }
    QString Note() const {
        return form->F_View->L_Note->isVisible() ? form->F_View->L_Note->text() : QString();
    }

    // Runs `probe` after the form's own handler for every page that arrives (instead of the
    // probe before).
    void AfterEachPage(std::function<void(int)> probe) {
        TgsPageGeneratedEvent own = ownPageHandler_;
        form->GS->SetOnPageGenerated([own, probe](int page) {
            own(page);
            probe(page);
        });
    }

    ScratchDir dir;
    platform::testing::ScopedRecordingAnswerer answerer;
    std::unique_ptr<TF_Main> form;
    TgsPageGeneratedEvent ownPageHandler_;
};

// Written in place or renamed over, page by page and in sequence: the same page comes back at
// the same scroll position, the old picture on screen until the new one is there.
TEST_F(ReloadFormsTest, ChangedFileComesBackOnTheSamePage) {
    for (const bool sequential : {false, true}) {
        SCOPED_TRACE(sequential ? "in sequence" : "page by page");
        form->SetSequential(sequential);
        form->GS->SetResolution(150);  // taller than the window: it scrolls
        const std::string file = dir.File(sequential ? "seq.ps" : "doc.ps");
        std::ofstream(file, std::ios::binary) << Enscript(8, "first");
        Open(file);
        TypePage("5");
        Settle();
        QScrollBar* bar = form->F_View->ScrollBox1->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 300);
        bar->setValue(300);
        ASSERT_EQ(Counter(), "5 of 8");
        struct Change {
            const char* how;
            bool rename;
        };
        for (const Change& change : {Change{"in place", false}, Change{"renamed over", true},
                                     Change{"renamed over again", true}}) {
            SCOPED_TRACE(change.how);
            const QImage before = Shown();
            ASSERT_FALSE(before.isNull());
            const std::vector<pid_t> pids = form->GS->DocumentPids();
            const std::string bytes = Enscript(8, change.how);
            bool flashed = false;
            AfterEachPage([&](int) {
                // Nothing but the old page 5 or the new one is ever on screen (in sequence the
                // count grows as the pages come, as it does when a file is opened).
                if (Shown().isNull() || (Shown() != before && Shown() != form->GS->GetPage(5)) ||
                    !Counter().startsWith("5 of "))
                    flashed = true;
            });
            if (change.rename)
                RenameOver(file, bytes);
            else
                std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
            RunEventsUntil([&] {
                return !form->Rendering() && form->GS->CurrentPage() == 5 &&
                       !form->GS->GetPage(5).isNull() && Shown() == form->GS->GetPage(5) &&
                       Shown() != before;
            });
            Settle();
            AfterEachPage([](int) {});
            EXPECT_FALSE(flashed);
            EXPECT_EQ(Counter(), "5 of 8");
            EXPECT_EQ(bar->value(), 300);
            EXPECT_EQ(Note(), QString());
            // Page by page the processes that ran the unchanged prolog render the new pages,
            // as a process of its own would.
            const std::vector<pid_t> after = form->GS->DocumentPids();
            EXPECT_EQ(std::any_of(after.begin(), after.end(),
                                  [&](pid_t pid) {
                                      return std::find(pids.begin(), pids.end(), pid) != pids.end();
                                  }),
                      !sequential);
            const std::vector<QImage> gs = test::GhostscriptPages(file, 150);
            ASSERT_EQ(gs.size(), 8u);
            EXPECT_LT(test::DifferingShare(Shown(), gs[4]), 0.001);
        }
        // A file with fewer pages now shows its last.
        RenameOver(file, Enscript(3, "shorter"));
        RunEventsUntil([&] { return Counter() == "3 of 3" && !form->Rendering(); });
        EXPECT_FALSE(Shown().isNull());
        AfterEachPage([](int) {});
    }
}

// A file that is gone, empty or unreadable keeps the page shown, with a note, and is read
// again when it is back.
TEST_F(ReloadFormsTest, GoneEmptyOrUnreadableFileKeepsTheView) {
    const std::string file = dir.File("notes.ps");
    std::ofstream(file, std::ios::binary) << Enscript(4, "kept");
    Open(file);
    TypePage("3");
    Settle();
    const QImage kept = Shown();
    struct Step {
        const char* what;
        std::function<void()> act;
        QString note;  // the start of the note; empty: read again, no note
    };
    const std::vector<Step> steps = {
        {"truncated", [&] { std::ofstream(file, std::ios::trunc); }, "notes.ps is empty"},
        {"written again", [&] { std::ofstream(file) << Enscript(4, "second"); }, ""},
        {"deleted", [&] { std::filesystem::remove(file); }, "notes.ps is gone"},
        {"made again", [&] { std::ofstream(file) << Enscript(4, "third"); }, ""},
        {"made unreadable",
         [&] {
             RenameOver(file, Enscript(4, "locked"));
             std::filesystem::permissions(file, std::filesystem::perms::none);
         },
         "notes.ps cannot be read"},
        {"readable again",
         [&] { std::filesystem::permissions(file, std::filesystem::perms::owner_read); }, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (::geteuid() == 0 && std::string(step.what).find("readable") != std::string::npos)
            continue;  // root reads every file
        const QImage before = Shown();
        step.act();
        if (step.note.isEmpty()) {
            RunEventsUntil([&] {
                return !form->Rendering() && Shown() != before && Note().isEmpty() &&
                       Shown() == form->GS->GetPage(3);
            });
            EXPECT_EQ(Counter(), "3 of 4");
        } else {
            RunEventsUntil([&] { return !Note().isEmpty(); });
            EXPECT_TRUE(Note().startsWith(step.note)) << Note().toStdString();
            EXPECT_EQ(Shown(), before);  // the page read before stays
            EXPECT_EQ(Counter(), "3 of 4");
            form->F_View->B_NextClick();  // and its pages can still be turned
            Settle();
            EXPECT_EQ(Counter(), "4 of 4");
            form->F_View->B_PreviousClick();
            Settle();
        }
    }
    EXPECT_NE(Shown(), kept);
    EXPECT_TRUE(answerer.messages.empty());
}

// Opened through a link to a file in another folder: the file is replaced there.
TEST_F(ReloadFormsTest, FileOpenedThroughALinkIsWatchedWhereItLies) {
    std::filesystem::create_directory(dir.File("out"));
    const std::string target = dir.File("out/paper.ps");
    std::ofstream(target, std::ios::binary) << Enscript(3, "draft");
    std::filesystem::create_symlink(target, dir.File("paper.ps"));
    Open(dir.File("paper.ps"));
    TypePage("2");
    Settle();
    const QImage before = Shown();
    RenameOver(target, Enscript(3, "final"));
    RunEventsUntil(
        [&] { return !form->Rendering() && Shown() != before && Shown() == form->GS->GetPage(2); });
    EXPECT_EQ(Counter(), "2 of 3");
}

// .ps.gz and .eps.gz open page by page from their unpacked bytes and are read again when they
// change; a damaged one says why and leaves the document shown as it was.
TEST_F(ReloadFormsTest, CompressedFiles) {
    const std::string file = dir.File("report.ps.gz");
    std::ofstream(file, std::ios::binary) << Gzipped(Enscript(5, "packed"));
    Open(file);
    EXPECT_TRUE(form->GS->PageByPage());
    EXPECT_EQ(Counter(), "1 of 5");
    TypePage("2");
    Settle();
    const QImage before = Shown();
    RenameOver(file, Gzipped(Enscript(5, "repacked")));
    RunEventsUntil(
        [&] { return !form->Rendering() && Shown() != before && Shown() == form->GS->GetPage(2); });
    EXPECT_EQ(Counter(), "2 of 5");

    // The same file cut short: not read, the view stays, and the note says why.
    const std::string packed = ScratchDir::ReadFile(file);
    RenameOver(file, packed.substr(0, packed.size() / 2));
    RunEventsUntil([&] { return !Note().isEmpty(); });
    EXPECT_TRUE(Note().contains("damaged or cut short")) << Note().toStdString();
    EXPECT_EQ(Counter(), "2 of 5");
    form->F_View->B_NextClick();
    Settle();
    EXPECT_EQ(Counter(), "3 of 5");

    // Opened so: a box, and the document before stays.
    const std::string cut = dir.Write("cut.ps.gz", packed.substr(0, packed.size() / 2));
    const QImage shown = Shown();
    answerer.openAnswers.push_back({QString::fromStdString(cut)});
    EXPECT_THROW(form->Button1Click(), std::runtime_error);
    EXPECT_EQ(Counter(), "3 of 5");
    EXPECT_EQ(Shown(), shown);
    form->F_View->B_NextClick();
    Settle();
    EXPECT_EQ(Counter(), "4 of 5");

    // An EPS by pdftops, compressed.
    std::ofstream(dir.File("one.ps"), std::ios::binary) << Enscript(1, "figure");
    ASSERT_EQ(QProcess::execute("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                       "-o", QString::fromStdString(dir.File("one.pdf")),
                                       QString::fromStdString(dir.File("one.ps"))}),
              0);
    ASSERT_EQ(QProcess::execute("pdftops", {"-eps", QString::fromStdString(dir.File("one.pdf")),
                                            QString::fromStdString(dir.File("one.eps"))}),
              0);
    const std::string eps = dir.File("figure.eps.gz");
    std::ofstream(eps, std::ios::binary) << Gzipped(ScratchDir::ReadFile(dir.File("one.eps")));
    Open(eps);
    EXPECT_EQ(Counter(), "1 of 1");
    ASSERT_FALSE(Shown().isNull());
    EXPECT_NE(Shown().pixel(Shown().width() / 2, 2), 0u);
    const std::vector<QImage> gs = test::GhostscriptPages(dir.File("one.eps"), 50);
    ASSERT_EQ(gs.size(), 1u);
    EXPECT_EQ(Shown().size(), gs[0].size());
    EXPECT_LT(test::DifferingShare(Shown(), gs[0]), 0.01);
}

// Front matter in roman numbers, then arabic pages from 1.
std::string Relabelled(std::string ps, const std::vector<std::string>& labels) {
    for (std::size_t n = 1; n <= labels.size(); ++n) {
        const std::string from = "%%Page: (" + std::to_string(n) + ") " + std::to_string(n) + "\n";
        const std::size_t at = ps.find(from);
        if (at == std::string::npos) return ps;
        ps.replace(at, from.size(), "%%Page: (" + labels[n - 1] + ") " + std::to_string(n) + "\n");
    }
    return ps;
}

TEST_F(ReloadFormsTest, LabelsInTheCounterAndInGoToPage) {
    const std::string long_label =
        "Appendix B: Tables and Figures of the Long Chapter Twelve, with the Notes on Every "
        "Table and the Sources of Every Figure";
    const std::string file = dir.Write(
        "book.ps",
        Relabelled(Enscript(9, "book"), {"i", "ii", "iii", "iv", "1", "2", "3", "4", long_label}));
    ASSERT_TRUE(ScratchDir::ReadFile(file).find("%%Page: (iv) 4") != std::string::npos);
    platform::testing::ShowActive(form->F_View);
    Open(file);
    EXPECT_EQ(Counter(), "i (1 of 9)");
    struct Typed {
        QString typed;
        QString counter;
    };
    for (const Typed& t : std::vector<Typed>{{"iii", "iii (3 of 9)"},
                                             {"2", "2 (6 of 9)"},
                                             {"#2", "ii (2 of 9)"},
                                             {"IV", "iv (4 of 9)"},
                                             {"12", "iv (4 of 9)"},
                                             {"8", "4 (8 of 9)"},
                                             {"1", "1 (5 of 9)"}}) {
        TypePage(t.typed);
        Settle();
        EXPECT_EQ(Counter(), t.counter) << t.typed.toStdString();
    }
    // Every counter fits its box; the long label is cut, and whole in the tip.
    QLineEdit* counter = form->F_View->L_Page;
    for (int page = 1; page <= 9; ++page) {
        form->GS->GotoPage(page);
        form->F_View->ShowPageNumber();
        EXPECT_LE(counter->fontMetrics().horizontalAdvance(Counter()),
                  counter->width() - counter->textMargins().left() - 4)
            << page;
    }
    EXPECT_TRUE(Counter().endsWith("\u2026 (9 of 9)")) << Counter().toStdString();
    EXPECT_TRUE(counter->toolTip().contains(QString::fromStdString(long_label)));
    // In sequence there is no index: the counter is the number alone.
    form->SetSequential(true);
    Settle();
    TypePage("4");
    form->F_View->ShowPageNumber();
    EXPECT_EQ(Counter(), "4 of 9");
}

TEST_F(ReloadFormsTest, EachFileOpensWhereItWasLeft) {
    const std::string a = dir.Write("a.ps", Enscript(8, "alpha"));
    const std::string b = dir.Write("b.ps", Enscript(3, "beta"));
    Open(a);
    TypePage("6");
    // Fit Width and Rotate Right, as the user chooses them.
    QTest::keyClick(form->F_View, Qt::Key_2, Qt::ControlModifier);
    QTest::keyClick(form->F_View, Qt::Key_R, Qt::ControlModifier);
    Settle();
    ASSERT_EQ(form->GS->UserTurns(), 1);
    Open(b);
    EXPECT_EQ(Counter(), "1 of 3");
    TypePage("2");
    Open(a);
    EXPECT_EQ(Counter(), "6 of 8");
    EXPECT_EQ(Shown(), form->GS->GetPage(6).transformed(QTransform().rotate(90)));
    EXPECT_EQ(ZoomText(form->F_View->CurrentZoom()), "fit-width");
    EXPECT_EQ(form->GS->UserTurns(), 1);
    // Through a link it is the same file; after the viewer ends, it is still known.
    std::filesystem::create_symlink(b, dir.File("link-to-b.ps"));
    form->close();
    form.reset();
    MakeForm();
    Open(dir.File("link-to-b.ps"));
    EXPECT_EQ(Counter(), "2 of 3");
    EXPECT_TRUE(std::filesystem::exists(dir.File("vellumor-places.txt")));
}

TEST_F(ReloadFormsTest, GrabCounterAndNotes) {
    const char* grabs = std::getenv("VELLUMOR_GRAB_DIR");
    if (!grabs) GTEST_SKIP() << "VELLUMOR_GRAB_DIR not set";
    const std::string file = dir.Write(
        "book.ps", Relabelled(Enscript(9, "book"),
                              {"i", "ii", "iii", "iv", "1", "2", "3", "4",
                               "Appendix B: Tables and Figures of the Long Chapter Twelve, with "
                               "the Notes on Every Table and the Sources of Every Figure"}));
    Open(file);
    TypePage("#4");
    Settle();
    form->F_View->ShowPageNumber();
    const QString dirName = QString::fromUtf8(grabs);
    EXPECT_TRUE(form->F_View->grab(QRect(0, 0, 900, 90)).save(dirName + "/counter-label.png"));
    form->GS->GotoPage(9);
    form->F_View->ShowPageNumber();
    EXPECT_TRUE(form->F_View->grab(QRect(0, 0, 900, 90)).save(dirName + "/counter-long.png"));
    std::filesystem::remove(file);
    RunEventsUntil([&] { return !Note().isEmpty(); });
    QApplication::processEvents();
    EXPECT_TRUE(form->F_View->grab().save(dirName + "/reload-note.png"));
}

}  // namespace
}  // namespace vellumor
