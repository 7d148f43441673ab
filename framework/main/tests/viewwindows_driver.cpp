// The windows a view opens, and what each does once its view is closed.
// Runs the program's start-up with the real plug-ins. The windows are found,
// not listed: on a view of each sample, every route a person has to a
// window is taken (every main-window menu action that a view enables, and
// those enabled without one whose dialog runs over the view, such as File >
// Info; each letter key with and without Shift; a double-click on a grid of
// points of the view; its context menu), and every window of the program's
// own that appears
// (modeless, or modal in its event loop) is one; so is every window that one
// of its "..." buttons or button menus opens. Each modal window says which
// run runs it (over the view, over no view, or none: it runs another way).
// A row opens one window on a view (a second view of the same sample stays
// open beside it), closes the view one way, then shows each of the window's
// pages and presses one of its buttons; each button gets a fresh view and
// window. A modal window that an entry enabled without a view runs over no
// view (About, File > Open's chooser) is listed apart: a shutdown row opens
// it and ends the program as a remote shutdown does, which must end it.
// Prints "key=value" lines; ends 0 when every step ran.
//
// A tool row opens one tool of the 2D tool manager on a view of a sample
// whose Tools entry opens it, uses it, closes its view one way (with another
// 2D view open, as the last 2D view, File > Exit), then uses every control of
// the tool that stays open: what the tool took from the closed view must be
// gone.
//
//   viewwindows_driver SAMPLES_DIR list
//   viewwindows_driver SAMPLES_DIR shutdown ACTION
//   viewwindows_driver SAMPLES_DIR row WINDOW [WAY]
//   viewwindows_driver SAMPLES_DIR tool SAMPLE/ACTION [WAY]
//     WINDOW: as listed, SAMPLE/ROUTE or SAMPLE/ROUTE/BUTTON; a ROUTE is a
//     menu action's name, key-KEYS (key-Shift+J), dblclick-X-Y or
//     context-X-Y (percent of the view's width and height)
//     WAY: window-close view-close remote-destroy file-exit; without one,
//     every way of the route in that order (a key or a double-click, which a
//     person takes over the view with no other window in the way: the
//     remote destroy and File > Exit)

#include <framework/main/programinstall.h>

#include <framework/menus/menuhooks.h>

#include <framework/comms/messagequeue.h>
#include <framework/comms/remoterequests.h>
#include <framework/comms/requesthost.h>
#include <framework/preferences/saveonexit.h>
#include <framework/registry/registry.h>
#include <framework/shell/appcontroller.h>
#include <framework/shell/commandline.h>
#include <framework/shell/commandlinerequests.h>
#include <framework/shell/mainwin.h>
#include <framework/shell/mainwinparts.h>
#include <framework/shell/startup.h>
#include <framework/shell/tests/testprogram.h>
#include <framework/views/actionid.h>
#include <framework/views/view.h>
#include <framework/views/viewmanager.h>
#include <framework/views/viewrun.h>

#include <zp2d/graphics/prodmodedlg.h>
#include <zp2d/graphics/zp2dview.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/view/tools/cutlinedlg.h>
#include <zp2d/view/viewwindows.h>
#include <zp3d/view/view_services.h>
#include <testsupport/test_paths.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace {

using namespace Zp5d;
namespace A = Zp5d::ActionIds;

// Exit codes besides 0 and the sanitizer's own.
constexpr int kSetupFailed = 2;
constexpr int kWindowNotFound = 3;
constexpr int kNotClosed = 4;
// Long enough for a closed view's deletion (10 ms after it left its
// manager) and the events a close or a press posts.
constexpr int kSettleMs = 60;
// Checks, 20 ms apart, for a remote request to be served: a bound on a hang.
constexpr int kServeChecks = 1500;
constexpr int kServeCheckMs = 20;
// The modal watcher's period: it answers the boxes and finds the dialogs
// that a press or an action runs in an event loop of their own.
constexpr int kWatchMs = 10;

// The views the windows are opened on: one of each kind of plot the 2D
// views draw, and a 3D structure. A cross section is a cut of a MOS
// structure made with the cut line tool. Production windows need the
// technology, which is read first. The lightest come first: a window that
// several samples open is a row on the first.
const char* const kSamples[] = {"mosfet_idvd.dat", "mosfet_channel.dat", "mosfet_vt.rsm",        "mosfet_wafers.sta",
                                "mosfet_doe.csv",  "moscap2d.str:cut",   "mosfet2d.str:contours", "cube3d.str"};
// The cut through the MOS structure: from the gate down into the substrate.
constexpr double kCutX = 0.5;
constexpr double kCutTop = -0.1;
constexpr double kCutBottom = 1.0;
// The ways of closing the view, File > Exit last: it ends the program.
const char* const kWays[] = {"window-close", "view-close", "remote-destroy", "file-exit"};
// A key or a double-click is taken over the view itself: what a window it
// opens meets is a close from elsewhere (a remote destroy) and the end.
const char* const kViewRouteWays[] = {"remote-destroy", "file-exit"};
// The keys tried on a view: the letters, with and without Shift.
const Qt::KeyboardModifiers kKeyModifiers[] = {Qt::NoModifier, Qt::ShiftModifier};
// The double-clicks tried on a view: a grid of this many points each way,
// at the centres of its cells.
constexpr int kClickGrid = 4;
// A key or a double-click shows what it opens before it returns (a modal
// dialog runs in it): the listing waits this long after each, to let what it
// posted run, instead of kSettleMs.
constexpr int kRouteSettleMs = 15;
// Route prefixes.
const char kKeyRoute[] = "key-";
const char kClickRoute[] = "dblclick-";
// The context menu, by a click of the right button at the view's centre
// (its entries are the main window's actions, whose windows the menus open).
const char kContextRoute[] = "context-";
// The buttons a row presses after the close, by their text (the last three
// accept the toolkit's choosers and print dialog).
const char* const kButtons[] = {"OK", "Apply", "Export", "Start", "Cancel", "Close", "Open", "Save", "Print"};

QString samplesDir;

void print(const char* key, const std::string& value)
{
    std::printf("%s=%s\n", key, value.c_str());
    std::fflush(stdout);
}

