/*
 * Sets up the application object and finds language-dependent files. The constructor fixes the
 * font and identity, picks a language from the command line or the system locale, and loads the
 * first matching translation from an ordered list of folders. The same language later steers
 * openDocument(), which prefers a localised file next to the plain one and hands it to a
 * replaceable opener or to the desktop. At run time the class is also the gate for events:
 * notify() stops exceptions, and customEvent() passes remote requests to the registered receiver.
 */
#include <framework/shell/application.h>

#include <framework/shell/busycursor.h>
#include <framework/errors/errors.h>
#include <framework/errors/reporter.h>
#include <framework/settings/store.h>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>
#include <QUrl>

#include <cstdlib>

// Set by the build from its install folders; this is the default layout.
#ifndef ZP_INSTALLED_DATA_DIR
#define ZP_INSTALLED_DATA_DIR "../share/zephrane5d"
#endif

namespace Zp5d {

namespace {

// Nothing reads it back; it only completes the application's identity.
const char kOrganisationDomain[] = "korvane.example";

// An environment variable as text, up to its first zero byte; empty when unset.
QString environmentText(const char* name)
{
    const char* value = std::getenv(name);
    return value ? QString::fromUtf8(value) : QString();
}

// Cuts at the first dot, so "/opt/bin/tool.exe.bak" gives "tool".
QString baseName(const QString& path) { return QFileInfo(path).baseName(); }

// A static inside a function exists from its first use, so an opener can be installed even during
// static initialisation.
DocumentOpener& documentOpener()
{
    static DocumentOpener opener;
    return opener;
}

} // namespace

// Only the first two letters count, in any case: "ja_JP" gives "ja" and "ko_KR" gives "kr". The
// codes returned are those used in file names, which is why Korean and Chinese come out as "kr"
// and "cn". nullopt means unknown and lets selectLanguage() go on to the system locale.
std::optional<QString> normaliseLanguageCode(const QString& name)
{
    // Compared as a whole word, so "cn" is not caught here. The result is a value and not nullopt,
    // so "-lang=c" keeps the system locale from being consulted.
    if (name.compare(QLatin1String("c"), Qt::CaseInsensitive) == 0)
        return QString(QLatin1String(""));
    const QString two = name.left(2).toLower();
    if (two == QLatin1String("us") || two == QLatin1String("uk") || two == QLatin1String("en"))
        return QStringLiteral("en");
    if (two == QLatin1String("jp") || two == QLatin1String("ja"))
        return QStringLiteral("ja");
    if (two == QLatin1String("ko") || two == QLatin1String("kr"))
        return QStringLiteral("kr");
    if (two == QLatin1String("zh") || two == QLatin1String("cn"))
        return QStringLiteral("cn");
    if (two == QLatin1String("rc"))
        return QStringLiteral("rc");
    return std::nullopt;
}

QString selectLanguage(const QStringList& words, const QString& systemLocaleName)
{
    // Not anchored, so "--lang=ja" matches as well; the option's own letters must be in lower
    // case.
    static const QRegularExpression langOption(QStringLiteral("-lang=(\\w*)"));
    std::optional<QString> code;
    for (const QString& word : words) {
        const QRegularExpressionMatch match = langOption.match(word);
        if (match.hasMatch()) {
            code = normaliseLanguageCode(match.captured(1));
            // The first option found decides, even when its code is unknown: "-lang=xx -lang=ja"
            // falls back to the system locale and never looks at "ja".
            break;
        }
    }
    if (!code)
        code = normaliseLanguageCode(systemLocaleName);
    // English is the language of the source texts, so it is reported as empty, which makes the
    // constructor skip loading and localizedFileName() return its path unchanged.
    if (!code || *code == QLatin1String("en"))
        return QString();
    return *code;
}

QString localizedFileName(const QString& path, const QString& language)
{
    if (language.isEmpty())
        return path;
    const QFileInfo info(path);
    // The code goes before the first dot: "docs/manual.v2.pdf" with "ja" becomes
    // "docs/manual_ja.v2.pdf".
    const QString stem = info.path() + QLatin1Char('/') + info.baseName();
    // Any underscore with two word characters at the end of the stem counts as a language already
    // present, so "setup_en.html" stays as it is.
    static const QRegularExpression languageSuffix(QStringLiteral("_\\w\\w$"));
    if (languageSuffix.match(stem).hasMatch())
        return path;
    const QString suffix = info.completeSuffix();
    return stem + QLatin1Char('_') + language + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

QString installedDataPath(const QString& applicationDir)
{
    return applicationDir + QLatin1Char('/') + QLatin1String(ZP_INSTALLED_DATA_DIR);
}

QStringList translationDirectories(const QString& applicationDir)
{
    const QString sub = QStringLiteral("/translations");
    // The order is the priority: the constructor stops at the first folder whose translation
    // loads.
    return {environmentText("K_VERSION_DIR") + sub, applicationDir + sub, installedDataPath(applicationDir) + sub};
}

QString documentPath(const QString& applicationDir, const QString& name, const QString& language)
{
    // With "/opt/zp/exe" as the folder and the default layout, the search goes through
    // "/opt/zp/docs", "/opt/zp/share/zephrane5d/docs" and "/opt/zp/exe/docs". The last is taken
    // without a test, so the result may not exist and the caller has to check.
    QString path = QStringLiteral("%1/../docs/%2").arg(applicationDir, name);
    if (!QFileInfo::exists(path))
        path = QStringLiteral("%1/docs/%2").arg(installedDataPath(applicationDir), name);
    if (!QFileInfo::exists(path))
        path = QStringLiteral("%1/docs/%2").arg(applicationDir, name);
    const QString localized = localizedFileName(path, language);
    if (QFileInfo::exists(localized))
        path = localized;
    return path;
}

CApplication::CApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    QFont font = QApplication::font();
    font.setPointSize(9);
    QApplication::setFont(font);

    setOrganizationName(QString::fromLatin1(Settings::kOrganisationName));
    setApplicationName(QString::fromLatin1(Settings::kApplicationName));
    setOrganizationDomain(QString::fromLatin1(kOrganisationDomain));

    auto* translator = new QTranslator(this);
    // applicationDirPath() needs the application object, which the base constructor has already
    // made at this point.
    const QStringList directories = translationDirectories(applicationDirPath());
    QString fileName = argc > 0 ? baseName(QString::fromUtf8(argv[0])) : QString();

    QStringList words;
    // Qt has by now removed the options it recognises itself, so only the program's own words are
    // left.
    for (int i = 1; i < argc; ++i)
        words << QString::fromUtf8(argv[i]);
    m_language = selectLanguage(words, QLocale::system().name());

    bool loaded = false;
    if (!m_language.isEmpty()) {
        // The file is named after the executable: one called "zp5d" looks for "zp5d_ja", to which
        // QTranslator adds its own suffix. Renaming the executable therefore means renaming its
        // translations.
        fileName += QLatin1Char('_') + m_language;
        if (QDir(directories.front()).exists())
            loaded = translator->load(fileName, directories.front());
        for (int i = 1; !loaded && i < directories.size(); ++i)
            loaded = translator->load(fileName, directories[i]);
    }
    if (loaded) {
        installTranslator(translator);
        m_translator = translator;
    } else {
        delete translator;
    }

    // Qt puts this folder ahead of the library paths it already has. Plug-ins loaded by the base
    // constructor are not affected.
    addLibraryPath(environmentText("K_MACHINE_DIR"));
}

bool CApplication::notify(QObject* receiver, QEvent* event)
{
    // Qt does not support exceptions passing through its event loop, so they end here and the
    // event counts as not handled. Code that wants the user to hear of a failure has to report it
    // before the exception gets this far.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        return false;
    }
}

