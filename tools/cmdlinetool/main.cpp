// cmdlinetool: parses a command line as the program does and prints the
// options record and its requests, or the help or error that would end it.
//   cmdlinetool parse [WORDS...]   checks only; nothing is shown or ended
//   cmdlinetool run [WORDS...]     the real parse: dialogs, message boxes, exit codes
//   cmdlinetool help               the options list
//   cmdlinetool app [WORDS...]     the application object made from these words:
//                                  language, translation file, font, names
//   cmdlinetool demo

#include <framework/shell/appshellservices.h>
#include <framework/shell/application.h>
#include <framework/shell/commandline.h>

#include <framework/errors/savefile.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QTemporaryDir>
#include <QTranslator>

#include <cstdio>
#include <cstring>

using Zp5d::CommandLineOptions;
using Zp5d::CommandLineOutcome;

namespace {

// Writes UTF-8 whatever the locale; the temporary byte array lives until fputs has returned.
void print(const QString& text) { std::fputs(text.toUtf8().constData(), stdout); }

// Creates the options record, parses into it and destroys it again, so demo can call this once per
// line. Returns 1 for an error and 0 for valid words or a help request.
int parseAndPrint(const QStringList& words)
{
    CommandLineOptions* options = CommandLineOptions::create();
    const CommandLineOutcome outcome = options->parseWords(words);
    int code = 0;
    switch (outcome.kind) {
    case CommandLineOutcome::Valid:
        // The record has to be described before destroy() below.
        print(options->describe());
        break;
    case CommandLineOutcome::Help:
        print(QStringLiteral("help: the options dialog is shown, exit code 0\n"));
        break;
    case CommandLineOutcome::Error:
        // Both texts go into a single arg call, which replaces the markers in one pass, so a "%1"
        // inside the error text is left alone.
        print(QStringLiteral("error, exit code 1: %1: %2\n")
                  .arg(QString::fromUtf8(outcome.error.title()), QString::fromUtf8(outcome.error.text())));
        code = 1;
        break;
    }
    CommandLineOptions::destroy();
    return code;
}

// Runs sample command lines inside a temporary directory that is removed on return. It gives 2
// only if the setup fails; errors in the sample lines do not change the result.
int demo()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    QDir::setCurrent(dir.path());
    // Creates empty files under names the sample lines use. The lines also name files left out
    // here, such as missing.str.
    for (const char* name : {"device.str", "iv.plt", "iv2.plt", "view.set"}) {
        if (!Zp5d::saveFileContents(QString::fromLatin1(name), QByteArray()))
            return 2;
    }
    // The samples vary the form as well as the options: "-start=-1.5" joins its value while
    // "-stop" takes the next word, and 800x600 returns as 800X600.
    const QStringList lines[] = {
        {"-nosplash", "-db", "device.str", "-set", "view.set", "-mtitle", "Doping", "-geom", "800x600"},
        {"device.str", "-cut", "cut.plt", "-plane", "yz", "-start=-1.5", "-stop", "2", "-project_vectors",
         "false", "-png", "render"},
        {"-overlay", "iv.plt", "iv2.plt", "-jpeg", "curves", "-noexit", "-KIPC_PARENT", "\"IOR:0001\""},
        {"-geom", "800X600"},
        {"device.str", "-cut"},
        {"-cut", "c.plt", "device.str"},
        {"-start", "-1.5"},
        {"missing.str"},
        {"-unknown"},
    };
    for (const QStringList& words : lines) {
        print(QStringLiteral("$ zephrane5d %1\n").arg(words.join(QLatin1Char(' '))));
        // The exit code is dropped so that the remaining lines still run.
        parseAndPrint(words);
        print(QStringLiteral("\n"));
    }
    print(QStringLiteral("language of a run (locale de_DE):\n"));
    // All four words are tried against the same locale, and an empty result is printed as English.
    for (const QStringList& words : {QStringList{"-lang=jp"}, QStringList{"x-lang=ko"}, QStringList{"-lang=fr"},
                                     QStringList{"-LANG=cn"}}) {
        const QString language = Zp5d::selectLanguage(words, QStringLiteral("de_DE"));
        print(QStringLiteral("  %1 -> %2\n")
                  .arg(words.join(QLatin1Char(' ')), language.isEmpty() ? QStringLiteral("English") : language));
    }
    return 0;
}

// Needs argc of at least 2, which main has checked. For "cmdlinetool app x" argc is 3, so the
// application object gets 2 words, "app" and "x".
int showApplication(int argc, char** argv)
{
    // argv[1] stands for the program, as the application object reads argv[0].
    int appArgc = argc - 1;
    // appArgc is a named variable declared before app because Qt's application classes keep a
    // reference to the count.
    Zp5d::CApplication app(appArgc, argv + 1);
    print(QStringLiteral("organisation: %1  application: %2\n")
              .arg(QCoreApplication::organizationName(), QCoreApplication::applicationName()));
    print(QStringLiteral("font: %1 pt\n").arg(QApplication::font().pointSize()));
    print(QStringLiteral("language: \"%1\"\n").arg(app.language()));
    print(QStringLiteral("translation: %1\n")
              .arg(app.translator() ? app.translator()->filePath() : QStringLiteral("none")));
    print(QStringLiteral("library paths: %1\n").arg(QCoreApplication::libraryPaths().join(QLatin1Char(':'))));
    return 0;
}

// Returns 2 so that callers can end with "return usage()".
int usage()
{
    std::fputs("usage: cmdlinetool parse|run|app [WORDS...] | help | demo\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    // Handled before any other application object is made: showApplication creates its own, and Qt
    // allows one at a time.
    if (std::strcmp(argv[1], "app") == 0)
        return showApplication(argc, argv);
    const QString command = QString::fromLatin1(argv[1]);
    // Copied before an application object exists, because Qt's constructors may remove options
    // they recognise from argv.
    QStringList words;
    for (int i = 2; i < argc; ++i)
        words << QString::fromUtf8(argv[i]);
    if (command != QLatin1String("run")) {
        // Checks and texts need no display.
        QCoreApplication app(argc, argv);
        if (command == QLatin1String("parse"))
            return parseAndPrint(words);
        if (command == QLatin1String("help")) {
            print(Zp5d::commandLineHelpText() + QLatin1Char('\n'));
            return 0;
        }
        if (command == QLatin1String("demo"))
            return demo();
        return usage();
    }
    // The real parse may show dialogs, which need the full QApplication. argc and argv are read
    // after this, so options Qt took for itself are already gone.
    QApplication app(argc, argv);
    Zp5d::CAppShellServices services;
    // The registered pointer refers to a local object, so it must be set before parse and cleared
    // again before main returns.
    Zp5d::CShellServices::setInstance(&services);
    CommandLineOptions* options = CommandLineOptions::create();
    options->parse(argc - 1, argv + 1); // argv[1] stands for the program
    print(options->describe());
    CommandLineOptions::destroy();
    Zp5d::CShellServices::setInstance(nullptr);
    return 0;
}