[[noreturn]] void fail(int code, const std::string& why)
{
    print("failed", why);
    std::fflush(stderr);
    _exit(code);
}

std::string typeName(const QObject* object)
{
    const char* mangled = typeid(*object).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : mangled;
    std::free(plain);
    return name;
}

// A window of the program's own, not one of the toolkit's dialogs (file
// choosers, boxes, progress); those count only where a menu command runs
// one over its view itself.
bool programWindow(const QWidget* widget)
{
    return widget && widget->isWindow() && typeName(widget).rfind("Zp", 0) == 0;
}

// A button's text without its shortcut mark and trailing dots; for a
// button that shows none, its object name.
QString plainText(const QAbstractButton* button)
{
    QString text = button->text();
    text.remove(QLatin1Char('&'));
    while (text.endsWith(QLatin1Char('.')) || text.endsWith(QChar(0x2026)))
        text.chop(1);
    return text.trimmed();
}

QString buttonId(const QAbstractButton* button)
{
    const QString text = plainText(button);
    return text.isEmpty() ? button->objectName() : text;
}

bool usable(const QWidget* widget)
{
    return widget && widget->isVisible() && widget->isEnabled();
}

// The shown buttons of the window itself, not of windows inside it; a
// chooser's accept button waits for a name to be typed.
std::vector<QAbstractButton*> buttonsOf(QWidget* window)
{
    std::vector<QAbstractButton*> out;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->window() == window && button->isVisible())
            out.push_back(button);
    }
    return out;
}

// A button by its text, or for one that shows only a picture by the end of
// its object name ("mpYAStart" is a Start button).
QAbstractButton* buttonNamed(QWidget* window, const QString& text)
{
    if (!window)
        return nullptr;
    for (QAbstractButton* button : buttonsOf(window)) {
        if (plainText(button) == text
            || (plainText(button).isEmpty() && button->objectName().endsWith(text, Qt::CaseInsensitive)))
            return button;
    }
    return nullptr;
}

// What opens another window: the buttons whose text ends in "..."
// ("Export...", "Filter Values..."), and each entry of a button's menu
// ("Define>Contours").
const QLatin1Char kMenuMark('>');

std::vector<QString> openingButtons(QWidget* window)
{
    std::vector<QString> out;
    auto add = [&out](const QString& id) {
        if (std::find(out.begin(), out.end(), id) == out.end())
            out.push_back(id);
    };
    for (QAbstractButton* button : buttonsOf(window)) {
        if (!button->isEnabled())
            continue;
        const QString text = button->text();
        if (text.endsWith(QLatin1String("...")) || text.endsWith(QChar(0x2026)))
            add(buttonId(button));
        auto* push = qobject_cast<QPushButton*>(button);
        if (QMenu* menu = push ? push->menu() : nullptr) {
            for (QAction* entry : menu->actions()) {
                if (!entry->isSeparator() && !entry->menu() && entry->isEnabled())
                    add(buttonId(button) + kMenuMark + entry->text().remove(QLatin1Char('&')).remove(QLatin1String("...")));
            }
        }
    }
    return out;
}

// Switches on every toggle of the window, as a user does to reach the
// windows of what they switch on (the 2D display dialog's layers and their
// entries of its Define menu).
void switchOnToggles(QWidget* window)
{
    for (QAbstractButton* button : buttonsOf(window)) {
        if (button->isEnabled() && button->isCheckable() && !button->isChecked() && !qobject_cast<QRadioButton*>(button))
            button->click();
    }
}

// Runs what opens the window of an id of openingButtons.
void openFrom(QWidget* parent, const QString& id)
{
    const int mark = id.indexOf(kMenuMark);
    QAbstractButton* button = buttonNamed(parent, mark < 0 ? id : id.left(mark));
    if (!button)
        return;
    if (mark < 0) {
        button->click();
        return;
    }
    auto* push = qobject_cast<QPushButton*>(button);
    if (QMenu* menu = push ? push->menu() : nullptr) {
        for (QAction* entry : menu->actions()) {
            if (entry->text().remove(QLatin1Char('&')).remove(QLatin1String("...")) == id.mid(mark + 1)) {
                entry->trigger();
                return;
            }
        }
    }
}

void settle(int ms = kSettleMs)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

std::set<QWidget*> visibleWindows()
{
    std::set<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            out.insert(w);
    }
    return out;
}

// Answers what runs in an event loop of its own while a step goes on: a box
// is printed (what the window said) and dismissed, a dialog is handed to the
// step that waits for one, else dismissed.
class ModalWatch {
public:
    using Taker = std::function<void(QWidget*)>;

    ModalWatch()
    {
        m_timer.setInterval(kWatchMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }

    // The next modal dialog of the program's own goes to the taker (once);
    // with toolkit, one of the toolkit's as well (a chooser or the print
    // dialog that a menu command runs over its view, a view's context menu).
    void expect(Taker taker, bool toolkit = false)
    {
        m_taker = std::move(taker);
        m_toolkit = toolkit;
    }

private:
    void look()
    {
        // A context menu is closed unless a step waits for one.
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            if (m_busy.count(popup))
                return;
            if (m_toolkit && m_taker)
                take(popup);
            else
                popup->close();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || m_busy.count(modal))
            return;
        if (qobject_cast<QProgressDialog*>(modal))
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            print("said", box->text().simplified().toStdString());
            dismiss(box);
            return;
        }
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (!dialog)
            return;
        if ((programWindow(dialog) || m_toolkit) && m_taker) {
            take(dialog);
            return;
        }
        if (programWindow(dialog))
            print("dismissed", typeName(dialog));
        dismiss(dialog);
    }

    void take(QWidget* window)
    {
        Taker taker = std::move(m_taker);
        m_taker = nullptr;
        m_busy.insert(window);
        // From a timer of its own: a timer's handler is not entered again
        // while it runs, and this one must go on answering the boxes of the
        // taker's steps.
        QPointer<QWidget> guard(window);
        QTimer::singleShot(0, [this, taker, guard, window] {
            if (guard)
                taker(guard);
            m_busy.erase(window);
            if (guard && guard->isVisible()) {
                if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
                    dialog->reject();
                else
                    guard->close();
            }
        });
    }

    static void dismiss(QDialog* dialog)
    {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            if (QAbstractButton* escape = box->escapeButton()) {
                escape->click();
                return;
            }
        }
        dialog->reject();
    }

    QTimer m_timer;
    Taker m_taker;
    bool m_toolkit = false;
    std::set<QWidget*> m_busy;
};