void CApplication::customEvent(QEvent* event)
{
    switch (int(event->type())) {
    case IpcSetupFailedEvent:
        reportError(Errors::interProcessCommunicationsError());
        break;
    case RemoteRequestEvent:
        // The receiver is null until the controller registers itself and again once it detaches.
        // While closing, the message is left in the queue.
        if (m_requests && !m_requests->isClosing())
            m_requests->processOldestRequest();
        break;
    default:
        break;
    }
}

// Returns the opener it replaces, so a caller can put it back afterwards. An empty one restores
// the desktop's own handler.
DocumentOpener setDocumentOpener(DocumentOpener opener)
{
    DocumentOpener previous = std::move(documentOpener());
    documentOpener() = std::move(opener);
    return previous;
}

void openDocumentFile(const QString& applicationDir, const QString& name, const QString& language)
{
    const QString path = documentPath(applicationDir, name, language);
    if (!QFileInfo::exists(path)) {
        reportError(Errors::fileNotFound(QDir::toNativeSeparators(path)));
        return;
    }
    bool opened = false;
    {
        // The inner block ends the busy cursor before a failure is reported below.
        BusyCursor busy;
        // A file URL: a bare path read as a URL would take '#' or '?' in a
        // folder name for a fragment or query.
        const QUrl url = QUrl::fromLocalFile(QDir::fromNativeSeparators(path));
        const DocumentOpener& opener = documentOpener();
        opened = opener ? opener(url) : QDesktopServices::openUrl(url);
    }
    // The document's own path, without the "..": the user opens it by hand.
    if (!opened)
        reportError(Errors::unableToOpenViewer(QDir::toNativeSeparators(QDir::cleanPath(path))));
}

void CApplication::openDocument(const QString& name) { openDocumentFile(applicationDirPath(), name, m_language); }

} // namespace Zp5d
