// The modal guard in every test program of the shared GUI main: a box shown
// in a test with nobody to answer it is closed at once, the test fails naming
// the box's title and text, the tests around it keep their own results, and
// the run ends non-zero; a dialog the test answers itself is no fault. Run as
// a GUI test (offscreen) and as a GL test (the X server), as their entries
// run.
#include <framework/errors/unattended.h>

#include <testsupport/group_process.h>
#include <testsupport/test_paths.h>

#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ModalGuard, ABoxInAGuiOrGlTestFailsThatTestWithItsTitleAndText)
{
    for (const char* platform : {"offscreen", "xcb"}) {
        SCOPED_TRACE(platform);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QLatin1String(platform));
        ZpTest::GroupProcess planted;
        planted.setProcessEnvironment(env);
        planted.setProcessChannelMode(QProcess::MergedChannels);
        planted.start(QString(ZpTest::buildPath(ZP_PLANTED_BOX)), QStringList());
        ASSERT_TRUE(planted.waitForStarted(kHangBoundMs));
        ASSERT_TRUE(planted.finishWithin()) << "the planted box held its test";
        const std::string out = planted.readAll().toStdString();
        EXPECT_EQ(out.find("the box waited"), std::string::npos) << out;
        EXPECT_NE(out.find("[  FAILED  ] Planted.ABoxNobodyAnswers"), std::string::npos) << out;
        EXPECT_NE(out.find("closed: QMessageBox \"Planted box\": Nobody answers this."), std::string::npos) << out;
        EXPECT_NE(out.find("[       OK ] Planted.ATestAfterItKeepsItsOwnResult"), std::string::npos) << out;
        EXPECT_NE(out.find("[       OK ] Planted.ADialogTheTestAnswersIsNoFault"), std::string::npos) << out;
        EXPECT_EQ(planted.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(planted.exitCode(), Zp5d::kModalWhileUnattendedExitCode) << out;
    }
}

} // namespace