ModalWatch* watcher = nullptr;

struct Program {
    CAppController* controller = nullptr;
    MainWin* window = nullptr;
};
Program program;

CViewManager* manager() { return program.window->viewManager(); }

bool isSourceSample(const std::string& file)
{
    return file == "cube3d.str" || file == "moscap2d.str";
}

CView* openFile(const std::string& file)
{
    const QString dir = isSourceSample(file) ? QString(ZpTest::sourcePath(ZP_SAMPLES_DIR)) : samplesDir;
    CommandLineRequest request;
    CView* view = program.controller->openFile(dir + QLatin1Char('/') + QString::fromStdString(file),
                                               CommandLineOptions::instance(), &request, false);
    if (!view)
        fail(kSetupFailed, file + " did not open");
    settle();
    return view;
}

// A view of the sample: the file's, or for "FILE:cut" a cut of the file's
// structure, which the cut line tool opens in a view of its own.
CView* openSample(const std::string& sample)
{
    const size_t colon = sample.find(':');
    CView* view = openFile(sample.substr(0, colon));
    if (colon == std::string::npos)
        return view;
    // A mesh shown with contour fill, as the mesh transform asks of every
    // view it works on.
    if (sample.substr(colon + 1) == "contours") {
        view->triggerAction(A::ViewContours, true);
        view->triggerAction(A::ViewSolid, true);
        settle();
        return view;
    }
    view->triggerAction(A::ToolsCutLine, true);
    Zp2d::ToolMgr* tools = Zp2d::ToolMgr::instance();
    auto* cutline = tools ? dynamic_cast<Zp2d::CutlineDlg*>(tools->dialog(Zp2d::ToolCutline)) : nullptr;
    if (!cutline)
        fail(kSetupFailed, "no cut line tool");
    cutline->makeSingleCut({kCutX, kCutTop}, {kCutX, kCutBottom}, true);
    view->triggerAction(A::ToolsCutLine, false);
    settle();
    CView* cut = manager()->views().back();
    if (cut == view)
        fail(kSetupFailed, "the cut of " + sample + " opened no view");
    return cut;
}

void selectOnly(CView* view)
{
    manager()->selectView(view);
    program.window->updateActions();
}

// The views a row keeps open beside the one it closes, by id: a view of the
// same sample, so that the closed view is not the last of its kind (the
// last 2D view's close closes every tool).
std::set<int> bystanders;

// Closes the views of a step; the bystanders stay.
void closeEveryView()
{
    const std::vector<CView*> views = manager()->views();
    for (CView* each : views) {
        if (each->type() != ViewTypeWelcome && !bystanders.count(each->id()))
            each->triggerAction(A::WindowClose, false);
    }
    settle();
}

// The menu actions of the main window, walked through the menus themselves,
// that name a view command.
std::vector<QAction*> menuActions()
{
    std::vector<QAction*> out;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->menu())
                walk(action->menu());
            else if (!action->isSeparator() && !action->objectName().isEmpty())
                out.push_back(action);
        }
    };
    for (int kind = 0; kind < kMainMenuCount; ++kind) {
        if (CMainMenu* menu = program.window->menu(MainMenuKind(kind)))
            walk(menu->menu());
    }
    return out;
}

// The actions that a view enables: those disabled while no data view is
// open. The ways of closing are the rows' other axis.
std::set<QString> viewlessActions;

bool closesSomething(QAction* action)
{
    const QString name = action->objectName();
    return name == QLatin1String(A::objectName(A::WindowClose)) || name == QLatin1String(A::objectName(A::FileExit));
}

bool opensOverView(QAction* action)
{
    return !closesSomething(action) && !viewlessActions.count(action->objectName()) && action->isEnabled();
}

// An action enabled without a view whose dialog may still run over the
// current one (File > Info, File > Export Image): what it opens counts when
// its run is not one over no view.
bool mayOpenOverView(QAction* action)
{
    return !closesSomething(action) && viewlessActions.count(action->objectName()) && action->isEnabled()
        && !action->isCheckable();
}

