// The application object is made and deleted inside each test: no other
// application object exists in this program.
#include <framework/shell/application.h>
#include <framework/shell/naturalsortcollator.h>
#include <framework/shell/tests/printqstring.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Zp5d {
namespace {

// An empty but valid translation file: the format's magic number only.
void writeTranslation(const QString& path)
{
    static const unsigned char magic[] = {0x3C, 0xB8, 0x64, 0x18, 0xCA, 0xEF, 0x9C, 0x95,
                                          0xCD, 0x21, 0x1C, 0xBF, 0x60, 0xA1, 0xBD, 0xDD};
    // QFile creates the file but not its folders, and callers name paths such as
    // translations/zephrane5d_ja.qm under a folder that has no such subfolder yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A failed assertion returns from this helper alone: the test is marked as failed, but its
    // body runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(magic), sizeof magic);
}

// Sets an environment variable for one scope and puts the former state back at its end. Declare it
// before the application object, so that the variable is set while the application starts and is
// restored only after the application is gone.
class EnvScope {
public:
    EnvScope(const char* name, const QString& value) : m_name(name)
    {
        // The old value is copied because setenv may invalidate the pointer from getenv. m_had
        // tells a variable that was set to an empty string from one that was not set: the first is
        // set again, the second removed.
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        setenv(name, value.toUtf8().constData(), 1);
    }
    ~EnvScope()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the scope; the tests pass string
    // literals.
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

// argv for an application object; the storage outlives it.
struct Args {
    explicit Args(std::vector<std::string> words) : strings(std::move(words))
    {
        // The pointers refer to the buffers inside strings, so they are taken only after the words
        // have been moved in. Changing strings later, or copying the whole struct, would leave
        // pointers that do not belong to the struct's own words.
        for (std::string& s : strings)
            pointers.push_back(s.data());
        // argv ends with a null pointer, as main receives it; argc is taken from strings and so
        // does not count it. Two words give argc 2 and three pointers.
        pointers.push_back(nullptr);
        argc = int(strings.size());
    }
    std::vector<std::string> strings;
    std::vector<char*> pointers;
    // Qt's application classes take argc by reference and need it for as long as they live, so it
    // is a member here and not a temporary.
    int argc;
};

TEST(LanguageCodes, Normalise)
{
    // An empty code and nullptr are different results: "C" is recognised and gives an empty code,
    // while "C.UTF-8" is not recognised and gives no value at all.
    const struct {
        const char* name;
        const char* code; // nullptr: unset
    } cases[] = {
        {"en_US", "en"}, {"us", "en"},  {"UK", "en"}, {"ja_JP", "ja"}, {"jp", "ja"}, {"ko", "kr"},
        {"KR", "kr"},    {"zh_CN", "cn"}, {"cn", "cn"}, {"c", ""},     {"C", ""},    {"rc", "rc"},
        {"de_DE", nullptr}, {"fr", nullptr}, {"", nullptr}, {"C.UTF-8", nullptr}, {"j", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<QString> code = normaliseLanguageCode(QString::fromLatin1(c.name));
        if (c.code) {
            // The assertion must stop the test here, since the next line dereferences the
            // optional.
            ASSERT_TRUE(code.has_value()) << c.name;
            EXPECT_EQ(*code, QString::fromLatin1(c.code)) << c.name;
        } else {
            EXPECT_FALSE(code.has_value()) << c.name;
        }
    }
}

TEST(LanguageCodes, Selection)
{
    // English comes out as an empty string, not as "en", and it still overrides the locale:
    // "-lang=en" under ja_JP gives "". An unknown code does not override it: "-lang=fr" under
    // ko_KR falls through to the locale and gives "kr".
    const struct {
        QStringList words;
        const char* locale;
        const char* language;
    } cases[] = {
        {{"-lang=ja"}, "de_DE", "ja"},
        {{"-lang=jp"}, "C", "ja"},
        {{"-lang=en"}, "ja_JP", ""},
        {{"-lang=us"}, "ja_JP", ""},
        {{"-lang=fr"}, "de_DE", ""},     // unknown: the locale decides, German is not known
        {{"-lang=fr"}, "ko_KR", "kr"},
        {{"-lang="}, "zh_CN", "cn"},     // empty code is unset
        {{"x-lang=ko"}, "C", "kr"},      // anywhere in a word
        {{"-LANG=ko"}, "C", ""},         // case-sensitive
        {{"file", "-lang=fr", "-lang=ja"}, "C", ""}, // only the first matching word counts
        {{}, "C", ""},
        {{}, "ja_JP", "ja"},
        {{"-lang=rc"}, "C", "rc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(selectLanguage(c.words, QString::fromLatin1(c.locale)), QString::fromLatin1(c.language))
            << c.words.join(' ').toStdString() << " / " << c.locale;
    }
}

TEST(LocalizedFileName, AddsTheCodeOnce)
{
    EXPECT_EQ(localizedFileName("/d/zephrane_notes.pdf", "ja"), "/d/zephrane_notes_ja.pdf");
    // Any language suffix already there is kept, even when another language is asked for.
    EXPECT_EQ(localizedFileName("/d/manual_ja.pdf", "kr"), "/d/manual_ja.pdf");
    // The code goes before the first dot of the name, not before the last extension.
    EXPECT_EQ(localizedFileName("/d/guide.tar.gz", "cn"), "/d/guide_cn.tar.gz");
    EXPECT_EQ(localizedFileName("/d/readme", "ja"), "/d/readme_ja");
    EXPECT_EQ(localizedFileName("/d/notes.pdf", ""), "/d/notes.pdf");
}

TEST(DocumentPath, InstallationLayouts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    QDir().mkpath(root + "/bin");
    QDir().mkpath(root + "/docs");
    QDir().mkpath(root + "/bin/docs");
    // The file is closed when the lambda returns; it stays empty, as only its existence matters to
    // the lookup.
    const auto touch = [](const QString& p) { QFile f(p); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); };
    touch(root + "/docs/zephrane_notes.pdf");
    touch(root + "/docs/zephrane_notes_ja.pdf");
    touch(root + "/bin/docs/zephrane_users1.pdf");

    const QString bin = root + "/bin";
    // The paths are compared as text, so the "/../" must come back unresolved.
    EXPECT_EQ(documentPath(bin, "zephrane_notes.pdf", ""), bin + "/../docs/zephrane_notes.pdf");
    EXPECT_EQ(documentPath(bin, "zephrane_notes.pdf", "ja"), bin + "/../docs/zephrane_notes_ja.pdf");
    // There is no Korean file, so the lookup falls back to the name without a code.
    EXPECT_EQ(documentPath(bin, "zephrane_notes.pdf", "kr"), bin + "/../docs/zephrane_notes.pdf");
    EXPECT_EQ(documentPath(bin, "zephrane_users1.pdf", "ja"), bin + "/docs/zephrane_users1.pdf");
    // A document found nowhere still yields a path, the one in docs beside the program, which can
    // then be shown in an error message.
    EXPECT_EQ(documentPath(bin, "none.pdf", ""), bin + "/docs/none.pdf");

    // An installed program: <prefix>/bin and its data folder under share.
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QString installedBin = prefix.path() + "/bin";
    const QString docs = installedDataPath(installedBin) + "/docs";
    QDir().mkpath(installedBin);
    QDir().mkpath(docs);
    touch(docs + "/zephrane_users1.pdf");
    touch(docs + "/zephrane_users1_ja.pdf");
    EXPECT_EQ(QDir::cleanPath(docs), prefix.path() + "/share/zephrane5d/docs");
    EXPECT_EQ(documentPath(installedBin, "zephrane_users1.pdf", ""), docs + "/zephrane_users1.pdf");
    EXPECT_EQ(documentPath(installedBin, "zephrane_users1.pdf", "ja"), docs + "/zephrane_users1_ja.pdf");
    EXPECT_EQ(documentPath(installedBin, "none.pdf", ""), installedBin + "/docs/none.pdf");
}

TEST(NaturalSortCollator, DigitRunsByValue)
{
    const QCollator& cs = NaturalSortCollator(Qt::CaseSensitive);
    const QCollator& ci = NaturalSortCollator(Qt::CaseInsensitive);
    EXPECT_EQ(&cs, &NaturalSortCollator(Qt::CaseSensitive)); // made once
    EXPECT_NE(&cs, &ci);
    // A plain character comparison would put "region10" first, because '1' sorts before '2'; here
    // the runs compare as 2 and 10.
    EXPECT_LT(cs.compare("region2", "region10"), 0);
    EXPECT_LT(ci.compare("Region2", "region10"), 0);
    EXPECT_EQ(ci.compare("ABC", "abc"), 0);
    EXPECT_NE(cs.compare("ABC", "abc"), 0);
    EXPECT_NE(cs.compare("a-b", "ab"), 0); // punctuation counts
}

class ApplicationObject : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can use m_dir
    // without checking it.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QTemporaryDir m_dir;
};

TEST_F(ApplicationObject, IdentityFontAndLibraryPath)
{
    EnvScope machine("K_MACHINE_DIR", m_dir.path());
    // Asking for English explicitly makes the empty language below independent of the locale of
    // the machine that runs the test.
    Args args({"/opt/k/bin/zephrane5d", "-lang=en"});
    auto app = std::make_unique<CApplication>(args.argc, args.pointers.data());
    EXPECT_EQ(QApplication::font().pointSize(), 9);
    EXPECT_EQ(QCoreApplication::organizationName(), "korvane");
    EXPECT_EQ(QCoreApplication::applicationName(), "zephrane5d");
    EXPECT_EQ(app->language(), "");
    EXPECT_EQ(app->translator(), nullptr);
    EXPECT_TRUE(QCoreApplication::libraryPaths().contains(m_dir.path()));
}

TEST_F(ApplicationObject, TranslationFromTheVersionDirectory)
{
    writeTranslation(m_dir.filePath("translations/zephrane5d_ja.qm"));
    EnvScope version("K_VERSION_DIR", m_dir.path());
    for (const char* option : {"-lang=ja", "-lang=jp"}) {
        Args args({"/opt/k/bin/zephrane5d.exe", "a.str", option});
        // The application is destroyed at the end of each pass, before the next is made, as Qt
        // allows one application object at a time. Being declared after args, it also goes before
        // the words it refers to.
        auto app = std::make_unique<CApplication>(args.argc, args.pointers.data());
        EXPECT_EQ(app->language(), "ja");
        ASSERT_NE(app->translator(), nullptr) << option;
        EXPECT_EQ(QFileInfo(app->translator()->filePath()).fileName(), "zephrane5d_ja.qm");
    }
    // A known code without its file leaves the program in English.
    Args args({"zephrane5d", "-lang=ko"});
    // K_VERSION_DIR is still set here, but its folder holds the Japanese file only, so the
    // language is chosen and no translator is loaded.
    auto app = std::make_unique<CApplication>(args.argc, args.pointers.data());
    EXPECT_EQ(app->language(), "kr");
    EXPECT_EQ(app->translator(), nullptr);
}

// An installed program reads its translations from its data folder
// (<prefix>/share/zephrane5d/translations) when no other folder has them.
TEST_F(ApplicationObject, TranslationFromTheInstalledDataFolder)
{
    unsetenv("K_VERSION_DIR");
    // The data folder is derived from the real location of the test executable, read from the
    // Linux /proc link, and not from the made-up program path in args.
    const QString exeDir = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).path();
    const QString data = QDir::cleanPath(installedDataPath(exeDir));
    // The cleanup below deletes this folder with all its contents, so the test must stop if the
    // folder was there before.
    ASSERT_FALSE(QFileInfo::exists(data)) << data.toStdString();
    writeTranslation(data + "/translations/zephrane5d_ja.qm");
    // A destructor does the removal so that it also happens when an assertion leaves the test
    // early.
    struct Cleanup {
        QString dir;
        ~Cleanup()
        {
            QDir(dir).removeRecursively();
            // rmdir removes the parent folder only if it is empty, so a share folder with other
            // contents survives.
            QDir().rmdir(QFileInfo(dir).path());
        }
    } cleanup{data};
    Args args({"/usr/local/bin/zephrane5d", "-lang=ja"});
    auto app = std::make_unique<CApplication>(args.argc, args.pointers.data());
    ASSERT_NE(app->translator(), nullptr);
    EXPECT_EQ(QDir::cleanPath(app->translator()->filePath()), data + "/translations/zephrane5d_ja.qm");
}

// Stands in for the controller and its request queue.
class FakeRequests : public CRemoteRequests {
public:
    bool isClosing() const override { return closing; }
    void processOldestRequest() override
    {
        // An event that arrives with an empty queue changes nothing, so ran counts only requests
        // that were really taken.
        if (queued > 0) {
            --queued;
            ++ran;
        }
    }
    bool closing = false;
    int queued = 0;
    int ran = 0;
};

// Throws from its event handler, to check that the application keeps an exception from leaving
// event delivery.
class Thrower : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("handler failed");
        return QObject::event(e);
    }
};

