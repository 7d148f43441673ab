#pragma once
// The plug-in over fake views, with xy plots of real data slots, for the
// tests of the plot-editing dialogs; records every memento as it is made.

#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/testsupport/slots.h>

#include <framework/journal/journal.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace EditTest {

constexpr int kX = 8301;
constexpr int kY = 8302;
constexpr int kY2 = 8303;

class EditFixture : public ::testing::Test {
protected:
    EditFixture()
    {
        Zp2dTest::freeAllSlots();
        ElectricalInfo::add(kX, QStringLiteral("Gate"), QStringLiteral("V"));
        ElectricalInfo::add(kY, QStringLiteral("Drain"), QStringLiteral("A"));
        ElectricalInfo::add(kY2, QStringLiteral("Bulk"), QStringLiteral("A"));
        m_previousObserver = Zp2d::setPlotMementoObserver(
            [this](const char* kind, const QString&, const QString&) { mementos << QString::fromLatin1(kind); });
    }
    ~EditFixture() override { Zp2d::setPlotMementoObserver(m_previousObserver); }

    // A data slot of one curve: x 0..4, y 10..50 and a second y 1..5.
    static int curveSlot(const QString& title)
    {
        Zp2dTest::SlotBuilder b;
        b.title(title).loadType(KTFLoadUserData).biasSet({kX, kY, kY2}, {{0, 1, 2, 3, 4}, {10, 20, 30, 40, 50},
                                                                         {1, 2, 3, 4, 5}});
        return b.slot();
    }
    // An xy plot of one level per title (level names empty), plotting kY
    // and kY2 against kX.
    static Zp2d::Plot* xyPlot(const QStringList& titles, int type = Zp2d::PlotTypeXY)
    {
        auto* plot = new Zp2d::Plot();
        plot->setType(type);
        for (const QString& title : titles)
            plot->addLevel(curveSlot(title), QString());
        plot->display.xy.cart.xQuantity = kX;
        plot->display.xy.cart.yQuantity[0] = kY;
        plot->display.xy.cart.yQuantity[1] = kY2;
        plot->display.xy.cart.yCount = 2;
        plot->width = 400;
        plot->height = 300;
        return plot;
    }
    // A selected, recording view showing the plot.
    Zp2dTest::FakeView* selectedView(Zp2d::Plot* plot, bool recording = true)
    {
        Zp2dTest::FakeView* view = fixture.show(plot);
        view->setSelected(true);
        if (recording)
            view->journal()->startRecording();
        return view;
    }

    Zp2dTest::PluginFixture fixture;
    Zp2dTest::MessageRecorder messages;
    QStringList mementos;
    QWidget parent;

private:
    Zp2d::PlotMementoObserver m_previousObserver;
};

} // namespace EditTest