QAction* actionNamed(const QString& name)
{
    for (QAction* action : menuActions()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

// What one trigger or press brought up: the new modeless windows of the
// program's own, and (through the watch) the modal one.
struct Opened {
    std::vector<QPointer<QWidget>> windows;
};

// Runs the step; a modal dialog of the program's own that it runs goes to
// onModal while it is open; the new modeless windows are returned.
Opened runStep(const std::function<void()>& step, const ModalWatch::Taker& onModal, bool toolkit = false,
               int settleMs = kSettleMs)
{
    const std::set<QWidget*> before = visibleWindows();
    watcher->expect(onModal, toolkit);
    step();
    settle(settleMs);
    watcher->expect(nullptr);
    Opened opened;
    for (QWidget* w : visibleWindows()) {
        if (!before.count(w) && programWindow(w) && !w->isModal())
            opened.windows.emplace_back(w);
    }
    return opened;
}

// ---- the view's own routes: keys and double-clicks

bool isViewRoute(const QString& route)
{
    return route.startsWith(QLatin1String(kKeyRoute)) || route.startsWith(QLatin1String(kClickRoute))
        || route.startsWith(QLatin1String(kContextRoute));
}

std::vector<QString> viewRoutes()
{
    std::vector<QString> routes;
    for (Qt::KeyboardModifiers modifiers : kKeyModifiers) {
        for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key)
            routes.push_back(QLatin1String(kKeyRoute) + QKeySequence(int(modifiers) | key).toString());
    }
    for (int i = 0; i < kClickGrid; ++i) {
        for (int j = 0; j < kClickGrid; ++j) {
            const int x = (200 * i + 100) / (2 * kClickGrid);
            const int y = (200 * j + 100) / (2 * kClickGrid);
            routes.push_back(QStringLiteral("%1%2-%3").arg(QLatin1String(kClickRoute)).arg(x).arg(y));
        }
    }
    routes.push_back(QLatin1String(kContextRoute) + QStringLiteral("50-50"));
    return routes;
}

bool viewListed(const CView* view);

// Takes the route on the view as its window hands it the input: a key
// pressed and released, a double-click of the left button, or a click of the
// right one.
void takeRoute(CView* view, const QString& route)
{
    if (route.startsWith(QLatin1String(kKeyRoute))) {
        const QKeySequence keys = QKeySequence::fromString(route.mid(int(std::strlen(kKeyRoute))));
        if (keys.isEmpty())
            fail(kSetupFailed, "bad key route " + route.toStdString());
        const int key = keys[0] & ~int(Qt::KeyboardModifierMask);
        const auto modifiers = Qt::KeyboardModifiers(keys[0] & int(Qt::KeyboardModifierMask));
        const QString text = modifiers & Qt::ShiftModifier ? QString(QChar(key)) : QString(QChar(key)).toLower();
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        view->keyPressEvent(&press);
        // A window the key opened may have seen the view closed.
        if (!viewListed(view))
            return;
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        view->keyReleaseEvent(&release);
        return;
    }
    const bool context = route.startsWith(QLatin1String(kContextRoute));
    const QStringList at = route.mid(route.indexOf(QLatin1Char('-')) + 1).split(QLatin1Char('-'));
    if (at.size() != 2)
        fail(kSetupFailed, "bad click route " + route.toStdString());
    const QPointF point(view->width() * at[0].toDouble() / 100.0, view->height() * at[1].toDouble() / 100.0);
    if (!context) {
        QMouseEvent click(QEvent::MouseButtonDblClick, point, point, point, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        view->mouseDoubleClickEvent(&click);
        return;
    }
    QMouseEvent press(QEvent::MouseButtonPress, point, point, point, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    view->mousePressEvent(&press);
    if (!viewListed(view))
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, point, point, point, Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    view->mouseReleaseEvent(&release);
}

// ---- listing

std::string buttonList(QWidget* window)
{
    std::string out;
    for (const char* text : kButtons) {
        if (buttonNamed(window, QLatin1String(text)))
            out += std::string(out.empty() ? "" : ",") + text;
    }
    return out;
}

// The kind of view (2D, 3D) whose windows are being listed: one command
// runs code of its own over each kind.
int listedViewType = 0;

void listWindow(const std::string& path, QWidget* window, bool children);

void listChildren(const std::string& path, QWidget* window)
{
    switchOnToggles(window);
    for (const QString& text : openingButtons(window)) {
        QPointer<QWidget> parent(window);
        Opened opened = runStep(
            [&] {
                if (parent)
                    openFrom(parent, text);
            },
            [&](QWidget* child) { listWindow(path + "/" + text.toStdString(), child, false); });
        for (QPointer<QWidget>& child : opened.windows) {
            if (child && child != window) {
                listWindow(path + "/" + text.toStdString(), child, false);
                child->hide();
            }
        }
    }
}

// Which run runs a modal window: over a view, over no view, or none (it
// runs another way, which no close of its view ends).
std::string runOf(QWidget* window)
{
    auto* dialog = qobject_cast<QDialog*>(window);
    if (!dialog || !window->isModal())
        return "modeless";
    if (!runsDialog(dialog))
        return "none";
    return viewOfDialog(dialog) ? "view" : "noview";
}

// The window types listed so far, with the kind of view: a double-click
// that opens one of them again (the display dialog from the axes) is the
// menu command's route over the same code, and no row of its own.
std::set<std::string> listedTypes;

std::string typeKey(QWidget* window) { return typeName(window) + " " + std::to_string(listedViewType); }

// The tool kind of the tool manager whose dialog the window is, or 0.
int toolKindOf(const QWidget* window)
{
    Zp2d::ToolMgr* tools = Zp2d::ToolMgr::instance();
    for (int kind = Zp2d::kFirstToolKind; tools && kind <= Zp2d::kLastToolKind; ++kind) {
        if (tools->dialog(kind) && tools->dialog(kind) == window)
            return kind;
    }
    return Zp2d::ToolNone;
}

void listWindow(const std::string& path, QWidget* window, bool children)
{
    listedTypes.insert(typeKey(window));
    print("window", path + " type=" + typeName(window) + " view=" + std::to_string(listedViewType)
                        + " modal=" + (window->isModal() ? "1" : "0") + " run=" + runOf(window)
                        + " buttons=" + buttonList(window));
    // A tool that a menu entry opens over the view alone is a tool row.
    if (const int kind = toolKindOf(window); kind && path.find('@') == std::string::npos)
        print("tool", std::to_string(kind) + " window=" + path);
    if (children)
        listChildren(path, window);
}

// Selection modes: the view alone, or every view with the view current
// (the commands that work on several views: the transforms).
const char* const kAllSelected = "@all";

void selectForAction(CView* view, bool all)
{
    selectOnly(view);
    if (all) {
        manager()->selectAll();
        program.window->updateActions();
    }
}

void listActions(const std::string& sample, CView* view, bool all, std::set<QString>& listed)
{
    for (QAction* action : menuActions()) {
        selectForAction(view, all);
        if (!opensOverView(action) || listed.count(action->objectName()))
            continue;
        listed.insert(action->objectName());
        const std::string path = sample + "/" + action->objectName().toStdString() + (all ? kAllSelected : "");
        // A toolkit dialog that the command runs itself is one of its
        // windows; its own are not looked into.
        Opened opened = runStep([&] { action->trigger(); },
                                [&](QWidget* dialog) { listWindow(path, dialog, programWindow(dialog)); }, true);
        for (QPointer<QWidget>& w : opened.windows) {
            if (w) {
                listWindow(path, w, true);
                if (w)
                    w->hide();
            }
        }
        // A tool entry stays checked while its window is open.
        if (action->isCheckable() && action->isChecked())
            action->trigger();
    }
}

// The entries whose modal window runs over no view, listed once each.
std::set<QString> noviewListed;

// The actions enabled without a view, triggered over the view: a modal
// window whose run is not over no view is one of the view's; one over no
// view is listed apart, for its shutdown row.
void listViewlessActions(const std::string& sample, CView* view)
{
    for (QAction* action : menuActions()) {
        selectForAction(view, false);
        if (!mayOpenOverView(action))
            continue;
        const std::string path = sample + "/" + action->objectName().toStdString();
        Opened opened = runStep([&] { action->trigger(); },
                                [&](QWidget* dialog) {
                                    if (runOf(dialog) != "noview") {
                                        listWindow(path, dialog, programWindow(dialog));
                                    } else if (noviewListed.insert(action->objectName()).second) {
                                        print("noview_window", action->objectName().toStdString()
                                                                   + " type=" + typeName(dialog));
                                    }
                                },
                                true);
        for (QPointer<QWidget>& w : opened.windows) {
            if (w)
                w->hide();
        }
    }
}

// The keys and double-clicks. A window that one of them opens again (the
// same key with Shift, a second key for another page of the same window) is
// the same code over the view, and is listed once; one that a double-click
// opens as a menu command does is the menu command's (the display dialog
// from the axes).
std::set<std::string> routeTypes;

void listViewRoutes(const std::string& sample, CView* view)
{
    for (const QString& route : viewRoutes()) {
        if (!viewListed(view))
            view = openSample(sample);
        selectOnly(view);
        const std::string path = sample + "/" + route.toStdString();
        const bool click = route.startsWith(QLatin1String(kClickRoute));
        auto list = [&](QWidget* window, bool children) {
            const std::string key = typeKey(window);
            if (routeTypes.count(key) || (click && listedTypes.count(key)))
                return;
            routeTypes.insert(key);
            listWindow(path, window, children);
        };
        Opened opened = runStep([&] { takeRoute(view, route); },
                                [&](QWidget* dialog) { list(dialog, programWindow(dialog)); }, true, kRouteSettleMs);
        for (QPointer<QWidget>& w : opened.windows) {
            if (w) {
                list(w, true);
                if (w)
                    w->hide();
            }
        }
    }
}

void listSample(const std::string& sample)
{
    openSample(sample);
    CView* view = openSample(sample);
    listedViewType = view->type();
    // The commands that need several views first, before the others change
    // the views' state (a transform of meshes needs their contour fill).
    std::set<QString> alone;
    selectForAction(view, false);
    for (QAction* action : menuActions()) {
        if (opensOverView(action))
            alone.insert(action->objectName());
    }
    std::set<QString> listed = alone;
    listActions(sample, view, true, listed);
    listed.clear();
    listActions(sample, view, false, listed);
    listViewlessActions(sample, view);
    listViewRoutes(sample, view);
    closeEveryView();
}

// The windows the registry's makers make, as the registry names them: each
// must be among the windows the menus opened.
void listRegistered(CView* view2d)
{
    QWidget parent;
    auto show = [](const std::string& slot, QObject* made) {
        print("registered", slot + " type=" + (made ? typeName(made) : std::string("none")));
        delete made;
    };
    auto* view = dynamic_cast<Zp2d::CView*>(view2d);
    // The tool manager's kinds: each must have tool rows.
    for (int kind = Zp2d::kFirstToolKind; kind <= Zp2d::kLastToolKind; ++kind)
        print("toolkind", std::to_string(kind));
    for (int kind = Zp2d::kFirstToolKind; kind <= Zp2d::kLastToolKind; ++kind) {
        const Zp2d::ToolDialogMaker* make = registry().find<Zp2d::ToolDialogMakerKind>(kind);
        show(std::string(Zp2d::ToolDialogMakerKind::name) + ":" + std::to_string(kind),
             make ? (*make)(&parent) : nullptr);
    }
    for (int kind = 0; kind < Zp2d::kViewDialogKinds; ++kind) {
        const Zp2d::ViewDialogMaker* make = registry().find<Zp2d::ViewDialogMakerKind>(kind);
        show(std::string(Zp2d::ViewDialogMakerKind::name) + ":" + std::to_string(kind),
             make ? (*make)(&parent, view) : nullptr);
    }
    if (const Zp2d::ProdModeDlgMaker* make = registry().find<Zp2d::ProdModeDialogKind>())
        show(Zp2d::ProdModeDialogKind::name, dynamic_cast<QObject*>((*make)(&parent, view)));
    for (int kind = 0; kind < Zp3d::kToolWindowCount; ++kind) {
        auto make = registry().current<Zp3d::ToolWindowMakerKind>(kind);
        show(std::string(Zp3d::ToolWindowMakerKind::name) + ":" + std::to_string(kind),
             make ? make(&parent) : nullptr);
    }
    if (auto make = registry().current<Zp3d::DisplayDialogKind>())
        show(Zp3d::DisplayDialogKind::name, make(&parent));
}

// ---- one row

struct RowTarget {
    std::string sample;
    QString action;
    bool all = false;
    QString child; // the parent window's button that opens it, or empty
};

RowTarget parseWindow(const std::string& path)
{
    RowTarget target;
    const QStringList parts = QString::fromStdString(path).split(QLatin1Char('/'));
    if (parts.size() < 2 || parts.size() > 3)
        fail(kSetupFailed, "bad window " + path);
    target.sample = parts[0].toStdString();
    target.action = parts[1];
    if (target.action.endsWith(QLatin1String(kAllSelected))) {
        target.action.chop(int(std::strlen(kAllSelected)));
        target.all = true;
    }
    if (parts.size() == 3)
        target.child = parts[2];
    return target;
}

std::unique_ptr<Comms::CDestroyPlot> destroyRequest;

void closeView(CView* view, const std::string& way)
{
    print("close", way);
    if (way == "window-close") {
        selectOnly(view);
        program.window->action(A::WindowClose)->trigger();
    } else if (way == "view-close") {
        view->triggerAction(A::WindowClose, false);
    } else if (way == "remote-destroy") {
        destroyRequest = std::make_unique<Comms::CDestroyPlot>(view->id());
        program.controller->requestQueue()->post(destroyRequest.get());
        for (int i = 0; !destroyRequest->isCompleted(); ++i) {
            if (i > kServeChecks)
                fail(kSetupFailed, "the destroy request was never served");
            settle(kServeCheckMs);
        }
        print("destroy_status", std::to_string(destroyRequest->status()));
    } else if (way == "file-exit") {
        program.window->action(A::FileExit)->trigger();
    } else {
        fail(kSetupFailed, "unknown way " + way);
    }
}

bool viewListed(const CView* view)
{
    for (CView* each : program.controller->allViews()) {
        if (each == view)
            return true;
    }
    return false;
}

std::string stateOf(const QPointer<QWidget>& window)
{
    if (!window)
        return "deleted";
    return window->isVisible() ? "open" : "closed";
}

// Fills the empty text fields that take any text, as a user types a name
// before OK (the movie export's file name).
void typeNames(QWidget* window)
{
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        if (edit->window() == window && usable(edit) && !edit->isReadOnly() && edit->text().isEmpty()
            && !edit->validator())
            edit->setText(QStringLiteral("zp_row"));
    }
}

// Shows each page of the window in turn, drawn at once, as a person picks
// them after the close: each entry of its page trees, each tab.
void showEveryPage(const QPointer<QWidget>& window)
{
    int pages = 0;
    auto draw = [&] {
        ++pages;
        if (window)
            window->repaint();
        QCoreApplication::processEvents();
    };
    for (QTreeWidget* tree : window->findChildren<QTreeWidget*>()) {
        if (tree->window() != window || !tree->isVisible())
            continue;
        QPointer<QTreeWidget> kept(tree);
        for (int i = 0; kept && i < kept->topLevelItemCount(); ++i) {
            kept->setCurrentItem(kept->topLevelItem(i));
            draw();
        }
    }
    if (!window) {
        print("pages", std::to_string(pages));
        return;
    }
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!window || tabs->window() != window || !tabs->isVisible())
            continue;
        QPointer<QTabWidget> kept(tabs);
        for (int i = 0; kept && i < kept->count(); ++i) {
            kept->setCurrentIndex(i);
            draw();
        }
    }
    print("pages", std::to_string(pages));
}

