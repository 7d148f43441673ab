/*
 * Feeds word lists to the command line parser and compares the outcome and the values left in the
 * options record. A parse ends as Valid, Error or Help, and file words open requests that later
 * options fill in. The record is shared by the whole process and keeps its values from one parse
 * to the next, so tests that need clean defaults destroy and create it between cases. The last
 * tests need no record: they check the help text and the codec for file names.
 */
#include <framework/shell/commandline.h>
#include <framework/shell/localfilenames.h>
#include <framework/shell/tests/printqstring.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextDecoder>

#include <gtest/gtest.h>

#include <cmath>

namespace Zp5d {
namespace {

// A fresh options record per test, with a few existing files in the current
// directory so that words can be written as on a real command line.
class CommandLine : public testing::Test {
protected:
    // The directory must change before the files are created, because their names, like the words
    // in the tests, are relative to it.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The current directory belongs to the whole process, so the old one is kept for TearDown
        // to restore.
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        // Empty files are enough, since the tests depend on these names existing and not on what
        // the files hold.
        for (const char* name : {"a.plt", "b.plt", "c.plt", "s.set"}) {
            QFile f(QString::fromLatin1(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        m_options = CommandLineOptions::create();
    }

    // Leaves the temporary directory while it still exists; m_dir deletes it when the fixture is
    // destroyed, which comes after this.
    void TearDown() override
    {
        CommandLineOptions::destroy();
        QDir::setCurrent(m_previous);
    }

    // Works on whatever record m_options points to, so a test that destroys the record must assign
    // the new one before calling this.
    CommandLineOutcome parse(const QStringList& words) { return m_options->parseWords(words); }

    // Parses and expects an error; returns its text.
    QString errorOf(const QStringList& words)
    {
        const CommandLineOutcome o = parse(words);
        // A wrong kind is recorded without stopping, so the caller still compares the text.
        EXPECT_EQ(o.kind, CommandLineOutcome::Error) << words.join(' ').toStdString();
        return QString::fromUtf8(o.error.text());
    }

    // An index past the end records a failure and yields a default request instead of reading
    // outside the vector. The result refers into the record, so do not keep it across a destroy.
    const CommandLineRequest& request(size_t i)
    {
        // Static, because a reference to it is returned and must stay valid after the call.
        static const CommandLineRequest none;
        EXPECT_LT(i, m_options->requests.size());
        return i < m_options->requests.size() ? *m_options->requests[i] : none;
    }

    QTemporaryDir m_dir;
    QString m_previous;
    // Not owned by the fixture: destroy() ends the record's life, and the pointer is stale until
    // create() is called again.
    CommandLineOptions* m_options = nullptr;
};

// Builds the expected text from the option's standard name, which can differ from the word typed:
// "-s" is reported as "-set" and "-STEP=1,5" as "-step".
QString bad(const char* option)
{
    return QStringLiteral("Bad or missing argument on the command line for the option '%1'")
        .arg(QLatin1String(option));
}

// The blank line, the quotes and the final newline are compared exactly, so they are part of the
// expected text.
QString notFound(const char* file)
{
    return QStringLiteral("File does not exist\n\n\"%1\"\n").arg(QLatin1String(file));
}

TEST_F(CommandLine, DefaultsOfTheRecordAndARequest)
{
    EXPECT_EQ(CommandLineOptions::create(), m_options); // one record per process
    // An empty line is valid and touches nothing, so the checks below see the defaults; -1 by -1
    // counts as no geometry.
    ASSERT_EQ(parse({}).kind, CommandLineOutcome::Valid);
    EXPECT_EQ(m_options->width, -1);
    EXPECT_EQ(m_options->height, -1);
    EXPECT_FALSE(m_options->hasValidGeometry());
    EXPECT_TRUE(m_options->showSplash());
    EXPECT_TRUE(m_options->interactive);
    EXPECT_TRUE(m_options->ipcEnabled());
    EXPECT_FALSE(m_options->noExit() || m_options->glInfo || m_options->ccd || m_options->production);
    EXPECT_TRUE(m_options->requests.empty());

    ASSERT_EQ(parse({"a.plt"}).kind, CommandLineOutcome::Valid);
    const CommandLineRequest& r = request(0);
    EXPECT_EQ(r.file, "a.plt");
    EXPECT_EQ(r.start, 0.0);
    EXPECT_EQ(r.stop, 1.0);
    EXPECT_EQ(r.step, 0.0);
    EXPECT_EQ(r.plane, 1);
    EXPECT_TRUE(r.projectVectors);
    // These flags tell a default from the same value typed by the user, which the values alone
    // cannot do.
    EXPECT_FALSE(r.startGiven || r.stopGiven || r.stepGiven || r.planeGiven || r.projectVectorsGiven);
}

TEST_F(CommandLine, FlagsInAnyCaseAndTheLaunchersWordsDropped)
{
    // A dropped word must neither open a request nor end the parse as an unknown option; the Valid
    // outcome and the empty request list show both.
    ASSERT_EQ(parse({"-NoSplash", "-nokipc", "-GLINFO", "-ccd", "-production", "-NOEXIT", "-nohw",
                     "-NOHW", "-lang=ja", "-LANG=", "--", "-add", "-BIN", "-da", "-db", "-nokipcnameserver",
                     "-rsm", "-st", "-Stat", "-KIPC_PARENT", "\"IOR:01\"ab\""})
                  .kind,
              CommandLineOutcome::Valid);
    EXPECT_FALSE(m_options->showSplash());
    EXPECT_FALSE(m_options->ipcEnabled());
    EXPECT_TRUE(m_options->glInfo && m_options->ccd && m_options->production && m_options->noExit());
    // The option takes the next word and removes its quotes, inside as well as at the ends.
    EXPECT_EQ(m_options->parentReference, "IOR:01ab");
    EXPECT_TRUE(m_options->requests.empty());
    EXPECT_TRUE(isSkippedWord("-DB"));
    // Words are compared whole: "-da" and "-db" are dropped, but their common beginning is not.
    EXPECT_FALSE(isSkippedWord("-d"));
}

TEST_F(CommandLine, SkippedWordDropsOnlyItselfSoTheNextIsAFile)
{
    // Had "-db" taken a value as "-mtitle" does, it would have swallowed a.plt and left no
    // request.
    ASSERT_EQ(parse({"-db", "a.plt"}).kind, CommandLineOutcome::Valid);
    EXPECT_EQ(request(0).file, "a.plt");
}

TEST_F(CommandLine, HelpAndUnknownOptions)
{
    // In each list the last word is the one that ends the parse, which the check below relies on.
    // "-startx" shows that a known option with extra letters is unknown.
    for (const QStringList& words : {QStringList{"-help"}, QStringList{"-HELP"}, QStringList{"-h"},
                                     QStringList{"-"}, QStringList{"-x"}, QStringList{"a.plt", "-startx"}}) {
        CommandLineOptions::destroy();
        m_options = CommandLineOptions::create();
        const CommandLineOutcome outcome = parse(words);
        EXPECT_EQ(outcome.kind, CommandLineOutcome::Help) << words.join(' ').toStdString();
        // The unknown word is named for the usage message; "-help" names none.
        const QString word = words.constLast();
        // The prefix alone picks out the help words, so an unknown word beginning with "-h" cannot
        // be added to the list without changing this line.
        EXPECT_EQ(outcome.unknownOption, word.startsWith("-h", Qt::CaseInsensitive) ? QString() : word);
    }
}

// Who is there is known before the first word is checked: a batch run whose
// first word is bad must report it on standard error, not in a box nobody
// sees (the run would wait for ever).
TEST_F(CommandLine, WhoIsThereIsSettledBeforeTheFirstWord)
{
    // An image, a cut or -GLINFO makes the run unattended, and -noexit makes the image run
    // interactive again. "-JPEG" counts even though its name is missing and the parse fails. A
    // word used up as a title does not count.
    const struct {
        QStringList words;
        CommandLineOutcome::Kind kind;
        bool interactive;
    } cases[] = {
        {{"missing.plt", "-png", "o"}, CommandLineOutcome::Error, false},
        {{"-bogus", "-png", "o", "a.plt"}, CommandLineOutcome::Help, false},
        {{"-geom", "abc", "-png", "o", "a.plt"}, CommandLineOutcome::Error, false},
        {{"-start", "x", "-cut", "c.str"}, CommandLineOutcome::Error, false},
        {{"-GLINFO", "-x"}, CommandLineOutcome::Help, false},
        {{"-JPEG"}, CommandLineOutcome::Error, false},
        {{"missing.plt", "-png", "o", "-noexit"}, CommandLineOutcome::Error, true},
        {{"-mtitle", "-png", "missing.plt"}, CommandLineOutcome::Error, true}, // "-png" is the title
        {{"missing.plt"}, CommandLineOutcome::Error, true},
        {{"-bogus"}, CommandLineOutcome::Help, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.join(' ').toStdString());
        CommandLineOptions::destroy();
        m_options = CommandLineOptions::create();
        // Asked with the words alone, before the parse; the record must then come to the same
        // answer even when the parse fails.
        EXPECT_EQ(isUnattendedCommandLine(c.words), !c.interactive);
        EXPECT_EQ(parse(c.words).kind, c.kind);
        EXPECT_EQ(m_options->interactive, c.interactive);
        EXPECT_EQ(m_options->showSplash(), c.interactive);
    }
}

TEST_F(CommandLine, Geometry)
{
    // The word is split at a small x and a part that is no number counts as 0, so "abcx12" gives 0
    // by 12 and "x" gives 0 by 0. A plus sign is accepted.
    const struct {
        const char* word;
        int width, height;
    } valid[] = {{"800x600", 800, 600}, {"abcx12", 0, 12}, {"x", 0, 0}, {"+5x7", 5, 7}};
    for (const auto& c : valid) {
        ASSERT_EQ(parse({"-geom", c.word}).kind, CommandLineOutcome::Valid) << c.word;
        EXPECT_EQ(m_options->width, c.width) << c.word;
        EXPECT_EQ(m_options->height, c.height) << c.word;
    }
    // Three parts leave the earlier, valid geometry alone.
    ASSERT_EQ(parse({"-geom", "1x2x3"}).kind, CommandLineOutcome::Valid);
    // 5 and 7 come from "+5x7", the last row above, so a row added after it changes what is
    // expected here.
    EXPECT_EQ(m_options->width, 5);
    EXPECT_EQ(m_options->height, 7);

    CommandLineOptions::destroy();
    m_options = CommandLineOptions::create();
    // A capital X does not separate, so "800X600" fails just as "800" does, and negative sizes are
    // refused.
    for (const QStringList& words : {QStringList{"-geom", "800X600"}, QStringList{"-geom"},
                                     QStringList{"-geom", "-800x600"}, QStringList{"-geom", "10x-5"},
                                     QStringList{"-geom", "800"}})
        EXPECT_EQ(errorOf(words), bad("-geom"));
}

TEST_F(CommandLine, ImageNames)
{
    // A fitting suffix is kept in the case it was typed, and both JPEG options accept .jpg and
    // .jpeg. Otherwise the option's own suffix is added, without doubling a final dot: "out."
    // becomes "out.png", while "out.jpg" under -png becomes "out.jpg.png".
    const struct {
        const char* option;
        const char* name;
        const char* result;
    } cases[] = {
        {"-png", "out", "out.png"},       {"-png", "out.", "out.png"},     {"-png", "out.PNG", "out.PNG"},
        {"-png", "out.jpg", "out.jpg.png"}, {"-jpg", "pic.jpeg", "pic.jpeg"}, {"-jpg", "pic", "pic.jpg"},
        {"-jpg", "pic.", "pic.jpg"},      {"-JPG", "p.JPG", "p.JPG"},      {"-jpeg", "pic", "pic.jpeg"},
        {"-jpeg", "pic.", "pic.jpeg"},    {"-jpeg", "pic.jpg", "pic.jpg"}, {"-jpeg", "x.png", "x.png.jpeg"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(parse({c.option, c.name}).kind, CommandLineOutcome::Valid);
        EXPECT_EQ(m_options->imageFile, c.result) << c.option << " " << c.name;
    }
    // The name is required, and a word beginning with a dash is not taken for one.
    for (const char* option : {"-jpg", "-jpeg", "-png"}) {
        EXPECT_EQ(errorOf({option}), bad(option));
        EXPECT_EQ(errorOf({option, "-out"}), bad(option));
    }
}

TEST_F(CommandLine, CutPlaneValues)
{
    // Values may follow an equals sign or stand as the next word. The negative start needs the
    // first form, because "-1.5" as a word of its own is refused.
    ASSERT_EQ(parse({"a.plt", "-start=-1.5", "-STOP", "2e1", "-Step=0.25", "-plane", "yz",
                     "-project_vectors", "False", "-cuboid_level", "3", "-resolution_level", "+2",
                     "-resolution_style", "4", "-cut", "c.txt", "-measured", "m.dat"})
                  .kind,
              CommandLineOutcome::Valid);
    const CommandLineRequest& r = request(0);
    // These numbers have exact binary forms, so comparing them with plain equality is sound.
    EXPECT_EQ(r.start, -1.5);
    EXPECT_EQ(r.stop, 20.0);
    EXPECT_EQ(r.step, 0.25);
    EXPECT_TRUE(r.startGiven && r.stopGiven && r.stepGiven && r.planeGiven && r.projectVectorsGiven);
    EXPECT_EQ(r.plane, 2);
    EXPECT_FALSE(r.projectVectors);
    EXPECT_EQ(r.cuboidLevel, 3);
    EXPECT_EQ(r.resolutionLevel, 2);
    EXPECT_EQ(r.resolutionStyle, 4);
    EXPECT_EQ(r.cutFile, "c.txt");
    EXPECT_EQ(r.measuredFile, "m.dat");
    // A cut without -noexit is a batch run.
    EXPECT_TRUE(m_options->hasCutRequest());
    EXPECT_FALSE(m_options->showSplash());
    EXPECT_FALSE(m_options->interactive);

    // The default is already true, so this shows that the three spellings are accepted, not that
    // they change the value.
    for (const char* word : {"TRUE", "1", "true"}) {
        ASSERT_EQ(parse({"b.plt", "-project_vectors", word}).kind, CommandLineOutcome::Valid);
        EXPECT_TRUE(m_options->requests.back()->projectVectors);
    }
}

TEST_F(CommandLine, PlaneNamesInAnyCase)
{
    const struct {
        const char* word;
        int plane;
    } cases[] = {{"XY", 0}, {"xy", 0}, {"XZ", 1}, {"xZ", 1}, {"YZ", 2}, {"yz", 2}};
    for (const auto& c : cases) {
        ASSERT_EQ(parse({"a.plt", "-plane", c.word}).kind, CommandLineOutcome::Valid) << c.word;
        // The record is not renewed between cases, so the newest request is read from the back and
        // not by a fixed index.
        EXPECT_EQ(m_options->requests.back()->plane, c.plane) << c.word;
        // XZ is also the default plane, so for it the value proves nothing; this flag shows that
        // the option was read.
        EXPECT_TRUE(m_options->requests.back()->planeGiven) << c.word;
    }
}

TEST_F(CommandLine, CutPlaneErrors)
{
    // Values are checked although no file is given. A decimal comma, nan and inf are refused as
    // numbers, and the levels and style take whole numbers without a minus. "-cut" has two errors:
    // one for a missing name, and one for a name with no structure file before it.
    const struct {
        QStringList words;
        const char* option;
    } cases[] = {
        {{"-start", "-1.5"}, "-start"},      {{"-start"}, "-start"},
        {{"-start=abc"}, "-start"},          {{"-start="}, "-start"},
        {{"-stop", "x"}, "-stop"},           {{"-STEP=1,5"}, "-step"},
        {{"-start=nan"}, "-start"},          {{"-stop", "inf"}, "-stop"},
        {{"-plane", "XX"}, "-plane"},        {{"-plane"}, "-plane"},
        {{"-project_vectors", "yes"}, "-project_vectors"},
        {{"-cuboid_level", "1.5"}, "-cuboid_level"},
        {{"-resolution_level"}, "-resolution_level"},
        {{"-resolution_style", "-1"}, "-resolution_style"},
        {{"-cut"}, "-cut"},                  {{"-cut", "c.txt"}, "-cut without input structure file"},
        {{"-measured"}, "-measured"},        {{"-KIPC_PARENT", "-x"}, "-KIPC_PARENT"},
        {{"-set"}, "-set"},                  {{"-s", "-x"}, "-set"},
    };
    for (const auto& c : cases) {
        CommandLineOptions::destroy();
        m_options = CommandLineOptions::create();
        EXPECT_EQ(errorOf(c.words), bad(c.option)) << c.words.join(' ').toStdString();
    }
}

TEST_F(CommandLine, RequestOptionsWithoutAFileAreCheckedAndIgnored)
{
    // No file word comes first, so there is no request to hold these values. A bad value would
    // still be an error, as CutPlaneErrors shows.
    ASSERT_EQ(parse({"-plane", "XY", "-start=2", "-mtitle", "T", "-measured", "m", "-cuboid_level", "1"}).kind,
              CommandLineOutcome::Valid);
    EXPECT_TRUE(m_options->requests.empty());
}

TEST_F(CommandLine, FilesAndSetFiles)
{
    EXPECT_EQ(errorOf({"missing.plt"}), notFound("missing.plt"));

    CommandLineOptions::destroy();
    m_options = CommandLineOptions::create();
    // A set file alone needs no file yet and is a request at once; with a file
    // it must exist.
    ASSERT_EQ(parse({"-set", "later.set", "a.plt", "-s", "s.set", "-ttitle", "sub", "b.plt", "-mtitle"}).kind,
              CommandLineOutcome::Valid);
    // A file word starts a new request and the options after it belong to that one: later.set
    // stands alone, a.plt takes s.set and the subtitle, and b.plt comes last.
    ASSERT_EQ(m_options->requests.size(), 3u);
    EXPECT_EQ(request(0).file, "");
    EXPECT_EQ(request(0).setFile, "later.set");
    EXPECT_EQ(request(1).file, "a.plt");
    EXPECT_EQ(request(1).setFile, "s.set");
    EXPECT_EQ(request(1).subTitle, "sub");
    EXPECT_EQ(request(2).file, "b.plt");
    EXPECT_EQ(request(2).mainTitle, ""); // -mtitle as the last word is ignored
    EXPECT_TRUE(m_options->interactive);

    // Here a.plt is the current file, so the missing set file is an error, unlike later.set above.
    EXPECT_EQ(errorOf({"a.plt", "-set", "nothere.set"}), notFound("nothere.set"));

    // Absolute paths work as well as relative ones.
    CommandLineOptions::destroy();
    m_options = CommandLineOptions::create();
    const QString absolute = QDir(m_dir.path()).filePath("c.plt");
    ASSERT_EQ(parse({absolute}).kind, CommandLineOutcome::Valid);
    // The path is kept as it was typed and not shortened to the current directory.
    EXPECT_EQ(request(0).file, absolute);
}

TEST_F(CommandLine, Overlays)
{
    // First option: a request opening a with b and c overlaid; the word that is
    // not an existing file ends the list and is a word of its own.
    ASSERT_EQ(parse({"-overlay", "a.plt", "b.plt", "c.plt", "-nosplash"}).kind, CommandLineOutcome::Valid);
    ASSERT_EQ(m_options->requests.size(), 1u);
    // With no file before the option, the first name in its list becomes the file to open and the
    // others are laid over it.
    EXPECT_EQ(request(0).file, "a.plt");
    EXPECT_EQ(request(0).overlays, (QStringList{"b.plt", "c.plt"}));
    EXPECT_FALSE(m_options->showSplash());

    CommandLineOptions::destroy();
    m_options = CommandLineOptions::create();
    ASSERT_EQ(parse({"a.plt", "-overlay", "b.plt", "-overlay", "c.plt", "missing.plt"}).kind,
              CommandLineOutcome::Error); // missing.plt is then parsed as a file word
    ASSERT_EQ(m_options->requests.size(), 0u); // the current request was not appended yet

    CommandLineOptions::destroy();
    m_options = CommandLineOptions::create();
    // a.plt is already the current file, so the names after -overlay open no request of their own.
    // The lists are b, then c and b, then nothing.
    ASSERT_EQ(parse({"a.plt", "-overlay", "b.plt", "-overlay", "c.plt", "b.plt", "-overlay"}).kind,
              CommandLineOutcome::Valid);
    ASSERT_EQ(m_options->requests.size(), 1u);
    EXPECT_EQ(request(0).overlays, QStringList()); // the last list replaces earlier ones

    CommandLineOptions::destroy();
    m_options = CommandLineOptions::create();
    // The first -overlay is followed by another option, so its list is empty and it opens nothing;
    // the second one opens a.plt.
    ASSERT_EQ(parse({"-overlay", "-overlay", "a.plt"}).kind, CommandLineOutcome::Valid);
    ASSERT_EQ(m_options->requests.size(), 1u);
    EXPECT_EQ(request(0).file, "a.plt");
    EXPECT_TRUE(request(0).overlays.isEmpty());
}

TEST_F(CommandLine, BatchRuns)
{
    // A run is batch when it has an image or a cut and no -noexit; "-jpg" shows that no input file
    // is needed for that.
    const struct {
        QStringList words;
        bool batch;
    } cases[] = {
        {{"a.plt"}, false},
        {{"a.plt", "-png", "o"}, true},
        {{"a.plt", "-png", "o", "-noexit"}, false},
        {{"a.plt", "-cut", "c.txt", "-noexit"}, false},
        {{"-jpg", "o"}, true},
    };
    for (const auto& c : cases) {
        CommandLineOptions::destroy();
        m_options = CommandLineOptions::create();
        ASSERT_EQ(parse(c.words).kind, CommandLineOutcome::Valid);
        EXPECT_EQ(m_options->interactive, !c.batch) << c.words.join(' ').toStdString();
        // No row uses -nosplash, so a hidden splash screen comes from the batch run alone.
        EXPECT_EQ(m_options->showSplash(), !c.batch);
    }
}

TEST(CommandLineHelp, TextAndRichText)
{
    const QStringList lines = commandLineHelpText().split('\n');
    // A new help line changes this count, the number of breaks below, which is one less, and
    // perhaps the fixed index 11.
    ASSERT_EQ(lines.size(), 25);
    EXPECT_EQ(lines.first(), "Valid options are:");
    EXPECT_EQ(lines[11], "  -geom <widthxheight>           set the plot area geometry");
    EXPECT_EQ(lines.last(), "  -help                          print this help list");
    const QString html = commandLineHelpHtml();
    EXPECT_TRUE(html.startsWith("<tt>Valid&nbsp;options&nbsp;are:<br>&nbsp;&nbsp;-nosplash&nbsp;"));
    EXPECT_TRUE(html.endsWith("print&nbsp;this&nbsp;help&nbsp;list</tt>"));
    EXPECT_EQ(html.count("<br>"), 24);
    // A browser would fold plain spaces and spoil the columns, so none may be left.
    EXPECT_FALSE(html.contains(' '));
    // The placeholders must survive as text, not vanish as unknown tags.
    EXPECT_TRUE(html.contains("-set&nbsp;&lt;file&gt;&nbsp;"));
}

} // namespace
} // namespace Zp5d

namespace Zp5d {
namespace {

// File names are bytes: the locale's codec must give every name back as it
// was, or a file named in an 8-bit encoding (no valid UTF-8) can never be
// opened. Valid UTF-8 decodes as UTF-8; every other byte survives the round
// trip on its own.
TEST(FileNameCodec, EveryNameDecodesAndEncodesToItself)
{
    QTextCodec* codec = fileNameCodec();
    // The last name is given with its length, because a plain C string would end at the zero byte.
    const QByteArray names[] = {
        "plain.str",
        "caf\xe9.str",                              // Latin-1
        "d\xc3\xa9j\xc3\xa0 \xf0\x9f\x98\x80.str",  // UTF-8 with a character beyond 16 bits
        "\xc3",                                     // cut inside a sequence
        "\xed\xa0\x80\xc0\xaf\xf5\xff\x80",         // a surrogate, an overlong form, bytes no UTF-8 uses
        QByteArray("a\0b", 3),
    };
    for (const QByteArray& name : names) {
        // The names may hold bytes that cannot be printed, so a failure shows them in hex.
        SCOPED_TRACE(name.toHex().toStdString());
        EXPECT_EQ(codec->fromUnicode(codec->toUnicode(name)), name);
    }
    // The round trip alone would also pass if each byte became one character; this shows that
    // valid UTF-8 is really read as UTF-8.
    EXPECT_EQ(codec->toUnicode("d\xc3\xa9j\xc3\xa0"), QString::fromUtf8("d\xc3\xa9j\xc3\xa0"));
    // In rising order no lead byte is followed by a continuation byte, so each byte from 128 up
    // has to survive as an invalid one.
    QByteArray every;
    for (int b = 0; b < 256; ++b)
        every.append(char(b));
    EXPECT_EQ(codec->fromUnicode(codec->toUnicode(every)), every);
    // Pieces decoded one by one give what the whole gives.
    QTextDecoder decoder(codec);
    // Seven bytes for four characters: the accented letter takes two and the euro sign three, so
    // single bytes cut both apart and the decoder must remember the beginning between calls.
    const QByteArray split = "x\xc3\xa9y\xe2\x82\xac";
    QString pieces;
    for (char byte : split)
        pieces += decoder.toUnicode(&byte, 1);
    EXPECT_EQ(pieces, codec->toUnicode(split));
}

} // namespace
} // namespace Zp5d
