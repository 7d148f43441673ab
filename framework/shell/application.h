#pragma once
// The program's application object: default font, settings-store names,
// user-interface language and translation, the machine's plug-in directory,
// and the GUI-thread side of the remote requests the server thread posts.

#include <QApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QTranslator;
class QUrl;

namespace Zp5d {

// Event types that the inter-process server thread posts to the application.
enum PostedEventType {
    IpcSetupFailedEvent = 1001, // the server could not set up communication
    RemoteRequestEvent = 1002   // a remote request waits in the request queue
};

// What the application object needs of the request queue and the controller
// to run remote requests; the application controller implements it.
class CRemoteRequests {
public:
    virtual ~CRemoteRequests() = default;
    // Once the program is closing, queued requests are no longer run.
    virtual bool isClosing() const = 0;
    // Takes the oldest queued request, if any, and runs it here on the GUI
    // thread (which also wakes the server thread waiting for it).
    virtual void processOldestRequest() = 0;
};

class CApplication : public QApplication {
public:
    CApplication(int& argc, char** argv);

    // The translation code chosen at start-up, empty for English.
    const QString& language() const { return m_language; }
    // The installed translator, or null when no translation was found.
    QTranslator* translator() const { return m_translator; }

    // Null (the default) leaves posted remote requests queued.
    void setRemoteRequests(CRemoteRequests* requests) { m_requests = requests; }

    // Delivers the event; an exception thrown meanwhile is swallowed and the
    // event counts as not handled.
    bool notify(QObject* receiver, QEvent* event) override;

    // Opens one of the installation's documents (manual, release notes) with
    // the platform's handler; a missing or unopenable one is reported.
    void openDocument(const QString& name);

protected:
    void customEvent(QEvent* event) override;

private:
    QString m_language;
    QTranslator* m_translator = nullptr;
    CRemoteRequests* m_requests = nullptr;
};

// The translation code for a language or locale name; nullopt when the name
// means nothing known, an empty text for the C locale ("c").
std::optional<QString> normaliseLanguageCode(const QString& name);

// The language of a run from its words (argv[1] on) and the system locale's
// name: the first word holding "-lang=CODE", else the locale, else English;
// English is returned empty.
QString selectLanguage(const QStringList& words, const QString& systemLocaleName);

// The language's variant of a file ("notes.pdf" -> "notes_ja.pdf"); unchanged
// for an empty language or a name that already ends in _xx.
QString localizedFileName(const QString& path, const QString& language);

// The folder of the documents and translations of an installed program
// ("<prefix>/bin/../share/zephrane5d"), from the executable's folder.
QString installedDataPath(const QString& applicationDir);

// Where translations are looked for, in order: "$K_VERSION_DIR/translations"
// (only when that folder exists), "<exe dir>/translations", then the
// installed data folder's "translations".
QStringList translationDirectories(const QString& applicationDir);

// Where a document is looked for: "<exe dir>/../docs/NAME", else the
// installed data folder's "docs/NAME", else "<exe dir>/docs/NAME", replaced
// by its language variant when that exists.
QString documentPath(const QString& applicationDir, const QString& name, const QString& language);

// Hands a document's URL to the platform's opener; true when one took it.
using DocumentOpener = std::function<bool(const QUrl& url)>;
// Replaces the desktop's opener (tests never start a real viewer); returns
// the previous one. Null restores the desktop's.
DocumentOpener setDocumentOpener(DocumentOpener opener);

// Opens the document found by documentPath under a busy cursor; a missing
// file is reported as "File Not Found", an opener that fails as "Unable To
// Open A Viewer", both naming the native path.
void openDocumentFile(const QString& applicationDir, const QString& name, const QString& language);

} // namespace Zp5d