// With the window open on the view: the close, then the press. False when
// the window closed with its view: none of its buttons can be pressed.
bool closeAndPress(QWidget* window, CView* view, const std::string& way, const QString& button)
{
    QPointer<QWidget> guard(window);
    closeView(view, way);
    if (way == "file-exit")
        return false;
    settle();
    print("view_listed", viewListed(view) ? "1" : "0");
    print("after_close", stateOf(guard));
    if (viewListed(view))
        fail(kNotClosed, "the view is still listed");
    if (!guard || !guard->isVisible()) {
        print("pressed", "none");
        return false;
    }
    showEveryPage(guard);
    if (!guard || !guard->isVisible()) {
        print("pressed", "none");
        return true;
    }
    QAbstractButton* press = buttonNamed(guard, button);
    if (!press) {
        print("pressed", "none");
        return true;
    }
    typeNames(guard);
    if (!press->isEnabled()) {
        print("pressed", "disabled");
        return true;
    }
    print("pressed", button.toStdString());
    runStep([&] { press->click(); }, nullptr);
    settle();
    print("after_press", stateOf(guard));
    if (guard && guard->isVisible())
        guard->hide();
    return true;
}

// Opens the row's window on a fresh view and runs the step on it; false
// when the window is not found.
bool withWindow(const RowTarget& target, const std::function<void(QWidget*, CView*)>& step)
{
    CView* view = openSample(target.sample);
    selectForAction(view, target.all);
    const bool viewRoute = isViewRoute(target.action);
    QAction* action = viewRoute ? nullptr : actionNamed(target.action);
    if (!viewRoute && (!action || !action->isEnabled()))
        return false;
    bool found = false;
    auto onWindow = [&](QWidget* window) {
        if (found)
            return;
        found = true;
        print("window_type", typeName(window));
        step(window, view);
    };
    auto onParent = [&](QWidget* parent) {
        if (target.child.isEmpty()) {
            onWindow(parent);
            return;
        }
        switchOnToggles(parent);
        Opened opened = runStep([&] { openFrom(parent, target.child); }, [&](QWidget* child) { onWindow(child); });
        for (QPointer<QWidget>& child : opened.windows) {
            if (child && child != parent)
                onWindow(child);
        }
    };
    Opened opened = runStep(
        [&] {
            if (action)
                action->trigger();
            else
                takeRoute(view, target.action);
        },
        [&](QWidget* dialog) { onParent(dialog); }, true);
    for (QPointer<QWidget>& w : opened.windows) {
        if (w && !found)
            onParent(w);
    }
    return found;
}

