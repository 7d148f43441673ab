#pragma once
// Views for the framework's dialog and menu tests: 2D and 3D views that
// answer action numbers, quantities, images and information pages from a
// script and record what they are asked, and a settings store of the test's
// own.

#include <framework/views/view.h>

#include <errorstatus/status.h>

#include <QColor>
#include <QImage>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <set>
#include <utility>
#include <vector>

class QWidget;

namespace ZpTest {

// Points the native settings store at an empty folder of its own.
class TempStore {
public:
    TempStore();
    ~TempStore();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// What a scripted view answers and what it was asked.
struct ViewScript {
    std::set<int> enabled;
    std::set<int> checked;
    QStringList quantityNames;
    int quantityIndex = -1;
    // Runs on every trigger after it was recorded.
    std::function<void(int id, bool checked)> onTrigger;
    // Runs on every named quantity after it was recorded.
    std::function<void(const QString& text)> onText;
    // Runs on every key and mouse event the view manager routes to the view
    // ("key", "key release", "press", "release", "double-click", "move",
    // "wheel").
    std::function<void(const char* kind)> onInput;

    std::vector<std::pair<int, bool>> triggered;
    std::vector<std::pair<int, QString>> texts;
    QStringList loaded;
    QStringList saved;
    QKor::Error::Status loadStatus;
    // Titles of the pages fileInfoPages hands out (made anew each time).
    QStringList pageTitles;
    std::vector<QWidget*> handedPages;
    QColor color = Qt::red;
    bool failRender = false;
    std::vector<QSize> renders;
    int afterUndoCalls = 0;
    int afterRedoCalls = 0;
    // Runs on every after-hook, once it was counted.
    std::function<void()> onAfterStep;
    // An edit still open in a tool of the view, finished before an undo.
    std::function<void()> openEdit;

    // The ids triggered, in order.
    std::vector<int> triggeredIds() const;
};

// A 2D or 3D view that answers from its script.
template <class Base>
class TScriptedView : public Base, public ViewScript {
public:
    explicit TScriptedView(Zp5d::CAbstractViewManager* manager) : Base(manager, 0, 0) { live().insert(this); }
    ~TScriptedView() override
    {
        live().erase(this);
        this->viewManager()->removeView(this);
    }

    void applyRequest(const Zp5d::CommandLineRequest*) override {}
    void render() override { this->setDirty(false); }
    bool isActionEnabled(int id) override { return enabled.count(id) > 0; }
    bool isActionChecked(int id) override { return checked.count(id) > 0; }
    void setActionText(int id, const QString& text) override
    {
        texts.emplace_back(id, text);
        if (onText)
            onText(text);
    }
    void triggerAction(int id, bool on) override
    {
        triggered.emplace_back(id, on);
        if (onTrigger)
            onTrigger(id, on);
    }
    void keyPressEvent(QKeyEvent*) override { input("key"); }
    void keyReleaseEvent(QKeyEvent*) override { input("key release"); }
    void mousePressEvent(QMouseEvent*) override { input("press"); }
    void mouseReleaseEvent(QMouseEvent*) override { input("release"); }
    void mouseDoubleClickEvent(QMouseEvent*) override { input("double-click"); }
    void mouseMoveEvent(QMouseEvent*) override { input("move"); }
    void wheelEvent(QWheelEvent*) override { input("wheel"); }
    QKor::Error::Status loadSetFile(const QString& fileName) override
    {
        loaded << fileName;
        return loadStatus;
    }
    void saveSetFile(const QString& fileName) override { saved << fileName; }
    QImage renderImage(int width, int height) override;
    bool exportCut(const QString&, const Zp5d::CommandLineRequest*) override { return false; }
    bool overlayFiles(const QStringList&) override { return false; }
    std::pair<QStringList, int> quantities() override { return {quantityNames, quantityIndex}; }
    void fileInfoPages(std::vector<QWidget*>& pages) override;
    void invalidate() override { this->setDirty(true); }
    void finishOpenEdit() override
    {
        if (openEdit)
            std::exchange(openEdit, nullptr)();
    }
    void afterUndo() override
    {
        ++afterUndoCalls;
        if (onAfterStep)
            onAfterStep();
    }
    void afterRedo() override
    {
        ++afterRedoCalls;
        if (onAfterStep)
            onAfterStep();
    }

    void input(const char* kind)
    {
        if (onInput)
            onInput(kind);
    }

    // Every scripted view alive, so that a test can tidy up what it left.
    static std::set<Zp5d::CView*>& live()
    {
        static std::set<Zp5d::CView*> views;
        return views;
    }
};

class FakeView2D : public TScriptedView<Zp5d::CView2D> {
public:
    using TScriptedView::TScriptedView;
    QImage paintImage() override { return QImage(); }
};

class FakeView3D : public TScriptedView<Zp5d::CView3D> {
public:
    using TScriptedView::TScriptedView;
    GLuint textureId() override { return 0; }
};

// Deletes every scripted view still alive.
void deleteLiveViews();

// Each report's title and text, as "title|text".
QStringList describe(const std::vector<QKor::Error::Status>& reports);

} // namespace ZpTest
