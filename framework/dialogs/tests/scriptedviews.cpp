/*
 * Implements the scripted test views' images and information pages, along with helpers for
 * settings, clean-up and reports. Views record each request in their script before answering from
 * it, so tests can check both sides. Live views are tracked in one static set per view type, which
 * the clean-up drains.
 */
#include <framework/dialogs/tests/scriptedviews.h>

#include <framework/views/abstractviewmanager.h>

#include <QLabel>
#include <QStandardPaths>

namespace ZpTest {

using namespace Zp5d;

// The path is process-wide and affects QSettings objects created afterwards, so the store must
// exist before the code under test opens its settings.
TempStore::TempStore() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path()); }

// Runs before m_dir removes its folder, so new settings objects do not point at a deleted path.
TempStore::~TempStore()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

std::vector<int> ViewScript::triggeredIds() const
{
    std::vector<int> ids;
    for (const auto& call : triggered)
        ids.push_back(call.first);
    return ids;
}

template <class Base>
QImage TScriptedView<Base>::renderImage(int width, int height)
{
    // Recorded before the checks, so a failed request counts too.
    renders.emplace_back(width, height);
    if (failRender || width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

template <class Base>
void TScriptedView<Base>::fileInfoPages(std::vector<QWidget*>& pages)
{
    // The labels have no parent, so the receiver must own them; handedPages keeps plain pointers
    // that dangle once they are deleted.
    for (const QString& title : pageTitles) {
        auto* page = new QLabel(title);
        page->setWindowTitle(title);
        handedPages.push_back(page);
        pages.push_back(page);
    }
}

// The member bodies above are visible only here, so a view over another base needs its own line.
template class TScriptedView<CView2D>;
template class TScriptedView<CView3D>;

void deleteLiveViews()
{
    // The view's destructor erases it from the set, which would invalidate a running iterator;
    // begin() is therefore fetched anew each time.
    while (!FakeView2D::live().empty())
        delete *FakeView2D::live().begin();
    while (!FakeView3D::live().empty())
        delete *FakeView3D::live().begin();
}

QStringList describe(const std::vector<QKor::Error::Status>& reports)
{
    QStringList out;
    for (const QKor::Error::Status& s : reports)
        out << QString::fromUtf8(s.title()) + QLatin1Char('|') + QString::fromUtf8(s.text());
    return out;
}

} // namespace ZpTest
