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
#include <string>
#include <utility>
#include <vector>

namespace {

// A dialog's exec() takes no argument (an event loop's names its flags, a
// menu's its place): as a member call, a qualified one (a base's, from an
// override: QDialog::exec()), or bare inside a dialog's own code.
const QRegularExpression kDialogExec(
    QStringLiteral("(->|\\.|::)\\s*exec\\s*\\(\\s*\\)|(^|[^\\w.>:])exec\\s*\\(\\s*\\)"));
// The application's own loop, the one exec() that runs no dialog.
const QRegularExpression kApplicationExec(
    QStringLiteral("\\bQ(Core|Gui)?Application\\s*::\\s*exec\\s*\\(\\s*\\)"));
// A menu's exec() takes its place (and its actions, in the static form); an
// event loop's, its flags. Any other exec() with an argument runs a loop of
// its own (a menu, a drag) that no close of a view ends.
const QRegularExpression kMenuExec(
    QStringLiteral("(->|\\.)\\s*exec\\s*\\(\\s*(?!\\s*QEventLoop::)[^)\\s]|\\bQMenu\\s*::\\s*exec\\s*\\("));
// The toolkit's static dialogs, each an exec() of its own.
const QRegularExpression kToolkitStatic(
    QStringLiteral("\\bQMessageBox\\s*::\\s*(question|information|warning|critical|about|aboutQt)\\s*\\(|"
                   "\\bQ(Color|Font|Input|File)Dialog\\s*::\\s*get\\w*\\s*\\("));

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

// Whether the quote at `at` opens a character literal rather than separating
// the digits of a number (1'000).
bool opensCharacter(const QChar* text, int at)
{
    int start = at;
    while (start > 0 && (text[start - 1].isLetterOrNumber() || text[start - 1] == QLatin1Char('_')
                         || text[start - 1] == QLatin1Char('\'')))
        --start;
    return start == at || !text[start].isDigit();
}

// The source with its comments and the insides of its string and character
// literals blanked out, line breaks kept: a call is then read across the
// lines it spans (a menu's exec( with its place on the next line), and a
// call named in a comment or a string is none.
QString code(const QString& source)
{
    QString text = source;
    const QChar* in = source.constData();
    QChar* out = text.data();
    const int n = int(source.size());
    const auto blank = [&](int from, int to) {
        for (int i = from; i < to && i < n; ++i) {
            if (out[i] != QLatin1Char('\n'))
                out[i] = QLatin1Char(' ');
        }
    };
    const auto find = [&](const QString& what, int from) { return source.indexOf(what, from); };
    int i = 0;
    while (i < n) {
        const QChar c = in[i];
        const QChar next = i + 1 < n ? in[i + 1] : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            const int end = find(QStringLiteral("\n"), i);
            blank(i, end < 0 ? n : end);
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int end = find(QStringLiteral("*/"), i + 2);
            blank(i, end < 0 ? n : end + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('"') && i > 0 && in[i - 1] == QLatin1Char('R')) {
            // R"delimiter( ... )delimiter"
            const int open = find(QStringLiteral("("), i);
            const QString close = QLatin1Char(')') + source.mid(i + 1, open - i - 1) + QLatin1Char('"');
            const int end = open < 0 ? -1 : find(close, open);
            blank(i + 1, end < 0 ? n : end);
            i = end < 0 ? n : end + int(close.size());
        } else if (c == QLatin1Char('"') || (c == QLatin1Char('\'') && opensCharacter(in, i))) {
            int end = i + 1;
            while (end < n && in[end] != c && in[end] != QLatin1Char('\n'))
                end += in[end] == QLatin1Char('\\') ? 2 : 1;
            blank(i + 1, end);
            i = end + 1;
        } else {
            ++i;
        }
    }
    return text;
}

// A run found in a file's code: its kind and the line of its call.
struct Found {
    enum Kind { Dialog, Menu, Toolkit } kind;
    int line;
};

std::vector<Found> runsIn(const QString& source)
{
    QString text = code(source);
    // The application's loop, the one exec() that runs no dialog.
    QRegularExpressionMatchIterator loops = kApplicationExec.globalMatch(text);
    while (loops.hasNext()) {
        const QRegularExpressionMatch loop = loops.next();
        const int length = int(loop.capturedLength());
        text.replace(int(loop.capturedStart()), length, QString(length, QLatin1Char(' ')));
    }
    std::vector<Found> found;
    for (const auto& [pattern, kind] : {std::make_pair(&kDialogExec, Found::Dialog),
                                        std::make_pair(&kMenuExec, Found::Menu),
                                        std::make_pair(&kToolkitStatic, Found::Toolkit)}) {
        QRegularExpressionMatchIterator matches = pattern->globalMatch(text);
        while (matches.hasNext()) {
            const int at = int(matches.next().capturedStart());
            found.push_back({kind, int(text.left(at).count(QLatin1Char('\n'))) + 1});
        }
    }
    return found;
}

bool runs(const QString& source, Found::Kind kind)
{
    const std::vector<Found> found = runsIn(source);
    return std::any_of(found.begin(), found.end(), [kind](const Found& f) { return f.kind == kind; });
}

// The walk against code that each must or must not be caught, so that a
// pattern loosened to pass a line of the program shows here: a call in one
// line or spread over several, and one named in a comment or a string.
TEST(DialogRuns, ThePatternsCatchEveryFormOfARunOutsideTheRuns)
{
    const struct {
        const char* code;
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
        // Over several lines.
        {"    menu.exec(\n        event->globalPos());", false, true, false},
        {"    menu\n        .exec(QCursor::pos());", false, true, false},
        {"    m_menu->\n        exec(at);", false, true, false},
        {"    const int r = dialog.exec(\n    );", true, false, false},
        {"    dialog\n        ->exec();", true, false, false},
        {"    QMenu::exec(\n        actions, position);", false, true, false},
        {"    loop.exec(\n        QEventLoop::ExcludeUserInputEvents);", false, false, false},
        {"    QMessageBox::question\n        (this, title, text);", false, false, true},
        {"    return QApplication::\n        exec();", false, false, false},
        // Named, not called.
        {"    // menu.exec(pos) would outlive the view", false, false, false},
        {"    /* dialog.exec();\n       QMessageBox::warning(this, t, x); */", false, false, false},
        {"    log(\"menu.exec(pos)\"); log(\"dialog.exec()\");", false, false, false},
        {"    const char c = '\"'; menu.exec(pos); const char d = '\"';", false, true, false},
        {"    const int n = 1'000; menu.exec(pos);", false, true, false},
        {"    const char* s = R\"(dialog.exec();)\"; ", false, false, false},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.code);
        EXPECT_EQ(runs(text, Found::Dialog), c.dialog) << c.code;
        EXPECT_EQ(runs(text, Found::Menu), c.menu) << c.code;
        EXPECT_EQ(runs(text, Found::Toolkit), c.toolkit) << c.code;
    }
    // A call spread over several lines is named by the line of its exec.
    const std::vector<Found> found = runsIn(QStringLiteral("int a;\n// b\n    menu\n        .exec(\n    pos);\n"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].line, 4);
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
            const QString source = QString::fromUtf8(file.readAll());
            const QStringList lines = source.split(QLatin1Char('\n'));
            for (const Found& run : runsIn(source)) {
                if (runFile) {
                    seen.dialogExecs += run.kind == Found::Dialog ? 1 : 0;
                    seen.menuExecs += run.kind == Found::Menu ? 1 : 0;
                    continue;
                }
                ADD_FAILURE() << relative.toStdString() << ":" << run.line << ": "
                              << lines.value(run.line - 1).toStdString()
                              << (run.kind == Found::Menu
                                      ? "\n  runs a menu outside runMenuOverView (framework/views/viewrun.h)"
                                      : "\n  runs a dialog outside runDialogOverView / runDialogOverNoView "
                                        "(framework/views/viewrun.h)");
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
