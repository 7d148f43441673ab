#pragma once
// A plug-in with a small technology made from two response-surface models:
// y1 over inputs A (0..10, nominal 5) and B (0..1, nominal 0.5), y2 over
// input C (0..4, nominal 1). Three views show y1 along A, y2 along C and y1
// along B, so that a move of A must repaint the first and the third only.

#include <zp2d/testsupport/fakes.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/graphics/plot.h>

#include <QBuffer>

#include <gtest/gtest.h>

#include <string>

namespace ProdTest {

inline const char* const kModelY1 = "RSMFILE m1\n"
                                    "OUTPUT y1 0 1\n"
                                    "INPUT A 0 10 5\n"
                                    "INPUT B 0 1 0.5\n"
                                    "MODEL POLY\n"
                                    "CONSTANT 0\n"
                                    "LINEAR 20 1\n";
inline const char* const kModelY2 = "RSMFILE m2\n"
                                    "OUTPUT y2 0 1\n"
                                    "INPUT C 0 4 1\n"
                                    "MODEL POLY\n"
                                    "CONSTANT 0\n"
                                    "LINEAR 3\n";

struct TechnologyFixture {
    Zp2dTest::PluginFixture plugin;
    Zp2dTest::FakeView* viewA = nullptr; // y1 along A
    Zp2dTest::FakeView* viewC = nullptr; // y2 along C
    Zp2dTest::FakeView* viewB = nullptr; // y1 along B

    TechnologyFixture()
    {
        const int y1 = load(kModelY1);
        const int y2 = load(kModelY2);
        viewA = plugin.show(rsmPlot(y1, "A", "y1"));
        viewC = plugin.show(rsmPlot(y2, "C", "y2"));
        viewB = plugin.show(rsmPlot(y1, "B", "y1"));
    }

    KTFTechnology& technology() { return *ktf_technology(); }

    static int load(const std::string& text)
    {
        const int slot = ktf_newslot();
        QBuffer buffer;
        buffer.setData(text.data(), int(text.size()));
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(ktfrsm_load(ktf_slot(slot), &buffer), 0);
        ktf_slot(slot)->loadType = KTFLoadResponseSurface;
        return slot;
    }

    static Zp2d::Plot* rsmPlot(int slot, const char* x, const char* y)
    {
        auto* plot = new Zp2d::Plot;
        plot->setType(Zp2d::PlotTypeRsm);
        plot->addLevel(slot, QString());
        plot->display.rsm.mode = 0;
        plot->display.rsm.oneD.xName = QLatin1String(x);
        plot->display.rsm.oneD.yNames[0] = QLatin1String(y);
        plot->display.rsm.oneD.yCount = 1;
        return plot;
    }

    void clearRedraws()
    {
        for (Zp2dTest::FakeView* v : {viewA, viewC, viewB})
            v->setRerender(false);
    }
};

} // namespace ProdTest