// One way of closing: each of the window's buttons (learnt from its first
// opening) pressed after a close of its own; a window without any of them
// is still closed on once, and a window that closes with its view leaves no
// button to press. File > Exit ends the program: no press follows.
void runWay(const RowTarget& target, const std::string& way)
{
    std::vector<QString> presses;
    size_t next = 0;
    bool stillOpen = false;
    do {
        QString button;
        const bool found = withWindow(target, [&](QWidget* window, CView* view) {
            if (next == 0 && way != "file-exit") {
                for (const char* text : kButtons) {
                    if (buttonNamed(window, QLatin1String(text)))
                        presses.emplace_back(QLatin1String(text));
                }
                print("buttons", std::to_string(presses.size()));
            }
            if (next < presses.size())
                button = presses[next];
            if (!button.isEmpty())
                print("button", button.toStdString());
            stillOpen = closeAndPress(window, view, way, button);
        });
        if (!found)
            fail(kWindowNotFound, "the window did not open");
        if (way == "file-exit")
            return;
        print("step_done", way + " " + button.toStdString());
        // The windows the step opened are hidden; its views go.
        for (QWidget* w : visibleWindows())
            if (w != program.window && programWindow(w))
                w->hide();
        closeEveryView();
        // A window that closed with its view has no button left to press.
    } while (stillOpen && ++next < presses.size());
    print("way_done", way);
}

// ---- one shutdown row

