// The window's spare render process: taken by the document opened next, started again after
// its first page, replaced by other settings, left alone in sequence, ended with the window.
#include "vellumor/main_form.h"
#include "vellumor/view_form.h"

#include "test_support.h"

#include "platform/dialogs.h"
#include "platform/testing/event_wait.h"
#include "platform/testing/recording_answerer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vellumor {
namespace {

using platform::testing::RunEventsUntil;
using test::Fixture;

bool Has(const std::vector<pid_t>& pids, pid_t pid) {
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

class SpareFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TF_Main>(32, settings.filePath("vellumor.ini").toStdString());
        form->show();
    }

    // Through "Open File" and the scripted file dialog.
    void Open(const std::string& file) {
        answerer.openAnswers.push_back({QString::fromStdString(file)});
        form->Button1Click();
    }

    bool FirstPageShown() const {
        return form->GS->CurrentPage() == 1 && !form->GS->GetPage(1).isNull() &&
               form->F_View->Image->Bitmap() == form->GS->GetPage(1);
    }

    QTemporaryDir settings;
    platform::testing::ScopedRecordingAnswerer answerer;
    std::unique_ptr<TF_Main> form;
};

// The window comes up with a process started; the first page of the document opened then is
// rendered by it, and once that page is shown another waits for the next document. Both a
// short document (indexed at once) and a long one (indexed beside its first process).
TEST_F(SpareFormsTest, DocumentTakesTheSpareAndAnotherFollowsItsFirstPage) {
    struct Case {
        const char* what;
        std::uintmax_t indexInBackgroundAbove;
        const char* file;
    };
    for (const Case& c : {Case{"indexed at once", std::uintmax_t{4} << 20, "five-pages.ps"},
                          Case{"indexed in the background", 0, "enscript-three.ps"}}) {
        SCOPED_TRACE(c.what);
        const pid_t spare = form->GS->SparePid();
        ASSERT_GT(spare, 0);
        RunEventsUntil([&] { return form->GS->SpareReady(); });
        form->GS->SetIndexInBackgroundAbove(c.indexInBackgroundAbove);
        Open(Fixture(c.file));
        // The page shown alone first, in the one process there is: the spare.
        EXPECT_EQ(form->GS->DocumentPids(), std::vector<pid_t>{spare});
        EXPECT_EQ(form->GS->SparePid(), -1);
        RunEventsUntil([&] { return FirstPageShown() && form->GS->SparePid() > 0; });
        EXPECT_NE(form->GS->SparePid(), spare);
        EXPECT_FALSE(Has(form->GS->DocumentPids(), form->GS->SparePid()));
        EXPECT_TRUE(Has(form->GS->DocumentPids(), spare));
    }
    EXPECT_TRUE(answerer.messages.empty());
}

// Other settings replace the spare, with or without a document; the same ones keep it. A
// document then renders in the latest one, at the latest settings.
TEST_F(SpareFormsTest, OtherSettingsReplaceTheSpareTheSameKeepIt) {
    const auto smaller = [&] {
        common::render::RenderLimits limits = form->GS->Limits();
        limits.largestRaster /= 2;
        form->GS->SetLimits(limits);
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool replaced;
        bool rendersAgain;  // the page shown, when there is one
    };
    const std::vector<Step> steps = {
        {"the resolution it has", [&] { form->GS->SetResolution(form->GS->Resolution()); }, false,
         false},
        {"zoom in", [&] { form->F_View->A_ZoomIn->trigger(); }, true, true},
        {"antialiasing", [&] { form->F_View->A_Antialias->trigger(); }, true, true},
        {"smaller limits", smaller, true, false},
        {"the same limits", [&] { form->GS->SetLimits(form->GS->Limits()); }, false, false},
        {"antialiasing set as it is", [&] { form->SetAntialias(form->Antialias()); }, false, false},
    };
    for (const bool withDocument : {false, true}) {
        SCOPED_TRACE(withDocument ? "a document open" : "no document");
        if (withDocument) {
            Open(Fixture("five-pages.ps"));
            RunEventsUntil([&] { return FirstPageShown() && form->GS->SparePid() > 0; });
        }
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            const pid_t before = form->GS->SparePid();
            ASSERT_GT(before, 0);
            step.act();
            // With a document open the page shown renders again at once, in the new spare.
            const bool rendered = withDocument && step.rendersAgain;
            const pid_t after = rendered ? form->GS->DocumentPids().at(0) : form->GS->SparePid();
            if (step.replaced) {
                EXPECT_NE(after, before);
                EXPECT_NE(kill(before, 0), 0);  // ended and reaped
                if (rendered)
                    RunEventsUntil([&] { return !form->Rendering() && form->GS->SparePid() > 0; });
            } else {
                EXPECT_EQ(after, before);
            }
        }
    }
    RunEventsUntil([&] { return form->GS->SpareReady(); });
    const pid_t spare = form->GS->SparePid();
    Open(Fixture("three-pages.ps"));
    EXPECT_EQ(form->GS->DocumentPids(), std::vector<pid_t>{spare});
    RunEventsUntil([&] { return FirstPageShown(); });
    EXPECT_EQ(form->GS->ShownResolution(), form->GS->Resolution());
    EXPECT_TRUE(answerer.messages.empty());
}

// A document rendered in sequence runs in a process of its own; the spare waits for the next
// one page by page.
TEST_F(SpareFormsTest, InSequenceTheSpareWaitsForTheNextDocument) {
    const pid_t spare = form->GS->SparePid();
    ASSERT_GT(spare, 0);
    form->F_View->A_Sequential->trigger();
    Open(Fixture("five-pages.ps"));
    const std::vector<pid_t> pids = form->GS->DocumentPids();
    EXPECT_EQ(pids.size(), 1u);
    EXPECT_FALSE(Has(pids, spare));
    RunEventsUntil([&] { return !form->Rendering(); });
    EXPECT_EQ(form->GS->SparePid(), spare);
    // Page by page again: the document is opened anew, in the spare.
    form->F_View->A_Sequential->trigger();
    EXPECT_EQ(form->GS->DocumentPids(), std::vector<pid_t>{spare});
    RunEventsUntil([&] { return FirstPageShown() && form->GS->SparePid() > 0; });
    EXPECT_TRUE(answerer.messages.empty());
}

// A document whose first page never comes keeps the spare it took; once it is stopped, a new
// one waits for the next document.
TEST_F(SpareFormsTest, StoppedDocumentLeavesANewSpare) {
    const pid_t spare = form->GS->SparePid();
    ASSERT_GT(spare, 0);
    const std::string file = settings.filePath("endless.ps").toStdString();
    std::ofstream(file) << "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n{} loop\n";
    Open(file);
    EXPECT_EQ(form->GS->DocumentPids(), std::vector<pid_t>{spare});
    EXPECT_EQ(form->GS->SparePid(), -1);
    form->F_View->A_Stop->trigger();
    RunEventsUntil([&] { return form->GS->SparePid() > 0; });
    EXPECT_NE(kill(spare, 0), 0);
    EXPECT_TRUE(form->GS->DocumentPids().empty());
    EXPECT_TRUE(answerer.messages.empty());
}

// Closing the viewer ends its spare with the document's processes.
TEST_F(SpareFormsTest, ClosingTheViewerEndsTheSpare) {
    const pid_t spare = form->GS->SparePid();
    ASSERT_GT(spare, 0);
    form->close();
    EXPECT_EQ(form->GS->SparePid(), -1);
    EXPECT_NE(kill(spare, 0), 0);
}

}  // namespace
}  // namespace vellumor
