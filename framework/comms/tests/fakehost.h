#pragma once
// A stand-in for the application shell as the remote requests see it: views
// that record what they were asked and whether their journal recorded
// meanwhile, a host that opens ".plt" files into such views, and a filter
// that runs queued requests on remote-request events the way the
// application controller does.

#include <framework/errors/errors.h>
#include <framework/journal/journal.h>
#include <framework/comms/messagequeue.h>
#include <framework/comms/requesthost.h>
#include <framework/views/view.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <algorithm>
#include <vector>

namespace ZpTest {

class FakeHost;

// Overlays are accepted for files ending in ".plt"; a set file is read when
// its first line is "ok".
class FakePlotView : public Zp5d::CView2D {
public:
    FakePlotView(FakeHost* host, int type);
    ~FakePlotView() override;

    void applyRequest(const Zp5d::CommandLineRequest*) override {}
    void render() override {}
    bool isActionEnabled(int) override { return false; }
    bool isActionChecked(int) override { return false; }
    void setActionText(int, const QString&) override {}
    void triggerAction(int, bool) override {}
    QKor::Error::Status loadSetFile(const QString& fileName) override
    {
        setFiles << fileName;
        recordedMeanwhile = recordedMeanwhile || journal()->isRecording();
        QFile file(fileName);
        if (file.open(QIODevice::ReadOnly) && file.readLine().trimmed() == "ok")
            return QKor::Error::Status();
        return Zp5d::Errors::cannotReadSetFile(fileName, QStringLiteral("no"));
    }
    void saveSetFile(const QString&) override {}
    QImage renderImage(int, int) override { return QImage(); }
    bool exportCut(const QString&, const Zp5d::CommandLineRequest*) override { return false; }
    bool overlayFiles(const QStringList& files) override
    {
        overlays << files;
        recordedMeanwhile = recordedMeanwhile || journal()->isRecording();
        return type() != Zp5d::ViewTypeWelcome && files.size() == 1 && files.front().endsWith(QLatin1String(".plt"));
    }
    std::pair<QStringList, int> quantities() override { return {QStringList(), -1}; }
    void fileInfoPages(std::vector<QWidget*>&) override {}
    void invalidate() override {}
    QImage paintImage() override { return QImage(); }

    FakeHost* host;
    QString subTitle;
    QStringList overlays;
    QStringList setFiles;
    bool recordedMeanwhile = false;
};

class FakeHost : public Zp5d::Comms::CRequestHost, public QObject {
public:
    FakeHost()
    {
        m_previous = setInstance(this);
        QCoreApplication::instance()->installEventFilter(this);
        // The welcome view is there first, as in the program.
        views.push_back(new FakePlotView(this, Zp5d::ViewTypeWelcome));
    }
    ~FakeHost() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        while (!views.empty())
            delete views.back();
        setInstance(m_previous);
    }

    Zp5d::Comms::CMessageQueue* requestQueue() const override { return const_cast<Zp5d::Comms::CMessageQueue*>(&queue); }
    Zp5d::CView* openRemoteFile(const QString& nativePath, const QString& subTitle) override
    {
        opened << nativePath;
        if (!nativePath.endsWith(QLatin1String(".plt")))
            return nullptr;
        auto* view = new FakePlotView(this, Zp5d::ViewType2D);
        view->subTitle = subTitle;
        views.push_back(view);
        view->journal()->startRecording();
        return view;
    }
    std::vector<Zp5d::CView*> allViews() const override { return views; }
    QString parentReference() const override { return parent; }
    void closeMainWindow() override { ++windowCloses; }

    FakePlotView* view(int id) const
    {
        for (Zp5d::CView* v : views) {
            if (v->id() == id)
                return static_cast<FakePlotView*>(v);
        }
        return nullptr;
    }

    // The controller's part: one queued request per event, none once closing;
    // 1001 counted.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Type(Zp5d::Comms::kRemoteRequestEventType)) {
            if (!closing) {
                if (Zp5d::Comms::CMessage* message = queue.take())
                    message->process();
            }
            return true;
        }
        if (event->type() == QEvent::Type(Zp5d::Comms::kIpcSetupFailedEventType)) {
            ++setupFailures;
            return true;
        }
        return false;
    }

    Zp5d::Comms::CMessageQueue queue;
    std::vector<Zp5d::CView*> views;
    QStringList opened;
    QString parent;
    bool closing = false;
    int windowCloses = 0;
    int setupFailures = 0;

private:
    CRequestHost* m_previous = nullptr;
};

inline FakePlotView::FakePlotView(FakeHost* h, int type) : Zp5d::CView2D(nullptr, 0, 0), host(h)
{
    frame()->type = type;
}

inline FakePlotView::~FakePlotView()
{
    auto& views = host->views;
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

} // namespace ZpTest