// Opens the entry's modal window about no view, with a view open, and ends
// the program from inside its event loop as a remote shutdown does (the
// server thread's end closes the main window): the close of the program
// must end the window, which would otherwise hold the program after its
// main window went.
void runShutdown(const QString& name)
{
    openSample(kSamples[0]);
    QAction* action = actionNamed(name);
    if (!action || !action->isEnabled())
        fail(kWindowNotFound, "no entry " + name.toStdString());
    bool found = false;
    runStep([&] { action->trigger(); },
            [&](QWidget* window) {
                found = true;
                print("window_type", typeName(window));
                print("run", runOf(window));
                QPointer<QWidget> guard(window);
                print("close", "remote-shutdown");
                Comms::CRequestHost::instance()->closeMainWindow();
                for (int i = 0; guard && guard->isVisible(); ++i) {
                    if (i > kServeChecks)
                        fail(kNotClosed, "the window about no view outlived the program's close");
                    settle(kServeCheckMs);
                }
                print("after_close", stateOf(guard));
            },
            true);
    if (!found)
        fail(kWindowNotFound, "the window did not open");
}

// Every way, File > Exit last; or the one way given. The bystander view is
// opened first and stays.
void runRow(const std::string& path, const std::string& only)
{
    const RowTarget target = parseWindow(path);
    std::set<int> before;
    for (CView* each : manager()->views())
        before.insert(each->id());
    openSample(target.sample);
    for (CView* each : manager()->views()) {
        if (!before.count(each->id()) && each->type() != ViewTypeWelcome)
            bystanders.insert(each->id());
    }
    std::vector<std::string> ways(std::begin(kWays), std::end(kWays));
    if (isViewRoute(target.action))
        ways.assign(std::begin(kViewRouteWays), std::end(kViewRouteWays));
    std::string list;
    for (const std::string& way : ways)
        list += (list.empty() ? "" : ",") + way;
    print("ways", list);
    for (const std::string& way : ways) {
        if (only.empty() || only == way)
            runWay(target, way);
    }
}

// ---- the tool rows

// The ways a tool's view goes: with another 2D view open (the tool is
// detached and stays open), by a remote destroy and by Window > Close; as
// the last 2D view (every tool closes); and the program's end, last.
const char* const kToolWays[] = {"remote-destroy", "window-close", "remote-destroy-last", "file-exit"};
// Per tool row, a way's close of the last 2D view.
const char kLastWay[] = "remote-destroy-last";

bool closeWayOfLast(const std::string& way) { return way == kLastWay; }

// A control of the window's own, shown in it (whether or not the window is
// shown: a hidden tool's handlers are used too) and enabled.
bool ownControl(QWidget* window, QWidget* control)
{
    return control && control->window() == window && control->isVisibleTo(window) && control->isEnabled();
}

// The default push button ends the dialog (OK): it is pressed last.
bool endsTheDialog(QAbstractButton* button)
{
    auto* push = qobject_cast<QPushButton*>(button);
    return push && push->isDefault();
}

void clickAt(QWidget* widget, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// Uses every control of the tool window, found by walking its widgets: each
// entry of its lists and choosers selected, each spin box and slider stepped
// up and down, each entry of its context menus, each of the program's own
// widgets clicked left and right of its centre (the HP4145 dial), and each
// button pressed; the default button last, unless withEnd is false. A
// control that a press shows (a panel's) is used in a later pass. Returns how
// many controls were used.
int useEveryControl(QWidget* tool, bool withEnd)
{
    QPointer<QWidget> window(tool);
    std::set<QObject*> done;
    int used = 0;
    auto fresh = [&](QWidget* control) { return window && ownControl(window, control) && !done.count(control); };
    auto step = [&](QObject* control) {
        done.insert(control);
        ++used;
        settle(1);
    };
    for (bool again = true; again && window;) {
        again = false;
        for (QAbstractItemView* list : window->findChildren<QAbstractItemView*>()) {
            if (!fresh(list))
                continue;
            QPointer<QAbstractItemView> kept(list);
            for (int row = 0; kept && kept->model() && row < kept->model()->rowCount(); ++row) {
                kept->setCurrentIndex(kept->model()->index(row, 0));
                settle(1);
            }
            step(list);
            again = true;
        }
        for (QComboBox* combo : window->findChildren<QComboBox*>()) {
            if (!fresh(combo))
                continue;
            QPointer<QComboBox> kept(combo);
            for (int i = 0; kept && i < kept->count(); ++i) {
                kept->setCurrentIndex(i);
                Q_EMIT kept->activated(i);
                settle(1);
            }
            step(combo);
            again = true;
        }
        for (QAbstractSpinBox* spin : window->findChildren<QAbstractSpinBox*>()) {
            if (!fresh(spin))
                continue;
            spin->stepUp();
            settle(1);
            if (spin)
                spin->stepDown();
            step(spin);
            again = true;
        }
        for (QAbstractSlider* slider : window->findChildren<QAbstractSlider*>()) {
            if (!fresh(slider))
                continue;
            slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            slider->triggerAction(QAbstractSlider::SliderSingleStepSub);
            step(slider);
            again = true;
        }
        for (QMenu* menu : window->findChildren<QMenu*>()) {
            if (done.count(menu) || !menu->parentWidget() || menu->parentWidget()->window() != window)
                continue;
            for (QAction* entry : menu->actions()) {
                if (!entry->isSeparator() && !entry->menu() && entry->isEnabled()) {
                    entry->trigger();
                    settle(1);
                }
            }
            step(menu);
            again = true;
        }
        for (QWidget* own : window->findChildren<QWidget*>()) {
            if (!fresh(own) || own->isWindow() || typeName(own).rfind("Zp", 0) != 0)
                continue;
            clickAt(own, QPoint(own->width() / 4, own->height() / 2));
            if (own)
                clickAt(own, QPoint(3 * own->width() / 4, own->height() / 2));
            step(own);
            again = true;
        }
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (!fresh(button) || endsTheDialog(button))
                continue;
            button->click();
            step(button);
            again = true;
        }
    }
    if (withEnd && window) {
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (fresh(button) && endsTheDialog(button)) {
                button->click();
                step(button);
            }
        }
    }
    return used;
}

// The 2D views listed by the manager.
std::vector<CView*> views2D()
{
    std::vector<CView*> out;
    for (CView* each : manager()->views()) {
        if (each->type() == ViewType2D)
            out.push_back(each);
    }
    return out;
}

