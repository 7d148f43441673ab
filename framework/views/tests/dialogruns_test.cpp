// Every modal dialog of the program runs through the one run that ends it at
// its view's close (runDialogOverView, or runDialogOverNoView for one about
// no view; framework/views/viewrun.h). A dialog run by its own exec(), or by
// one of the toolkit's static choosers and boxes (each runs its own exec()),
// goes on after its view is deleted and its caller reads the deleted view.
// The program's sources are walked: any such call outside the one run fails.

#include <testsupport/test_paths.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

// A dialog's exec() takes no argument (an event loop's names its flags, a
// menu's its place): as a member call, or bare inside a dialog's own code.
const QRegularExpression kOwnExec(QStringLiteral("(->|\\.)\\s*exec\\s*\\(\\s*\\)|(^|[^\\w.>:])exec\\s*\\(\\s*\\)"));
// The toolkit's static dialogs, each an exec() of its own.
const QRegularExpression kToolkitStatic(
    QStringLiteral("\\bQMessageBox::(question|information|warning|critical|about|aboutQt)\\s*\\(|"
                   "\\bQ(Color|Font|Input|File)Dialog::get\\w*\\s*\\("));

// The one run, and the error reporter's box: it runs below the views, for
// every layer, and the modal guard watches it.
const char* const kRunFiles[] = {"framework/views/viewrun.cpp", "framework/errors/reporter.cpp"};

bool isTest(const QString& relative)
{
    static const QRegularExpression test(QStringLiteral("(^|/)tests?/|_test\\.(cpp|h)$"));
    return test.match(relative).hasMatch();
}

// The line without its comment (strings holding "//" are rare and only hide
// a call from the walk).
QString code(const QByteArray& line)
{
    QString text = QString::fromUtf8(line);
    const int comment = text.indexOf(QLatin1String("//"));
    return comment < 0 ? text : text.left(comment);
}

TEST(DialogRuns, NoDialogRunsOutsideTheOneRun)
{
    const QDir root(QString(ZpTest::sourcePath(ZP_SOURCE_DIR)));
    int read = 0;
    int runExecs = 0;
    for (const char* top : {"framework", "plugins"}) {
        QDirIterator files(root.filePath(QLatin1String(top)), {"*.cpp", "*.h"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString relative = root.relativeFilePath(path);
            if (isTest(relative))
                continue;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            ++read;
            const bool runFile = std::find(std::begin(kRunFiles), std::end(kRunFiles), relative) != std::end(kRunFiles);
            int number = 0;
            for (const QByteArray& line : file.readAll().split('\n')) {
                ++number;
                const QString text = code(line);
                const bool own = kOwnExec.match(text).hasMatch();
                if (runFile) {
                    runExecs += own ? 1 : 0;
                    continue;
                }
                EXPECT_FALSE(own || kToolkitStatic.match(text).hasMatch())
                    << relative.toStdString() << ":" << number << ": " << line.toStdString()
                    << "\n  runs a dialog outside runDialogOverView / runDialogOverNoView (framework/views/viewrun.h)";
            }
        }
    }
    // The walk found the program (a wrong root finds nothing) and the runs.
    EXPECT_GT(read, 100);
    EXPECT_EQ(runExecs, int(std::size(kRunFiles)));
}

} // namespace
