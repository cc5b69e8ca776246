// vellumor --find TEXT FILE, run as the program itself: the lines, the exit status, stderr.
#include "test_support.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vellumor {
namespace {

struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

Outcome Vellumor(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(VELLUMOR_EXE), args);
    Outcome run;
    if (!process.waitForFinished(120000)) return run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

class FindBatch : public ::testing::Test {
protected:
    QString Save(const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return dir.filePath(name);
    }

    // Pages labelled as a book's front matter and body: "iv", then "1" and "2"; the word on
    // pages 1 and 3, twice on page 3.
    QString Labelled() {
        QByteArray text =
            "%!PS-Adobe-3.0\n%%Pages: 3\n%%EndComments\n%%BeginProlog\n"
            "/F { /Times-Roman findfont 12 scalefont setfont } def\n"
            "%%EndProlog\n";
        const char* labels[] = {"iv", "1", "(two words)"};
        const char* lines[] = {"(a Needle here) show", "(nothing) show",
                               "(needle and needle) show"};
        for (int n = 0; n < 3; ++n)
            text += QByteArray("%%Page: ") + labels[n] + " " + QByteArray::number(n + 1) +
                    "\nF 72 700 moveto " + lines[n] + " showpage\n";
        text += "%%Trailer\n%%EOF\n";
        return Save("labelled.ps", text);
    }

    QTemporaryDir dir;
};

// One line a page with hits, in page order: number, hits, label; the same in parallel, in one
// process and for a document without structure (in sequence, labels are the numbers).
TEST_F(FindBatch, LinesOfThePagesWithHits) {
    const QString file = Labelled();
    for (const QStringList& extra : {QStringList{}, QStringList{"--jobs", "1"}}) {
        const Outcome run = Vellumor(QStringList{"--find", "needle", file} + extra);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, "1 1 iv\n3 2 two words\n") << extra.join(' ').toStdString();
        EXPECT_EQ(run.err, "");
    }
    const Outcome exact = Vellumor({"--find", "Needle", "--match-case", file});
    EXPECT_EQ(exact.status, 0);
    EXPECT_EQ(exact.out, "1 1 iv\n");
    const Outcome words = Vellumor({"--find=needle  and", file});
    EXPECT_EQ(words.out, "3 1 two words\n");

    QFile raw(Save("plain.ps",
                   "%!\n/Times-Roman 12 selectfont 72 700 moveto (one) show "
                   "showpage 72 700 moveto (needle) show showpage\n"));
    const Outcome plain = Vellumor({"--find", "NEEDLE", raw.fileName()});
    EXPECT_EQ(plain.status, 0) << plain.err.toStdString();
    EXPECT_EQ(plain.out, "2 1 2\n");
}

// Exit 1 with no hits or a failure, each said on stderr; 2 for a wrong call.
TEST_F(FindBatch, StatusAndMessages) {
    const QString file = Labelled();
    struct Case {
        QStringList args;
        int status;
        QString err;  // what stderr holds
    };
    const QString endless = Save("endless.ps", "%!\n{ } loop\n");
    for (const Case& test : std::vector<Case>{
             {{"--find", "absent", file}, 1, "no hits for \"absent\" in " + file},
             {{"--find", "x", dir.filePath("missing.ps")}, 1, "does not exist"},
             {{"--find", "x", dir.path()}, 1, "is a folder"},
             {{"--find", "x", "--timeout", "1", endless}, 1, "stopped after 1 s"},
             {{"--find", "x"}, 2, "needs one FILE"},
             {{"--find", "x", file, file}, 2, "needs one FILE"},
             {{"--find", "  ", file}, 2, "needs a text"},
             {{"--find", "x", "--jobs", "0", file}, 2, "--jobs"},
             {{"--find", "x", "--resolution", "75", file}, 2, ""},
         }) {
        const Outcome run = Vellumor(test.args);
        EXPECT_EQ(run.status, test.status) << test.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(test.err))
            << test.args.join(' ').toStdString() << ": " << run.err.toStdString();
        EXPECT_EQ(run.out, "") << test.args.join(' ').toStdString();
    }
    // --help names the option.
    EXPECT_TRUE(Vellumor({"--help"}).out.contains("--find TEXT"));
}

}  // namespace
}  // namespace vellumor
