/*
 * Gives view tests a manager and two views that do next to nothing but remember what was asked of
 * them. FakeManager answers from a plain list of views, while TView fills in the operations of the
 * view base it is given, counting renders and invalidations and noting input events. A test calls
 * the view and then reads the public fields. View2D adds a picture of two colours, which a test
 * can change or withhold between calls.
 */
#pragma once
// Small views and a manager stand-in shared by the view tests.

#include <framework/views/abstractviewmanager.h>
#include <framework/views/view.h>

#include <QColor>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

namespace ZpTest {

// Holds views without drawing them; enough for the view interfaces.
class FakeManager : public Zp5d::CAbstractViewManager {
public:
    // Keeps the bare pointer: views are neither owned nor checked for duplicates. removeView()
    // drops every entry equal to its argument and ignores one that is not listed.
    void addView(Zp5d::CView* view) override { list.push_back(view); }
    void removeView(Zp5d::CView* view) override { list.erase(std::remove(list.begin(), list.end(), view), list.end()); }
    void views(std::vector<Zp5d::CView*>& out, int type) override
    {
        // Type 0 stands for all views and replaces what out held; another type appends to it, so a
        // caller that reuses a vector must clear it first.
        if (type == 0)
            out = list;
        else
            for (Zp5d::CView* v : list)
                if (v->type() == type)
                    out.push_back(v);
    }
    void selectedViews(std::vector<Zp5d::CView*>& out, int) override
    {
        // Appends too, and takes no notice of the type asked for.
        for (Zp5d::CView* v : list)
            if (v->isSelected())
                out.push_back(v);
    }
    void setCurrentViewChangedCallback(std::function<void()>) override {}
    QDialog* createFileInfoDialog(const std::vector<QWidget*>&, int) override { return nullptr; }
    bool openStructure(KDBStructure*, const Zp5d::CommandLineRequest*) override { return false; }
    void suppressSelectionOnRelease(bool) override {}
    void updateView(Zp5d::CView*) override { ++updates; }
    void makeGLContextCurrent() override {}
    QWidget* widget() override { return &host; }
    QListWidget* thumbnailList() override { return &thumbs; }

    std::vector<Zp5d::CView*> list;
    // Handed out by address, as is the thumbnail list: both belong to the manager and must not be
    // deleted by a caller. Being widgets, they need a QApplication before the manager is made.
    QWidget host;
    QListWidget thumbs;
    int updates = 0;
};

// Every operation answers "nothing"; tests look at the base behaviour.
template <class Base>
class TView : public Base {
public:
    TView(Zp5d::CAbstractViewManager* manager, int width, int height) : Base(manager, width, height) {}
    void applyRequest(const Zp5d::CommandLineRequest*) override {}
    void render() override
    {
        ++renders;
        // Clears what invalidate() sets. The this-> is needed because the base is a template
        // parameter and its members are not found by name alone.
        this->setDirty(false);
    }
    bool isActionEnabled(int) override { return false; }
    bool isActionChecked(int) override { return false; }
    void setActionText(int, const QString&) override {}
    void triggerAction(int, bool) override {}
    QKor::Error::Status loadSetFile(const QString&) override { return QKor::Error::Status(); }
    void saveSetFile(const QString&) override {}
    QImage renderImage(int, int) override { return QImage(); }
    bool exportCut(const QString&, const Zp5d::CommandLineRequest*) override { return false; }
    bool overlayFiles(const QStringList&) override { return false; }
    std::pair<QStringList, int> quantities() override { return {QStringList(), -1}; }
    void fileInfoPages(std::vector<QWidget*>&) override {}
    void invalidate() override
    {
        ++invalidations;
        this->setDirty(true);
    }
    void mousePressEvent(QMouseEvent* e) override { record("press", e->localPos()); }
    void mouseReleaseEvent(QMouseEvent* e) override { record("release", e->localPos()); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { record("double", e->localPos()); }
    void mouseMoveEvent(QMouseEvent* e) override { record("move", e->localPos()); }
    void wheelEvent(QWheelEvent* e) override { record("wheel", e->position()); }
    void keyPressEvent(QKeyEvent*) override { events << QStringLiteral("key"); }
    void enterEvent(QEvent*) override { events << QStringLiteral("enter"); }
    void leaveEvent(QEvent*) override { events << QStringLiteral("leave"); }
    // Keeps events in order and the last position only. A press at (3, 4) followed by a key leaves
    // "press", "key" and still (3, 4), as key, enter and leave events carry no position here.
    void record(const char* what, const QPointF& at)
    {
        events << QString::fromLatin1(what);
        lastPos = at;
    }
    int renders = 0;
    int invalidations = 0;
    QStringList events;
    QPointF lastPos;
};

class View3D : public TView<Zp5d::CView3D> {
public:
    using TView::TView;
    // 0 is GL's name for no texture.
    GLuint textureId() override { return 0; }
};

// A 2D view whose picture is the top colour above the bottom colour, and
// whose renderImage paints the same split at any size.
class View2D : public TView<Zp5d::CView2D> {
public:
    View2D(Zp5d::CAbstractViewManager* manager, int width, int height, QColor topColor = Qt::red,
           QColor bottomColor = Qt::blue)
        : TView(manager, width, height), top(topColor), bottom(bottomColor)
    {
    }
    QImage paintImage() override
    {
        // A side of 0 would make a null image, the same answer as nullPicture gives, so an empty
        // view still paints at least one pixel.
        return nullPicture ? QImage() : picture(std::max(width(), 1), std::max(height(), 1));
    }
    // Sizes are not raised to 1 here: a width or height of 0 gives a null image even without
    // failImage.
    QImage renderImage(int w, int h) override { return failImage ? QImage() : picture(w, h); }
    QImage picture(int w, int h) const
    {
        QImage image(w, h, QImage::Format_ARGB32);
        // The half is rounded down: of 5 rows, 0 and 1 are top and 2 to 4 bottom; a single row is
        // all bottom. Every pixel is written, as a new QImage starts uninitialised.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixelColor(x, y, y < h / 2 ? top : bottom);
        return image;
    }
    // Read afresh at each paint, so a new colour shows in the next picture without rebuilding the
    // view.
    QColor top;
    QColor bottom;
    // The two flags are independent: this one empties renderImage() only, nullPicture paintImage()
    // only.
    bool failImage = false;
    bool nullPicture = false;
};

} // namespace ZpTest