TEST_F(ApplicationObject, PostedEventsAndExceptions)
{
    Args args({"zephrane5d"});
    CApplication app(args.argc, args.pointers.data());

    // Without a request runner a remote request stays queued: nothing happens.
    QCoreApplication::postEvent(&app, new QEvent(QEvent::Type(RemoteRequestEvent)));
    // Delivers the event now, while no runner is set; left pending, it would be counted with the
    // two posted below.
    QCoreApplication::processEvents();

    FakeRequests requests;
    requests.queued = 3;
    app.setRemoteRequests(&requests);
    for (int i = 0; i < 2; ++i)
        QCoreApplication::postEvent(&app, new QEvent(QEvent::Type(RemoteRequestEvent)));
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.ran, 2); // one request per event
    EXPECT_EQ(requests.queued, 1);

    requests.closing = true; // after the window closed, requests are not run
    QCoreApplication::postEvent(&app, new QEvent(QEvent::Type(RemoteRequestEvent)));
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.ran, 2);

    // Without shell services the reporter writes to standard error.
    testing::internal::CaptureStderr();
    QCoreApplication::postEvent(&app, new QEvent(QEvent::Type(IpcSetupFailedEvent)));
    // The expected text holds a single message for the two events posted here.
    QCoreApplication::postEvent(&app, new QEvent(QEvent::Type(1003)));
    QCoreApplication::processEvents();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Zephrane: Inter-process Communications Error\n\tAn error occurred while establishing the "
              "inter-process communications.\nInter-process communications disabled.\n");

    Thrower thrower;
    QEvent user(QEvent::User);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack,
    // unlike the posted ones, which Qt deletes. The exception has to be caught on the way and
    // turned into a false result.
    EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &user));
    // requests is declared after app and so is destroyed first; the pointer is cleared while both
    // still exist.
    app.setRemoteRequests(nullptr);
}

TEST_F(ApplicationObject, MissingDocumentIsReported)
{
    Args args({"zephrane5d"});
    CApplication app(args.argc, args.pointers.data());
    // A missing document is reported with its fallback path, docs beside the executable, written
    // with the platform's separators.
    const QString expected = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() +
                                                      "/docs/no_such_document.pdf");
    testing::internal::CaptureStderr();
    app.openDocument("no_such_document.pdf");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              ("Zephrane: File Not Found\n\tFile does not exist\n\n\"" + expected + "\"\n\n").toStdString());
}

} // namespace
} // namespace Zp5d
