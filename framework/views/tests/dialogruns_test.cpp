// Every modal dialog and context menu of the program runs through the runs
// that end it at its view's close (runDialogOverView, runDialogOverNoView,
// runMenuOverView; framework/views/viewrun.h). A dialog run by its own
// exec() (or by its base's, from an exec() it overrides), one of the
// toolkit's static choosers and boxes (each runs its own exec()), or a menu
// run by its own exec() goes on after its view is deleted, and its caller
// reads the deleted view. The program's sources are walked: any such call
// outside the one run fails.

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
// menu's its place): as a member call, a qualified one (a base's, from an
// override: QDialog::exec()), or bare inside a dialog's own code.
const QRegularExpression kDialogExec(
    QStringLiteral("(->|\\.|::)\\s*exec\\s*\\(\\s*\\)|(^|[^\\w.>:])exec\\s*\\(\\s*\\)"));
// The application's own loop, the one exec() that runs no dialog.
const QRegularExpression kApplicationExec(QStringLiteral("\\bQ(Core|Gui)?Application::exec\\s*\\(\\s*\\)"));
// A menu's exec() takes its place (and its actions, in the static form); an
// event loop's, its flags. Any other exec() with an argument runs a loop of
// its own (a menu, a drag) that no close of a view ends.
const QRegularExpression kMenuExec(
    QStringLiteral("(->|\\.)\\s*exec\\s*\\(\\s*(?!\\s*QEventLoop::)[^)\\s]|\\bQMenu::exec\\s*\\("));
// The toolkit's static dialogs, each an exec() of its own.
const QRegularExpression kToolkitStatic(
    QStringLiteral("\\bQMessageBox::(question|information|warning|critical|about|aboutQt)\\s*\\(|"
                   "\\bQ(Color|Font|Input|File)Dialog::get\\w*\\s*\\("));

// Where each kind of exec() may stand, and how many times: the one run of
// dialogs and menus, and the error reporter's box (it runs below the views,
// for every layer, and the modal guard watches it).
struct Allowed {
    const char* file;
    int dialogExecs;
    int menuExecs;
};
const Allowed kRunFiles[] = {
    {"framework/views/viewrun.cpp", 1, 1},
    {"framework/errors/reporter.cpp", 1, 0},
};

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

bool dialogExec(const QString& text)
{
    return kDialogExec.match(text).hasMatch() && !kApplicationExec.match(text).hasMatch();
}

bool menuExec(const QString& text) { return kMenuExec.match(text).hasMatch(); }

// The patterns against lines that each must or must not be caught, so that
// a pattern loosened to pass a line of the program shows here.
TEST(DialogRuns, ThePatternsCatchEveryFormOfARunOutsideTheRuns)
{
    const struct {
        const char* line;
        bool dialog;
        bool menu;
        bool toolkit;
    } cases[] = {
        {"dialog.exec();", true, false, false},
        {"const int r = m_dialog->exec();", true, false, false},
        {"    return exec();", true, false, false},
        {"    return QDialog::exec();", true, false, false},
        {"    result = this->QDialog::exec();", true, false, false},
        {"int MyDlg::exec()", true, false, false},
        {"    const int result = QApplication::exec();", false, false, false},
        {"    return QCoreApplication::exec();", false, false, false},
        {"    menu.exec(event->globalPos());", false, true, false},
        {"    m_menu->exec(QCursor::pos());", false, true, false},
        {"    QMenu::exec(actions, position);", false, true, false},
        {"    QAction* chosen = QMenu::exec(list, at, nullptr, parent);", false, true, false},
        {"    drag->exec(Qt::CopyAction);", false, true, false},
        {"    loop.exec(QEventLoop::ExcludeUserInputEvents);", false, false, false},
        {"    QMessageBox::warning(this, title, text);", false, false, true},
        {"    QFileDialog::getSaveFileName(this);", false, false, true},
        {"    runDialogOverView(view, &dialog);", false, false, false},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.line);
        EXPECT_EQ(dialogExec(text), c.dialog) << c.line;
        EXPECT_EQ(menuExec(text), c.menu) << c.line;
        EXPECT_EQ(kToolkitStatic.match(text).hasMatch(), c.toolkit) << c.line;
    }
}

TEST(DialogRuns, NoDialogRunsOutsideTheOneRun)
{
    const QDir root(QString(ZpTest::sourcePath(ZP_SOURCE_DIR)));
    int read = 0;
    std::vector<Allowed> found;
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
            const auto allowed = std::find_if(std::begin(kRunFiles), std::end(kRunFiles),
                                              [&](const Allowed& a) { return relative == QLatin1String(a.file); });
            const bool runFile = allowed != std::end(kRunFiles);
            Allowed seen{runFile ? allowed->file : "", 0, 0};
            int number = 0;
            for (const QByteArray& line : file.readAll().split('\n')) {
                ++number;
                const QString text = code(line);
                const bool dialog = dialogExec(text);
                const bool menu = menuExec(text);
                if (runFile) {
                    seen.dialogExecs += dialog ? 1 : 0;
                    seen.menuExecs += menu ? 1 : 0;
                    continue;
                }
                EXPECT_FALSE(dialog || kToolkitStatic.match(text).hasMatch())
                    << relative.toStdString() << ":" << number << ": " << line.toStdString()
                    << "\n  runs a dialog outside runDialogOverView / runDialogOverNoView (framework/views/viewrun.h)";
                EXPECT_FALSE(menu) << relative.toStdString() << ":" << number << ": " << line.toStdString()
                                   << "\n  runs a menu outside runMenuOverView (framework/views/viewrun.h)";
            }
            if (runFile)
                found.push_back(seen);
        }
    }
    // The walk found the program (a wrong root finds nothing) and the runs.
    EXPECT_GT(read, 100);
    ASSERT_EQ(found.size(), std::size(kRunFiles));
    for (const Allowed& allowed : kRunFiles) {
        const auto seen = std::find_if(found.begin(), found.end(), [&](const Allowed& s) {
            return std::string(s.file) == allowed.file;
        });
        ASSERT_NE(seen, found.end()) << allowed.file;
        EXPECT_EQ(seen->dialogExecs, allowed.dialogExecs) << allowed.file;
        EXPECT_EQ(seen->menuExecs, allowed.menuExecs) << allowed.file;
    }
}

} // namespace
