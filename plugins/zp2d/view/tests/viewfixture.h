#pragma once
// A 2D plug-in with the real 2D view and tool manager over a fake view
// manager, with a scratch folder for data files and a recorder of the
// plug-in's message boxes.

#include <zp2d/testsupport/fakes.h>
#include <zp2d/view/view2d.h>

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace Zp2dTest {

class ViewFixture {
public:
    ViewFixture();
    ~ViewFixture();
    ViewFixture(const ViewFixture&) = delete;
    ViewFixture& operator=(const ViewFixture&) = delete;

    QString write(const QString& name, const QByteArray& bytes);
    // A new view of the size, loaded from the file, added and recording; null
    // when the load failed (the view is then deleted).
    Zp2d::View* open(const QString& path, int width = 400, int height = 300);
    // An IV file of three columns: x 0..4, Id1 = 0,2,1,3,0, Id2 = 0,1,0,1,0.
    QString ivFile(const QString& name);

    FakeViewManager manager;
    std::unique_ptr<Zp2d::CZP2DPlugin> plugin;
    MessageRecorder boxes;
    QTemporaryDir dir;
};

} // namespace Zp2dTest