// Opens the tool with the row's menu entry on the view: its window, or none.
QWidget* openTool(const RowTarget& target, CView* view)
{
    selectOnly(view);
    QAction* action = actionNamed(target.action);
    if (!action || !action->isEnabled())
        return nullptr;
    // An entry that shows the tool open closes it first: the second opens it.
    Zp2d::ToolMgr* tools = Zp2d::ToolMgr::instance();
    for (int tries = 0; tools && tries < 2; ++tries) {
        action->trigger();
        settle();
        QWidget* window = tools->kind ? tools->dialog(tools->kind) : nullptr;
        if (window && window->isVisible())
            return window;
    }
    return nullptr;
}

// The tool used on its view before the close: a click at the view's centre
// (the probe probes, the tracers take a seed, the integrate tool picks a
// line) and every control but the one that ends it; a control that closed
// it anyway is followed by opening it again.
QWidget* useOnItsView(const RowTarget& target, CView* view, QWidget* window)
{
    const QPointF centre(view->width() / 2.0, view->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, centre, centre, centre, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    view->mousePressEvent(&press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, centre, centre, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    view->mouseReleaseEvent(&release);
    settle();
    print("used_before", std::to_string(useEveryControl(window, false)));
    if (window->isVisible())
        return window;
    return openTool(target, view);
}

// The view a way closes. With another 2D view open: a fresh view of the
// sample, and a second one when no other is left from an earlier way. As the
// last: a view of the sample left by an earlier way (or a fresh one), every
// other 2D view closed. At the end: a fresh view.
CView* viewForWay(const RowTarget& target, const std::string& way)
{
    if (way == "file-exit")
        return openSample(target.sample);
    if (!closeWayOfLast(way)) {
        CView* view = views2D().empty() ? nullptr : openSample(target.sample);
        if (!view) {
            openSample(target.sample);
            view = openSample(target.sample);
        }
        if (views2D().size() < 2)
            openSample(target.sample);
        return view;
    }
    // A view left that opens the tool (not the structure a cut came from).
    CView* view = nullptr;
    for (CView* left : views2D()) {
        selectOnly(left);
        if (QAction* action = actionNamed(target.action); action && action->isEnabled())
            view = left;
    }
    if (!view)
        view = openSample(target.sample);
    for (CView* other : views2D()) {
        if (other != view)
            other->triggerAction(A::WindowClose, false);
    }
    settle();
    return view;
}

// The tool open at File > Exit: the program's end closes it.
QPointer<QWidget> toolAtExit;

// One way: the tool opened on the way's view, used, the view closed, then
// every control used while the tool stays open.
void runToolWay(const RowTarget& target, const std::string& way)
{
    CView* view = viewForWay(target, way);
    print("views2d", std::to_string(views2D().size()));
    QWidget* window = openTool(target, view);
    if (!window)
        fail(kWindowNotFound, "the tool did not open");
    print("tool_kind", std::to_string(toolKindOf(window)));
    window = useOnItsView(target, view, window);
    if (!window)
        fail(kWindowNotFound, "the tool did not open again");
    QPointer<QWidget> guard(window);
    closeView(view, way == kLastWay ? "remote-destroy" : way);
    if (way == "file-exit") {
        toolAtExit = guard;
        return;
    }
    settle();
    if (viewListed(view))
        fail(kNotClosed, "the view is still listed");
    print("tool_after_close", stateOf(guard));
    if (guard && guard->isVisible()) {
        print("used_after", std::to_string(useEveryControl(guard, true)));
        settle();
    }
    // The windows the way opened are hidden; its views go.
    for (QWidget* w : visibleWindows())
        if (w != program.window && programWindow(w))
            w->hide();
    print("way_done", way);
}

// Every way, File > Exit last; or the one way given.
void runToolRow(const std::string& path, const std::string& only)
{
    const RowTarget target = parseWindow(path);
    std::string list;
    for (const char* way : kToolWays)
        list += (list.empty() ? "" : ",") + std::string(way);
    print("ways", list);
    for (const char* way : kToolWays) {
        if (only.empty() || only == way)
            runToolWay(target, way);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return kSetupFailed;
    samplesDir = QFile::decodeName(argv[1]);
    const std::string mode = argv[2];
    if (((mode == "row" || mode == "tool") && argc != 4 && argc != 5) || (mode == "shutdown" && argc != 4))
        return kSetupFailed;

    installProgram();
    // A person is there: the rows press the windows' buttons and answer
    // their boxes (ModalWatch).
    ZpTest::TestProgram started("viewwindows_driver", ZpTest::TestProgram::Attendance::Attended);
    CAppController* controller = started.controller();
    MainWin* window = started.window();
    window->resize(900, 700);
    window->show();
    QCoreApplication::processEvents();
    setSaveOnExitEnabled(false);
    // What a row writes (a movie, an image) goes to a folder of its own.
    QTemporaryDir written;
    QDir::setCurrent(written.path());
    program.controller = controller;
    program.window = window;
    ModalWatch watch;
    watcher = &watch;

    // The Help menu's documents would open in a viewer of the desktop's.
    menuHooks().openDocument = [](const QString& name) { print("document", name.toStdString()); };
    window->updateActions();
    for (QAction* action : menuActions()) {
        if (action->isEnabled())
            viewlessActions.insert(action->objectName());
    }
    CommandLineRequest technology;
    controller->openFile(samplesDir + QStringLiteral("/mosfet.tec"), CommandLineOptions::instance(), &technology,
                         false);

    QTimer::singleShot(0, [&] {
        if (mode == "list") {
            listRegistered(openSample("mosfet_vt.rsm"));
            closeEveryView();
            for (const char* sample : kSamples)
                listSample(sample);
            print("listed", "1");
        } else if (mode == "row") {
            runRow(argv[3], argc == 5 ? argv[4] : "");
        } else if (mode == "shutdown") {
            runShutdown(QString::fromLocal8Bit(argv[3]));
        } else if (mode == "tool") {
            runToolRow(argv[3], argc == 5 ? argv[4] : "");
        } else {
            fail(kSetupFailed, "unknown mode " + mode);
        }
        QCoreApplication::quit();
    });
    controller->application()->exec();

    watcher = nullptr;
    if (destroyRequest)
        print("destroy_status", std::to_string(destroyRequest->status()));
    started.end();
    if (mode == "tool")
        print("tool_after_exit", stateOf(toolAtExit));
    print("ended", "1");
    return 0;
}
