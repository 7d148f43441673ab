#pragma once
// A 2D plug-in with the real 2D view over a fake view manager, the set-file
// formats installed and a scratch folder.

#include <zp2d/testsupport/fakes.h>
#include <zp2d/view/setfile2d.h>
#include <zp2d/view/view2d.h>

#include <zp2d/setfile/tests/setfileparse.h>

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace Zp2dTest {

class SetFileFixture {
public:
    SetFileFixture();
    ~SetFileFixture();
    SetFileFixture(const SetFileFixture&) = delete;
    SetFileFixture& operator=(const SetFileFixture&) = delete;

    QString write(const QString& name, const QByteArray& bytes);
    QByteArray read(const QString& name) const;
    // A new view of the file, added and recording; null when the load failed.
    Zp2d::View* open(const QString& path, int width = 400, int height = 300);
    // Three-column IV data (an xy graph): Vg 0..4, Id1, Id2.
    QString ivFile(const QString& name = QStringLiteral("iv.dat"));
    // A statistics file of two columns (a statistics plot).
    QString statsFile(const QString& name = QStringLiteral("wafer.stat"));

    FakeViewManager manager;
    std::unique_ptr<Zp2d::CZP2DPlugin> plugin;
    MessageRecorder boxes;
    QTemporaryDir dir;

private:
    Zp2d::SetFileIo m_savedIo;
};

} // namespace Zp2dTest
